// The split of an imported address line on arbitrary text: no crash; the street type
// is one of the four; street, number and complement are pieces of the line as it is
// searched (or "S/N"); a second split of the same line gives the same parts.
// Input: the line in UTF-8.
#include "uTEntidadeEndereco.h"
#include "uTSistema.h"

#include <cstdint>
#include <cstdlib>

namespace {
void Exigir(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString linha = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString pesquisada = TSistema::NormalizarEndereco(linha);

    TEntidadeEndereco e;
    e.FiltrarEnderecoImportacao(linha);
    const QString tipo = e.tipo_logradouro();
    Exigir(tipo == QLatin1String("RUA") || tipo == QLatin1String("ESTRADA") || tipo == QLatin1String("AVENIDA") ||
           tipo == QLatin1String("RODOVIA"));
    for (const QString& parte : {e.logradouro(), e.numero(), e.complemento()})
        Exigir(parte == QLatin1String("S/N") || pesquisada.contains(parte));
    Exigir(!e.logradouro().contains(u','));   // the street ends before the first comma

    TEntidadeEndereco outra;
    outra.FiltrarEnderecoImportacao(linha);
    Exigir(outra.logradouro() == e.logradouro() && outra.numero() == e.numero() &&
           outra.complemento() == e.complemento() && outra.tipo_logradouro() == tipo);
    return 0;
}
