/*
 * Keeps USUARIO rows. Validar checks the required fields before each write, and Vincular binds a
 * row with the password in the stored form chosen by senha_usuario. Ler fills the fields and keeps
 * the password as it was read, so an unchanged object writes it back as it is. The login checks
 * build their password condition with senha_usuario::Condicao and bind it with
 * senha_usuario::Vincular. A barcode left blank is generated from the user's key, which on insert
 * takes a second update once the key is known.
 */
#include "uTUsuario.h"

#include "uTPersistencia.h"
#include "uTSenhaUsuario.h"

namespace {

const TFalha kFalhaGravar{TEstiloFalha::Levantar, QStringLiteral("Erro ao gravar,\r\n")};
const TFalha kFalhaAlterar{TEstiloFalha::Levantar, QStringLiteral("Erro ao alterar, \r\n")};
const TFalha kFalhaExcluir{TEstiloFalha::Levantar, QStringLiteral("Erro ao Excluir, \r\n")};
const TFalha kFalhaCarregar{TEstiloFalha::Levantar, QStringLiteral("Erro ao carregar usuario, \r\n")};
// Like the others it raises, but it also writes the caught error to the log under TUsuario, with
// no operation name, before raising.
const TFalha kFalhaPesquisa{TEstiloFalha::Levantar, QStringLiteral("Erro ao executar pesquisa, verifique!\r\n"), {},
                            QStringLiteral("TUsuario"), QString()};

const QString kChave = QStringLiteral("USUARIO_ID");
const QString kEmpresa = QStringLiteral("EMPRESA_ID");
const QString kCodigoBarras = QStringLiteral("CODIGO_BARRAS");
const QString kAtivo = QStringLiteral("ATIVO");

// Ends in WHERE, so each statement built from it must append at least one condition line.
const QStringList kSelect = {QStringLiteral("SELECT"),
                             QStringLiteral("  USUARIO_ID, NOME, LOGIN, SENHA, EMAIL, STATUS, EMPRESA_ID, CODIGO_BARRAS "),
                             QStringLiteral("FROM"), QStringLiteral("  USUARIO"), QStringLiteral("WHERE")};

} // namespace

// Runs before ComFalha, so its message reaches the caller unprefixed. The first empty field, in
// the order status, password, login, name, is the one reported.
void TUsuario::Validar() const {
    if (FStatus.isEmpty()) throw Exception(QStringLiteral("O STATUS do usuário não foi informado."));
    if (FSenha.isEmpty()) throw Exception(QStringLiteral("A SENHA do usuário não foi informada."));
    if (FLogin.isEmpty()) throw Exception(QStringLiteral("O LOGIN do usuário não foi informado."));
    if (FNome.isEmpty()) throw Exception(QStringLiteral("O NOME do usuário não foi informado."));
}

void TUsuario::GerarCodigoBarras(int pId) {
    if (FCodigoBarras.trimmed().isEmpty()) FCodigoBarras = TSistema::GerarGtin13(QString::number(pId), QStringLiteral("7891"));
}

void TUsuario::Vincular(TComandoSQL& c, TAcao pAcao) const {
    c.Chave(kChave, FUsuarioId, pAcao);
    c.TextoExato(QStringLiteral("NOME"), FNome);
    c.TextoExato(QStringLiteral("LOGIN"), FLogin);
    // FormaGravada keeps the value read only while FSenha still equals it and is already in the
    // safe form; a typed password, or a clear value from an older row, is hashed here.
    c.TextoExato(QStringLiteral("SENHA"), senha_usuario::FormaGravada(FSenha, FSenhaLida));
    c.TextoExato(QStringLiteral("EMAIL"), FEmail);
    c.TextoExato(kCodigoBarras, FCodigoBarras);
    c.TextoExato(QStringLiteral("STATUS"), FStatus);
    c.Inteiro(kEmpresa, FEmpresaId);
}

void TUsuario::Ler(TFDQuery& q) {
    FUsuarioId = q.FieldByName(kChave).AsInteger();
    FNome = q.FieldByName(QStringLiteral("NOME")).AsString();
    FLogin = q.FieldByName(QStringLiteral("LOGIN")).AsString();
    // Both copies take the stored value so that a save which leaves the password alone binds it
    // back instead of hashing the hash.
    FSenha = FSenhaLida = q.FieldByName(QStringLiteral("SENHA")).AsString();
    FEmail = q.FieldByName(QStringLiteral("EMAIL")).AsString();
    FStatus = q.FieldByName(QStringLiteral("STATUS")).AsString();
    FEmpresaId = q.FieldByName(kEmpresa).AsInteger();
    FCodigoBarras = q.FieldByName(kCodigoBarras).AsString();
}

