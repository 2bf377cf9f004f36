#pragma once
// Passwords of the user tables in statements: stored in the safe form of
// TSenhaSegura (uTChaveInstalacao), found by equality. A row written in the clear by an
// earlier version is still found by its clear text; it takes the safe form the next
// time it is saved. A stored safe form typed as a password finds nothing, and is
// hashed like any other text when written.
#include <QString>

class TComandoSQL;

namespace senha_usuario {

// The value a write binds to the password column: the stored value as it was read
// when the object still holds it unchanged (already safe), otherwise the safe form of
// the text (a typed password, or a clear value read from an older row).
QString FormaGravada(const QString& pSenha, const QString& pSenhaLida);
// The condition on pColuna ("SENHA", "USUARIO.SENHA") that matches pSenha; it uses the
// parameters :SENHA and :SENHA_SEGURA, bound by Vincular.
QString Condicao(const QString& pColuna);
void Vincular(TComandoSQL& c, const QString& pSenha);

} // namespace senha_usuario
