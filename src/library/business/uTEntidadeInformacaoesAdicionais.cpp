/*
 * Stores and reads one entity's additional personal information row through the persistence
 * helpers, finding it by the pair ENTIDADE_ID and ENTIDADE_EMP_ID rather than by its own key.
 * Vincular binds every shared column and is reused by both the insert and the update, so the two
 * statements must keep the same parameter names. Gravar alone sets the row's own key, from the
 * value the insert returns; Carregar fills every field, including the joined city name, from that
 * pair. On insert and update, an error that mentions the unique constraint is replaced by its
 * duplicate message; any other error is raised with the operation's prefix.
 */
#include "uTEntidadeInformacaoesAdicionais.h"

#include "uTPersistencia.h"

namespace {

// Matched against the upper-cased database error text by MensagemFalha, so it must stay in
// capitals to ever match.
const char* const kUnica = "UNQ1_ENTIDADE_INFORMACOES";
const TFalha kFalhaGravar{TEstiloFalha::Levantar, QStringLiteral("Erro ao INCLUIR cadastro, verifique!\r\n"),
                          {{kUnica, QStringLiteral("Código de informações adicionais já cadastrado, verifique!")}}};
const TFalha kFalhaAlterar{TEstiloFalha::Levantar, QStringLiteral("Erro ao ALTERAR cadastro, verifique!\r\n"),
                           {{kUnica, QStringLiteral("Código de Informações adicional já cadastrada, verifique!")}}};
const TFalha kFalhaExcluir{TEstiloFalha::Levantar, QStringLiteral("Erro ao EXCLUIR cadastro, verifique!\r\n")};
const TFalha kFalhaConsultar{TEstiloFalha::Levantar, QStringLiteral("Erro ao CONSULTAR cadastro, verifique!\r\n")};

const QString kChave = QStringLiteral("ENTIDADE_INFORMACOES_ID");
const QString kEntidade = QStringLiteral("ENTIDADE_ID");
const QString kEntidadeEmp = QStringLiteral("ENTIDADE_EMP_ID");

} // namespace

// Empty texts go as NULL, and a NATURALIDADE_ID or RENDA of zero or less goes as NULL too, while
// the three integer ids are always sent as numbers, zero included; for example renda 0 stores NULL
// but entidade_emp_id 0 stores 0.
void TEntidadeInformacoesAdicionais::Vincular(TComandoSQL& c) const {
    c.Inteiro(kEntidade, FEntidadeId);
    c.Texto(QStringLiteral("PAI_NOME"), FPaiNome);
    c.Texto(QStringLiteral("MAE_NOME"), FMaeNome);
    c.Id(QStringLiteral("NATURALIDADE_ID"), FNaturalidadeId);
    c.Texto(QStringLiteral("ESTADO_CIVIL"), FEstadoCivil);
    c.Texto(QStringLiteral("CONJUGE_NOME"), FConjugeNome);
    c.Texto(QStringLiteral("PROFISSAO"), FProfissao);
    c.Valor(QStringLiteral("RENDA"), FRenda);
    c.Texto(QStringLiteral("EMPRESA_NOME"), FEmpresaNome);
    c.Texto(QStringLiteral("EMPRESA_TELEFONE"), FEmpresaTelefone);
    c.Inteiro(kEntidadeEmp, FEntidadeEmpId);
    c.Inteiro(QStringLiteral("EMPRESA_ID"), FEmpresaId);
}

void TEntidadeInformacoesAdicionais::Gravar() {
    FEntidadeInformacoesId = persistencia::Gravar(
        kFalhaGravar,
        {" INSERT INTO ENTIDADE_INFORMACOES(", " ENTIDADE_INFORMACOES_ID, ENTIDADE_ID, PAI_NOME, MAE_NOME,",
         " NATURALIDADE_ID, ESTADO_CIVIL, CONJUGE_NOME, PROFISSAO, RENDA,",
         " EMPRESA_NOME, EMPRESA_TELEFONE, ENTIDADE_EMP_ID, EMPRESA_ID", " )VALUES(",
         " :ENTIDADE_INFORMACOES_ID, :ENTIDADE_ID, :PAI_NOME, :MAE_NOME,",
         " :NATURALIDADE_ID, :ESTADO_CIVIL, :CONJUGE_NOME, :PROFISSAO, :RENDA,",
         " :EMPRESA_NOME, :EMPRESA_TELEFONE, :ENTIDADE_EMP_ID, :EMPRESA_ID", " )",
         " RETURNING ENTIDADE_INFORMACOES.ENTIDADE_INFORMACOES_ID"},
        kChave, [&](TComandoSQL& c) {
            // The key parameter is sent as a null integer; the value that the RETURNING clause
            // yields is what becomes FEntidadeInformacoesId.
            c.Chave(kChave, FEntidadeInformacoesId, TAcao::Inserir);
            Vincular(c);
        });
}