void TUsuario::Gravar() {
    Validar();
    ComFalha(kFalhaGravar, [&] {
        TComandoSQL c({"INSERT INTO USUARIO(", "  USUARIO_ID, NOME, LOGIN, SENHA, EMAIL, STATUS, EMPRESA_ID, CODIGO_BARRAS",
                       "  ) VALUES (", "  :USUARIO_ID, :NOME, :LOGIN, :SENHA, :EMAIL, :STATUS, :EMPRESA_ID, :CODIGO_BARRAS",
                       ")", "RETURNING USUARIO.USUARIO_ID"});
        Vincular(c, TAcao::Inserir);
        // The key must come back before a barcode can be generated from it; Inserir also re-binds
        // USUARIO_ID for the queued copy.
        FUsuarioId = c.Inserir(kChave);
        if (FCodigoBarras.trimmed().isEmpty()) {
            GerarCodigoBarras(FUsuarioId);
            // The row was inserted with the blank barcode, so a separate update, queued on its
            // own, stores the generated one. Re-binding CODIGO_BARRAS afterwards makes the queued
            // insert carry the same value.
            AlterarCodigoBarras();
            c.TextoExato(kCodigoBarras, FCodigoBarras);
        }
        c.Registrar();
    });
}

void TUsuario::Alterar() {
    Validar();
    ComFalha(kFalhaAlterar, [&] {
        // Fills a blank barcode from the current key before binding, so the same update writes it.
        GerarCodigoBarras(FUsuarioId);
        TComandoSQL c({"UPDATE USUARIO SET", "  NOME = :NOME, LOGIN = :LOGIN, SENHA = :SENHA, ",
                       "  EMAIL = :EMAIL, STATUS = :STATUS, EMPRESA_ID = :EMPRESA_ID, CODIGO_BARRAS = :CODIGO_BARRAS",
                       "WHERE", "  USUARIO.USUARIO_ID = :USUARIO_ID", "AND", "  USUARIO.EMPRESA_ID = :EMPRESA_ID"});
        Vincular(c, TAcao::Alterar);
        c.Executar();
        // The box appears after the update has run and before the hand-over to the queue.
        InformarSucesso(QStringLiteral("Usuário alterado com sucesso!"));
        c.Registrar();
    });
}

void TUsuario::AlterarCodigoBarras() {
    Validar();
    persistencia::Executar(kFalhaAlterar,
                           {"UPDATE USUARIO SET", "  CODIGO_BARRAS = :CODIGO_BARRAS ", "WHERE",
                            "  USUARIO.USUARIO_ID = :USUARIO_ID", "AND", "  USUARIO.EMPRESA_ID = :EMPRESA_ID"},
                           [&](TComandoSQL& c) {
                               c.TextoExato(kCodigoBarras, FCodigoBarras);
                               // Inteiro, not Chave, so the row is found by its current key and
                               // company; a zero key is sent as 0.
                               c.Inteiro(kChave, FUsuarioId);
                               c.Inteiro(kEmpresa, FEmpresaId);
                           });
}

void TUsuario::Excluir(int PUsuarioId, int pUsuarioEmpId) {
    ComFalha(kFalhaExcluir, [&] {
        TComandoSQL c({"DELETE FROM USUARIO", "WHERE", "  USUARIO.USUARIO_ID = :USUARIO_ID", " AND USUARIO.EMPRESA_ID = :EMPRESA_ID"});
        c.Inteiro(kChave, PUsuarioId);
        c.Inteiro(kEmpresa, pUsuarioEmpId);
        c.Executar();
        InformarSucesso(QStringLiteral("Usuário excluído com sucesso!"));
        c.Registrar();
    });
}

void TUsuario::CarregarUsuario(int PUsuarioId, int pUsuarioEmpId) {
    ComFalha(kFalhaCarregar, [&] {
        TComandoSQL c(kSelect + QStringList{QStringLiteral("  USUARIO.USUARIO_ID = :USUARIO_ID"), QStringLiteral("AND"),
                                            QStringLiteral("  USUARIO.EMPRESA_ID = :EMPRESA_ID")});
        c.Inteiro(kChave, PUsuarioId);
        c.Inteiro(kEmpresa, pUsuarioEmpId);
        if (c.Abrir()) Ler(c.Query());
    });
}

