/*
 * Keeps countries in table PAIS, with every database step wrapped in ComFalha under a failure set
 * that shows the error box and raises EAbort. The id setter loads the row at once, while Alterar,
 * Excluir and Carregar take the id as a parameter and never read or change FPaisId; only Gravar
 * writes it.
 */
#include "uTPais.h"

#include "uTPersistencia.h"

namespace {

const TFalha kFalhaGravar{TEstiloFalha::CaixaEAbortar, QStringLiteral("Erro ao INSERIR cadastro, verifique!\r\n")};
const TFalha kFalhaAlterar{TEstiloFalha::CaixaEAbortar, QStringLiteral("Erro ao ALTERAR cadastro, verifique!\r\n")};
const TFalha kFalhaExcluir{TEstiloFalha::CaixaEAbortar, QStringLiteral("Erro ao EXCLUIR cadastro, verifique!\r\n")};
const TFalha kFalhaCarregar{TEstiloFalha::CaixaEAbortar, QStringLiteral("Erro ao CARREGAR cadastro, verifique!\r\n")};

} // namespace

void TPais::set_pais_id(int v) {
    // Stored before loading, so the id is kept even when Carregar ends in EAbort.
    FPaisId = v;
    Carregar(v);
}

void TPais::Validar() const {
    // Checks isEmpty without trimming, so a code of a single space passes.
    if (FCodigo.isEmpty()) throw Exception(QStringLiteral("O CÓDIGO do país não foi informado."));
    if (FDescricao.isEmpty()) throw Exception(QStringLiteral("A DESCRIÇÃO do país não foi informada."));
}

void TPais::Gravar() {
    Validar();
    ComFalha(kFalhaGravar, [&] {
        // The key is read back so that the queued statement carries it: a replay that let
        // the other database's generator choose it would drift after any gap here.
        TComandoSQL c({"INSERT INTO PAIS (PAIS_ID, CODIGO, DESCRICAO)", "VALUES (:PAIS_ID, :CODIGO, :DESCRICAO)",
                       "RETURNING PAIS.PAIS_ID"});
        c.Chave(QStringLiteral("PAIS_ID"), FPaisId, TAcao::Inserir);
        c.Texto(QStringLiteral("CODIGO"), FCodigo);
        c.Texto(QStringLiteral("DESCRICAO"), FDescricao);
        FPaisId = c.Inserir(QStringLiteral("PAIS_ID"));
        InformarSucesso(QStringLiteral("País INCLUÍDO com sucesso!"));
        c.Registrar();
    });
}

void TPais::Alterar(int pPais_id) {
    Validar();
    ComFalha(kFalhaAlterar, [&] {
        TComandoSQL c({"UPDATE PAIS SET DESCRICAO = :DESCRICAO, CODIGO = :CODIGO", "WHERE PAIS.PAIS_ID = :PAIS_ID"});
        c.Texto(QStringLiteral("DESCRICAO"), FDescricao);
        c.Texto(QStringLiteral("CODIGO"), FCodigo);
        c.Inteiro(QStringLiteral("PAIS_ID"), pPais_id);
        c.Executar();
        InformarSucesso(QStringLiteral("País ALTERADO com sucesso!"));
        c.Registrar();
    });
}

void TPais::Excluir(int pPais_id) {
    ComFalha(kFalhaExcluir, [&] {
        TComandoSQL c({"DELETE FROM PAIS", "WHERE PAIS.PAIS_ID = :PAIS_ID"});
        c.Inteiro(QStringLiteral("PAIS_ID"), pPais_id);
        c.Executar();
        // Here the command is handed on before the box appears, the reverse of the order in Gravar
        // and Alterar.
        c.Registrar();
        InformarSucesso(QStringLiteral("País EXCLUÍDO com sucesso!"));
    });
}

void TPais::Carregar(int pPais_id) {
    ComFalha(kFalhaCarregar, [&] {
        TComandoSQL c({"SELECT PAIS_ID, CODIGO, DESCRICAO FROM PAIS", "WHERE PAIS.PAIS_ID = :PAIS_ID"});
        c.Inteiro(QStringLiteral("PAIS_ID"), pPais_id);
        c.Abrir();   // no row: the fields read as empty
        // Only codigo and descricao are copied; a load never touches FPaisId.
        FCodigo = c.Query().FieldByName(QStringLiteral("CODIGO")).AsString();
        FDescricao = c.Query().FieldByName(QStringLiteral("DESCRICAO")).AsString();
    });
}
