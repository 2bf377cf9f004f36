// The FTP client's reader of server replies on arbitrary lines: what it keeps is always
// the last line of a whole reply, a code and a text without control characters, within
// its length; after Limpar a plain reply reads as itself.
#include "ClienteFTP.h"

#include <cstdint>
#include <cstdlib>

namespace {
void Exigir(bool ok) {
    if (!ok) std::abort();
}

void Verificar(const QString& r) {
    if (r.isEmpty()) return;
    Exigir(r.size() >= 4 && r.size() <= TRespostasFTP::kMaximo);
    for (int i = 0; i < 3; ++i) Exigir(r[i] >= u'0' && r[i] <= u'9');
    Exigir(r[3] == u' ');
    for (const QChar ch : r) Exigir(ch.unicode() >= 0x20 && ch.unicode() != 0x7F);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView entrada(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TRespostasFTP r;
    qsizetype inicio = 0;
    while (inicio < entrada.size()) {  // lines as the transfer library passes them, each with its line end
        qsizetype fim = entrada.indexOf('\n', inicio);
        fim = fim < 0 ? entrada.size() : fim + 1;
        r.Linha(entrada.sliced(inicio, fim - inicio));
        Verificar(r.Ultima());
        inicio = fim;
    }
    r.Limpar();
    r.Linha("421 Tempo esgotado\r\n");
    Exigir(r.Ultima() == QLatin1String("421 Tempo esgotado"));
    return 0;
}