void TUsuario::CarregarUsuario(const QString& pCodBarras) {
    ComFalha(kFalhaCarregar, [&] {
        TComandoSQL c(kSelect + QStringList{QStringLiteral("  USUARIO.CODIGO_BARRAS = :CODIGO_BARRAS")});
        // TextoExato binds an empty barcode as empty text, not NULL, so an empty argument finds a
        // user whose barcode is stored empty; when several match, the first row is read.
        c.TextoExato(kCodigoBarras, pCodBarras);
        if (c.Abrir()) Ler(c.Query());
    });
}

// Runs outside ComFalha, so a database error propagates as it is. PrimeiroInteiro gives 0 when no
// active user matches, so FUsuarioId becomes 0 on a rejected login.
void TUsuario::ValidarAcesso() {
    TComandoSQL c({QStringLiteral("SELECT"), QStringLiteral("  USUARIO_ID"), QStringLiteral("FROM"), QStringLiteral("  USUARIO"),
                   QStringLiteral("WHERE"), QStringLiteral("  LOGIN = :LOGIN"), QStringLiteral("AND"),
                   QStringLiteral("  ") + senha_usuario::Condicao(QStringLiteral("SENHA")), QStringLiteral("AND"),
                   QStringLiteral("  STATUS = :STATUS")});
    c.TextoExato(QStringLiteral("LOGIN"), FLogin);
    senha_usuario::Vincular(c, FSenha);
    c.TextoExato(QStringLiteral("STATUS"), kAtivo);
    FUsuarioId = c.PrimeiroInteiro();
}

bool TUsuario::BuscarUsuario(const QString& pLogin, const QString& pSenha) {
    // A blank login or password returns false before any query or log entry.
    if (pLogin.trimmed().isEmpty() || pSenha.trimmed().isEmpty()) return false;
    return ComFalha(kFalhaPesquisa, [&] {
        TComandoSQL c({QStringLiteral("SELECT"), QStringLiteral("  USUARIO_ID, NOME, LOGIN, SENHA, EMAIL, STATUS, EMPRESA_ID"),
                       QStringLiteral("FROM"), QStringLiteral("  USUARIO"), QStringLiteral("WHERE"),
                       QStringLiteral("  USUARIO.STATUS = :STATUS"), QStringLiteral("AND"),
                       QStringLiteral("  USUARIO.LOGIN = :LOGIN"), QStringLiteral("AND"),
                       QStringLiteral("  ") + senha_usuario::Condicao(QStringLiteral("USUARIO.SENHA"))});
        c.TextoExato(QStringLiteral("STATUS"), kAtivo);
        c.TextoExato(QStringLiteral("LOGIN"), pLogin);
        senha_usuario::Vincular(c, pSenha);
        if (!c.Abrir()) return false;
        TFDQuery& q = c.Query();
        // Only key, name, login, password and company are read; email, status and barcode keep
        // their earlier values.
        FUsuarioId = q.FieldByName(kChave).AsInteger();
        FNome = q.FieldByName(QStringLiteral("NOME")).AsString();
        FLogin = q.FieldByName(QStringLiteral("LOGIN")).AsString();
        FSenha = FSenhaLida = q.FieldByName(QStringLiteral("SENHA")).AsString();
        FEmpresaId = q.FieldByName(kEmpresa).AsInteger();
        return true;
    });
}

bool TUsuario::ValidarSenha(const QString& pLogin, const QString& pSenha) {
    if (pLogin.trimmed().isEmpty() || pSenha.trimmed().isEmpty()) return false;
    return ComFalha(kFalhaPesquisa, [&] {
        TComandoSQL c({QStringLiteral("SELECT"), QStringLiteral("  *"), QStringLiteral("FROM"), QStringLiteral("  USUARIO"),
                       QStringLiteral("WHERE"), QStringLiteral("  USUARIO.LOGIN = :LOGIN"), QStringLiteral("AND"),
                       QStringLiteral("  ") + senha_usuario::Condicao(QStringLiteral("USUARIO.SENHA")),
                       QStringLiteral(" AND STATUS = 'ATIVO'")});
        c.TextoExato(QStringLiteral("LOGIN"), pLogin);
        senha_usuario::Vincular(c, pSenha);
        return c.Abrir();
    });
}

int TUsuario::RetornaIdUltimoUsuario() {
    // The highest key across every company, with no failure style: a database error propagates as
    // it is.
    TComandoSQL c({"SELECT", "  MAX(USUARIO_ID)", "FROM", "  USUARIO"});
    return c.PrimeiroInteiro();
}
