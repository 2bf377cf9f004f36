// Screen fields kept in the current user's registry.
#include "uTSistema.h"

#include "Platform.h"

namespace {

std::string ChaveTela(const QString& pNomeTela) {
    return (QStringLiteral("DORVENTA_ERP\\") + pNomeTela).toStdString();
}

[[noreturn]] void TipoInvalido(const QString& pNomeCampo) {
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(pNomeCampo));
}

} // namespace

void TSistema::SalvarCampoRegistro(const QString& pNomeTela, const QString& pNomeCampo, const QString& pValorCampo,
                                   TTipoCampo pTipoCampo) {
    platform::RegistryValue valor;
    switch (pTipoCampo) {
    case ttcBool:
        valor = {platform::RegistryType::DWord, {}, StrToBoolean(pValorCampo) ? 1u : 0u};
        break;
    case ttcString:
        valor = {platform::RegistryType::String, pValorCampo.toStdString(), 0};
        break;
    case ttcInteger: {
        bool ok = false;
        const int n = pValorCampo.trimmed().toInt(&ok);
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(pValorCampo));
        valor = {platform::RegistryType::DWord, {}, static_cast<std::uint32_t>(n)};
        break;
    }
    }
    platform::Platform& p = platform::current();
    const std::string chave = ChaveTela(pNomeTela);
    if (!p.registryCreateKey(chave)) return;
    if (!p.registryWrite(chave, pNomeCampo.toStdString(), valor))
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(pNomeCampo));
}

QString TSistema::CarregarCampoRegistro(const QString& pNomeTela, const QString& pNomeCampo, TTipoCampo pTipoCampo) {
    platform::Platform& p = platform::current();
    const std::string chave = ChaveTela(pNomeTela);
    if (!p.registryCreateKey(chave)) return {};
    const auto valor = p.registryRead(chave, pNomeCampo.toStdString());
    if (!valor) {
        switch (pTipoCampo) {
        case ttcBool: return QStringLiteral("false");
        case ttcString: return {};
        case ttcInteger: return QStringLiteral("0");
        }
        return {};
    }
    if (pTipoCampo == ttcString) {
        if (valor->type != platform::RegistryType::String) TipoInvalido(pNomeCampo);
        return QString::fromStdString(valor->data);
    }
    if (valor->type != platform::RegistryType::DWord) TipoInvalido(pNomeCampo);
    const auto n = static_cast<std::int32_t>(valor->number);
    if (pTipoCampo == ttcBool) return n != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    return QString::number(n);
}
