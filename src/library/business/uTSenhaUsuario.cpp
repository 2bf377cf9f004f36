#include "uTSenhaUsuario.h"

#include "uTChaveInstalacao.h"
#include "uTPersistencia.h"

namespace senha_usuario {

QString FormaGravada(const QString& pSenha, const QString& pSenhaLida) {
    if (pSenha == pSenhaLida && TSenhaSegura::EstaNaForma(pSenha)) return pSenha;
    return TSenhaSegura::Calcular(pSenha);
}

QString Condicao(const QString& pColuna) {
    return QStringLiteral("(%1 = :SENHA_SEGURA OR (%1 = :SENHA AND %1 NOT STARTING WITH '%2'))")
        .arg(pColuna, QLatin1String(TSenhaSegura::kPrefixo));
}

void Vincular(TComandoSQL& c, const QString& pSenha) {
    c.TextoExato(QStringLiteral("SENHA_SEGURA"), TSenhaSegura::Calcular(pSenha));
    c.TextoExato(QStringLiteral("SENHA"), pSenha);
}

} // namespace senha_usuario
