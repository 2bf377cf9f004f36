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
    // a clear value longer than the column was never stored: it matches nothing (NULL)
    // instead of failing the conversion
    constexpr int kLarguraColuna = 100;
    if (pSenha.size() > kLarguraColuna) c.Texto(QStringLiteral("SENHA"), QString());
    else c.TextoExato(QStringLiteral("SENHA"), pSenha);
}

} // namespace senha_usuario
