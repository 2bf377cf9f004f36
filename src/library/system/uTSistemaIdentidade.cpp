// Who is working: the current company and user as the business objects use them.
#include "uTSistema.h"

#include "uTParametro.h"
#include "uTSistemaAtual.h"

#include <QStringList>

bool UsarIdsFixos = false;

namespace {

IEmpresaAtual& Empresa() {
    IEmpresaAtual* e = EmpresaAtual();
    if (!e) throw Exception(QStringLiteral("Nenhuma empresa atual: é preciso entrar no sistema antes."));
    return *e;
}

IPerfilUsuarioAtual& Perfil() {
    IPerfilUsuarioAtual* p = PerfilUsuarioAtual();
    if (!p) throw Exception(QStringLiteral("Nenhum usuário atual: é preciso entrar no sistema antes."));
    return *p;
}

constexpr int kMultiEmpresaVeListadas = 116;
constexpr int kEmpresasVisiveis = 510;

} // namespace

TInfoSS& TInfoSS::getInstancia() {
    static TInfoSS instancia;
    return instancia;
}

int TSistema::getIdEmpresaAtual() { return UsarIdsFixos ? 1 : Empresa().empresa_id(); }
int TSistema::getIdUsuarioAtual() { return UsarIdsFixos ? 1 : Perfil().usuario_id(); }
int TSistema::getUsuarioEmpIdAtual() { return UsarIdsFixos ? 1 : Perfil().usuario_emp_id(); }
QString TSistema::getTipoUsuario() { return Perfil().perfil_tipo(); }
QString TSistema::getCnpjEmpresaAtual() { return Empresa().cnpj(); }

// The list goes into SQL text as an IN list, so it is rebuilt from whole numbers: a
// stored value that is not a list of company ids is refused, never passed on.
QString TSistema::getIdMultiEmpresa() {
    if (!Perfil().acesso_multi_empresa()) return {};
    const int empresa = getIdEmpresaAtual();
    if (TParametro::RetornaValorParametroEmpresa(kMultiEmpresaVeListadas, empresa) != QLatin1String("SIM")) return {};
    const QString visiveis = TParametro::RetornaValorParametroEmpresa(kEmpresasVisiveis, empresa);
    if (visiveis.isEmpty()) return {};
    QStringList ids{QString::number(empresa)};
    for (const QString& item : visiveis.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("O parâmetro %1 da empresa %2 (\"%3\") não é uma lista de códigos de empresa")
                                    .arg(kEmpresasVisiveis)
                                    .arg(empresa)
                                    .arg(visiveis));
        ids << QString::number(id);
    }
    return ids.join(QLatin1Char(','));
}