void TEntidadeInformacoesAdicionais::Alterar() {
    // Only entidade_id is checked: the WHERE also needs ENTIDADE_EMP_ID, which Vincular binds from
    // FEntidadeEmpId whatever its value.
    if (FEntidadeId < 1) throw Exception(QStringLiteral("Nenhum informacoes adicionais selecionada, verifique!"));
    persistencia::Executar(
        kFalhaAlterar,
        {" UPDATE ENTIDADE_INFORMACOES SET", " PAI_NOME =:PAI_NOME, MAE_NOME =:MAE_NOME, NATURALIDADE_ID =:NATURALIDADE_ID,",
         " ESTADO_CIVIL =:ESTADO_CIVIL, CONJUGE_NOME =:CONJUGE_NOME, PROFISSAO =:PROFISSAO, RENDA =:RENDA,",
         " EMPRESA_NOME =:EMPRESA_NOME, EMPRESA_TELEFONE =:EMPRESA_TELEFONE, EMPRESA_ID = :EMPRESA_ID",
         " WHERE ENTIDADE_INFORMACOES.ENTIDADE_ID =:ENTIDADE_ID", " AND ENTIDADE_INFORMACOES.ENTIDADE_EMP_ID = :ENTIDADE_EMP_ID"},
        [&](TComandoSQL& c) { Vincular(c); });
}

void TEntidadeInformacoesAdicionais::Excluir() {
    persistencia::Executar(kFalhaExcluir,
                           {" DELETE FROM ENTIDADE_INFORMACOES", " WHERE ENTIDADE_INFORMACOES.ENTIDADE_ID =:ENTIDADE_ID",
                            " AND ENTIDADE_INFORMACOES.ENTIDADE_EMP_ID = :ENTIDADE_EMP_ID"},
                           [&](TComandoSQL& c) {
                               // Only the pair that the WHERE names is bound, so every row for
                               // that entity and company is removed.
                               c.Inteiro(kEntidade, FEntidadeId);
                               c.Inteiro(kEntidadeEmp, FEntidadeEmpId);
                           });
}

void TEntidadeInformacoesAdicionais::Carregar() {
    ComFalha(kFalhaConsultar, [&] {
        // The LEFT JOIN keeps the row when NATURALIDADE_ID is NULL or names no city;
        // NATURALIDADE_DESCRICAO then reads as empty.
        TComandoSQL c(
            {" SELECT  ENT_INFO.ENTIDADE_INFORMACOES_ID, ENT_INFO.PAI_NOME, ENT_INFO.MAE_NOME, ENT_INFO.EMPRESA_ID,",
             " ENT_INFO.NATURALIDADE_ID, ENT_INFO.ESTADO_CIVIL, ENT_INFO.CONJUGE_NOME, ENT_INFO.PROFISSAO, ENT_INFO.RENDA,",
             " ENT_INFO.EMPRESA_NOME, ENT_INFO.EMPRESA_TELEFONE, ENT_INFO.ENTIDADE_EMP_ID, CIDADE.DESCRICAO NATURALIDADE_DESCRICAO",
             " FROM ENTIDADE_INFORMACOES ENT_INFO", " LEFT JOIN CIDADE", " ON ENT_INFO.NATURALIDADE_ID = CIDADE.CIDADE_ID",
             " WHERE ENT_INFO.ENTIDADE_ID =:ENTIDADE_ID", " AND ENT_INFO.ENTIDADE_EMP_ID = :ENTIDADE_EMP_ID"});
        c.Inteiro(kEntidade, FEntidadeId);
        c.Inteiro(kEntidadeEmp, FEntidadeEmpId);
        c.Abrir();   // no row: every field reads as empty
        TFDQuery& q = c.Query();
        FEntidadeInformacoesId = q.FieldByName(kChave).AsInteger();
        FPaiNome = q.FieldByName(QStringLiteral("PAI_NOME")).AsString();
        FMaeNome = q.FieldByName(QStringLiteral("MAE_NOME")).AsString();
        FEmpresaId = q.FieldByName(QStringLiteral("EMPRESA_ID")).AsInteger();
        FNaturalidadeId = q.FieldByName(QStringLiteral("NATURALIDADE_ID")).AsInteger();
        FEstadoCivil = q.FieldByName(QStringLiteral("ESTADO_CIVIL")).AsString();
        FConjugeNome = q.FieldByName(QStringLiteral("CONJUGE_NOME")).AsString();
        FProfissao = q.FieldByName(QStringLiteral("PROFISSAO")).AsString();
        FRenda = q.FieldByName(QStringLiteral("RENDA")).AsFloat();
        FEmpresaNome = q.FieldByName(QStringLiteral("EMPRESA_NOME")).AsString();
        FEmpresaTelefone = q.FieldByName(QStringLiteral("EMPRESA_TELEFONE")).AsString();
        // ENTIDADE_EMP_ID is overwritten from the row; when a row is found it equals the value
        // just used to look it up.
        FEntidadeEmpId = q.FieldByName(kEntidadeEmp).AsInteger();
        FNaturalidadeDescricao = q.FieldByName(QStringLiteral("NATURALIDADE_DESCRICAO")).AsString();
    });
}
