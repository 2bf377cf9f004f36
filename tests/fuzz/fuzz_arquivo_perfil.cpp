// The settings-file reader on arbitrary bytes: what it reads it writes back unchanged,
// its output reads back the same, and a key written reads back without disturbing others.
#include "ArquivoPerfil.h"

#include <cstdint>
#include <cstdlib>

namespace {
void Exigir(bool ok) {
    if (!ok) std::abort();
}

// Every line ended by CR LF, no byte-order mark of UTF-16: a file the writer would make.
bool LinhasCrLf(const QByteArray& b) {
    if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF")) return false;
    if (!b.isEmpty() && !b.endsWith("\r\n")) return false;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '\r' && (i + 1 == b.size() || b[i + 1] != '\n')) return false;
        if (b[i] == '\n' && (i == 0 || b[i - 1] != '\r')) return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray entrada(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TArquivoPerfil a = TArquivoPerfil::DeBytes(entrada);
    const QByteArray uma = a.Bytes();
    if (LinhasCrLf(entrada)) Exigir(uma == entrada);
    Exigir(TArquivoPerfil::DeBytes(uma).Bytes() == uma);

    QString antes;
    const bool tinha = a.Ler(QStringLiteral("SISTEMA"), QStringLiteral("bd_endereco"), antes);
    a.Escrever(QStringLiteral("PDV"), QStringLiteral("pdv_id"), QStringLiteral("7"));
    const TArquivoPerfil relido = TArquivoPerfil::DeBytes(a.Bytes());
    for (const TArquivoPerfil* p : {static_cast<const TArquivoPerfil*>(&a), &relido}) {
        QString v;
        Exigir(p->Ler(QStringLiteral("pdv"), QStringLiteral("PDV_ID"), v) && v == QLatin1String("7"));
        QString depois;
        Exigir(p->Ler(QStringLiteral("SISTEMA"), QStringLiteral("bd_endereco"), depois) == tinha && depois == antes);
    }
    return 0;
}
