// The document checks on arbitrary text: no crash; the verdict and the message do not
// change when ".", "-", "/" or blanks are inserted, or blanks and control characters
// wrap the value; the Boolean check agrees with the raising one.
// Input: byte 0 picks the kind, byte 1 the state, byte 2 where to insert, the rest
// is the value in UTF-8.
#include "uTSistema.h"

#include <cstdint>
#include <cstdlib>

namespace {
void Exigir(bool ok) {
    if (!ok) std::abort();
}

const char* const kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA", "PB",
                            "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "",   "XX", "sp"};
const TACBrValTipoDocto kTipos[] = {docCPF, docCNPJ, docInscEst, docCEP, docPIS, docGTIN, docEmail};

struct TVeredito {
    bool lancou;
    QString mensagem;
    bool booleano;
    bool operator==(const TVeredito&) const = default;
};

TVeredito Verificar(const QString& valor, TACBrValTipoDocto tipo, const QString& uf) {
    TVeredito v{false, {}, TSistema::ValidarDocumentoBoolean(valor, tipo, uf)};
    try {
        Exigir(TSistema::ValidarDocumento(valor, tipo, uf).isEmpty());
    } catch (const Exception& e) {
        v.lancou = true;
        v.mensagem = e.Message();
    }
    return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const TACBrValTipoDocto tipo = kTipos[data[0] % std::size(kTipos)];
    const QString uf = QString::fromLatin1(kUFs[data[1] % std::size(kUFs)]);
    const std::uint8_t onde = data[2];
    const QString valor = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));

    const TVeredito original = Verificar(valor, tipo, uf);

    // Inside the outermost characters above the blank, so that no control character
    // at an end stops being one.
    qsizetype primeiro = 0, ultimo = valor.size() - 1;
    while (primeiro < valor.size() && valor[primeiro] <= u' ') ++primeiro;
    while (ultimo >= 0 && valor[ultimo] <= u' ') --ultimo;
    QString formatado = valor;
    if (primeiro <= ultimo) {
        const QString separadores = QStringLiteral(".-/ ");
        const qsizetype largura = ultimo + 2 - primeiro;
        for (int k = 0; k < 3; ++k)
            formatado.insert(primeiro + (onde * (k + 7)) % largura, separadores[(onde >> (2 * k)) & 3]);
    }
    Exigir(Verificar(formatado, tipo, uf) == original);
    Exigir(Verificar(QStringLiteral(" \t") + valor + QStringLiteral("\r\n "), tipo, uf) == original);

    // The Boolean check is the raising one without the exception, for the kinds it checks.
    const bool verificado = tipo == docCPF || tipo == docCNPJ || tipo == docInscEst;
    if (verificado && !TSistema::RemoveChars(valor, QStringLiteral(".-/ ")).isEmpty())
        Exigir(original.booleano == !original.lancou);
    return 0;
}
