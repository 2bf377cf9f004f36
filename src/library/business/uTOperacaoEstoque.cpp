/*
 * Validates, writes, deletes and reads stock operation records, each database step running inside
 * ComFalha with its own failure set so that unique and foreign key errors get specific messages. A
 * write binds the key with Chave and the columns through Vincular, runs, optionally confirms in a
 * box, then calls Registrar last, so only a statement that ran is handed on. Carregar reads the
 * table by key; CarregarDaView reads a subset from a view. The default storage centre is built
 * lazily from the two centre ids and cached in the object.
 */
#include "uTOperacaoEstoque.h"

#include "uTPersistencia.h"

namespace {

// The marks are matched against the upper-cased error text, so a failure naming
// UNQ1_OPERACAO_ESTOQUE is replaced by the duplicate message instead of the prefixed one.
const TFalha kFalhaGravar{TEstiloFalha::Levantar, QStringLiteral("Erro ao GRAVAR cadastro, verifique!\r\n"),
                          {{"UNQ1_OPERACAO_ESTOQUE", QStringLiteral("Código de OPERAÇÃO DE ESTOQUE já cadastrada, verifique!")}}};
const TFalha kFalhaAlterar{TEstiloFalha::Levantar, QStringLiteral("Erro ao ALTERAR cadastro, verifique!\r\n"),
                           {{"UNQ1_OPERACAO_ESTOQUE", QStringLiteral("Código de OPERAÇÃO DE ESTOQUE já cadastrado, verifique!")}}};
// A foreign key violation, meaning another table still refers to this operation, turns into the
// in-use message.
const TFalha kFalhaExcluir{
    TEstiloFalha::Levantar, QStringLiteral("Erro ao EXCLUIR cadastro, verifique!\r\n"),
    {{"VIOLATION OF FOREIGN KEY", QStringLiteral("EXCLUSÃO abortada, OPERAÇÃO DE ESTOQUE com vínculo ativo, verifique!")}}};
const TFalha kFalhaConsultar{TEstiloFalha::Levantar, QStringLiteral("Erro ao CONSULTAR cadastro, verifique!\r\n")};

const QString kChave = QStringLiteral("OPERACAO_ESTOQUE_ID");

} // namespace

TOperacaoEstoque::TOperacaoEstoque() = default;
TOperacaoEstoque::~TOperacaoEstoque() = default;

TCentroArmazenagem* TOperacaoEstoque::centro_armazenagem() {
    // Built and loaded once from the centre ids as they are at the first call; later changes to
    // those ids, or a new Carregar, leave the cached centre as it was.
    if (!FCentroArmazenagem) {
        FCentroArmazenagem = std::make_unique<TCentroArmazenagem>();
        FCentroArmazenagem->set_centro_armazenagem_id(FCentroArmazenagemId);
        FCentroArmazenagem->set_empresa_id(FCentroArmazenagemEmpId);
        FCentroArmazenagem->Carregar();
    }
    return FCentroArmazenagem.get();
}

// On an update, a key below 1 fails first; then the five required texts are checked in the listed
// order and the first blank one, spaces-only included, throws its message. For example, a status
// of "  " fails with the STATUS message once the description passes.
void TOperacaoEstoque::Validar(bool pAlteracao) const {
    if (pAlteracao && FOperacaoEstoqueId < 1)
        throw Exception(QStringLiteral("Nenhuma OPERAÇÃO DE ESTOQUE selecionada, verifique!"));
    const std::pair<const QString&, const char*> obrigatorios[] = {
        {FDescricao, "Nenhuma DESCRIÇÃO informada, verifique!"},
        {FStatus, "Nenhum STATUS informado, verifique!"},
        {FMovimentarFinanceiro, "Nenhuma MOVIMENTAÇÃO FINANCEIRA informada, verifique!"},
        {FMovimentarEstoque, "Nenhuma MOVIMENTAÇÃO DE ESTOQUE informada, verifique!"},
        {FDirecaoEstoqueEmpresa, "Nenhuma DIREÇÃO DE ESTOQUE selecionada, verifique!"},
    };
    for (const auto& [valor, mensagem] : obrigatorios)
        if (valor.trimmed().isEmpty()) throw Exception(QString::fromUtf8(mensagem));
}

// TextoExato sends empty strings as empty text, not NULL. The centre reference goes as two NULLs
// when its id is 0 or less; otherwise it goes as the id plus the company id, which alone becomes
// NULL when it is 0 or less, e.g. ids 5 and 0 store 5 and NULL.
void TOperacaoEstoque::Vincular(TComandoSQL& c) const {
    c.TextoExato(QStringLiteral("DESCRICAO"), FDescricao);
    c.TextoExato(QStringLiteral("OPERACAO_ORIGEM"), FOperacaoOrigem);
    c.TextoExato(QStringLiteral("OPERACAO_DESTINO"), FOperacaoDestino);
    c.TextoExato(QStringLiteral("STATUS"), FStatus);
    c.TextoExato(QStringLiteral("MOVIMENTAR_FINANCEIRO"), FMovimentarFinanceiro);
    c.TextoExato(QStringLiteral("MOVIMENTAR_ESTOQUE"), FMovimentarEstoque);
    c.TextoExato(QStringLiteral("DIRECAO_ESTOQUE_EMPRESA"), FDirecaoEstoqueEmpresa);
    c.TextoExato(QStringLiteral("VALOR_ORIGEM"), FValorOrigem);
    c.Referencia(QStringLiteral("CENTRO_ARMAZENAGEM_ID"), QStringLiteral("CENTRO_ARMAZENAGEM_EMP_ID"),
                 FCentroArmazenagemId, FCentroArmazenagemEmpId);
}

void TOperacaoEstoque::Gravar() {
    Validar(false);
    ComFalha(kFalhaGravar, [&] {
        TComandoSQL c({"INSERT INTO OPERACAO_ESTOQUE (",
                       "  OPERACAO_ESTOQUE_ID, DESCRICAO, OPERACAO_ORIGEM, OPERACAO_DESTINO, STATUS, MOVIMENTAR_FINANCEIRO, "
                       "MOVIMENTAR_ESTOQUE, ",
                       "  DIRECAO_ESTOQUE_EMPRESA, VALOR_ORIGEM, CENTRO_ARMAZENAGEM_ID, CENTRO_ARMAZENAGEM_EMP_ID ",
                       ") VALUES (",
                       "  :OPERACAO_ESTOQUE_ID, :DESCRICAO, :OPERACAO_ORIGEM, :OPERACAO_DESTINO, :STATUS, :MOVIMENTAR_FINANCEIRO, ",
                       "  :MOVIMENTAR_ESTOQUE, :DIRECAO_ESTOQUE_EMPRESA, :VALOR_ORIGEM, :CENTRO_ARMAZENAGEM_ID, "
                       ":CENTRO_ARMAZENAGEM_EMP_ID ",
                       ")", "RETURNING OPERACAO_ESTOQUE.OPERACAO_ESTOQUE_ID"});
        // The key goes as a null integer; Inserir then runs the statement as a query, takes the
        // returned id and writes it into the key parameter before Registrar hands the command on.
        c.Chave(kChave, FOperacaoEstoqueId, TAcao::Inserir);
        Vincular(c);
        FOperacaoEstoqueId = c.Inserir(kChave);
        if (!Automatico()) InformarSucesso(QStringLiteral("Operação de estoque GRAVADA com sucesso!"));
        c.Registrar();
    });
}

void TOperacaoEstoque::Alterar() {
    Validar(true);
    ComFalha(kFalhaAlterar, [&] {
        TComandoSQL c({" UPDATE OPERACAO_ESTOQUE SET",
                       "  DESCRICAO = :DESCRICAO, OPERACAO_ORIGEM = :OPERACAO_ORIGEM, OPERACAO_DESTINO = :OPERACAO_DESTINO, ",
                       "  STATUS = :STATUS, MOVIMENTAR_FINANCEIRO = :MOVIMENTAR_FINANCEIRO, MOVIMENTAR_ESTOQUE = :MOVIMENTAR_ESTOQUE, ",
                       "  DIRECAO_ESTOQUE_EMPRESA = :DIRECAO_ESTOQUE_EMPRESA, VALOR_ORIGEM = :VALOR_ORIGEM, ",
                       "  CENTRO_ARMAZENAGEM_ID = :CENTRO_ARMAZENAGEM_ID, CENTRO_ARMAZENAGEM_EMP_ID = :CENTRO_ARMAZENAGEM_EMP_ID ",
                       " WHERE OPERACAO_ESTOQUE.OPERACAO_ESTOQUE_ID = :OPERACAO_ESTOQUE_ID "});
        Vincular(c);
        // Named parameters make the binding order irrelevant; here the key is bound with its value
        // and used only in the WHERE.
        c.Chave(kChave, FOperacaoEstoqueId, TAcao::Alterar);
        c.Executar();
        if (!Automatico()) InformarSucesso(QStringLiteral("Operacao de estoque ALTERADA com sucesso!"));
        c.Registrar();
    });
}

void TOperacaoEstoque::Excluir() {
    ComFalha(kFalhaExcluir, [&] {
        TComandoSQL c({"DELETE FROM OPERACAO_ESTOQUE", "WHERE OPERACAO_ESTOQUE.OPERACAO_ESTOQUE_ID = :OPERACAO_ESTOQUE_ID"});
        c.Inteiro(kChave, FOperacaoEstoqueId);
        c.Executar();
        InformarSucesso(QStringLiteral("Operação de estoque EXCLUÍDA com sucesso!"));
        c.Registrar();
    });
}

void TOperacaoEstoque::Carregar() {
    ComFalha(kFalhaConsultar, [&] {
        // The key is not selected: FOperacaoEstoqueId keeps the value used for the search, and
        // FCadastroAutomatico and any cached centre are left untouched.
        TComandoSQL c({"SELECT DESCRICAO, OPERACAO_ORIGEM, OPERACAO_DESTINO, STATUS,",
                       "  MOVIMENTAR_FINANCEIRO, MOVIMENTAR_ESTOQUE, DIRECAO_ESTOQUE_EMPRESA,",
                       "  VALOR_ORIGEM, CENTRO_ARMAZENAGEM_ID, CENTRO_ARMAZENAGEM_EMP_ID ", "FROM OPERACAO_ESTOQUE",
                       "WHERE OPERACAO_ESTOQUE.OPERACAO_ESTOQUE_ID = :OPERACAO_ESTOQUE_ID"});
        c.Inteiro(kChave, FOperacaoEstoqueId);
        c.Abrir();   // no row: every field reads as empty
        TFDQuery& q = c.Query();
        FDescricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
        FOperacaoOrigem = q.FieldByName(QStringLiteral("OPERACAO_ORIGEM")).AsString();
        FOperacaoDestino = q.FieldByName(QStringLiteral("OPERACAO_DESTINO")).AsString();
        FStatus = q.FieldByName(QStringLiteral("STATUS")).AsString();
        FMovimentarFinanceiro = q.FieldByName(QStringLiteral("MOVIMENTAR_FINANCEIRO")).AsString();
        FMovimentarEstoque = q.FieldByName(QStringLiteral("MOVIMENTAR_ESTOQUE")).AsString();
        FDirecaoEstoqueEmpresa = q.FieldByName(QStringLiteral("DIRECAO_ESTOQUE_EMPRESA")).AsString();
        FValorOrigem = q.FieldByName(QStringLiteral("VALOR_ORIGEM")).AsString();
        FCentroArmazenagemId = q.FieldByName(QStringLiteral("CENTRO_ARMAZENAGEM_ID")).AsInteger();
        FCentroArmazenagemEmpId = q.FieldByName(QStringLiteral("CENTRO_ARMAZENAGEM_EMP_ID")).AsInteger();
    });
}

void TOperacaoEstoque::CarregarDaView() {
    ComFalha(kFalhaConsultar, [&] {
        // Only four fields are copied from the view; the origin, destination, status, value origin
        // and centre ids keep whatever they held before.
        TComandoSQL c({" SELECT OPERACAO_ESTOQUE_ID, DESCRICAO, ACAO, MOVIMENTAR_ESTOQUE, MOVIMENTAR_FINANCEIRO,",
                       " CENTRO_ARMAZENAGEM_ID, CENTRO_ARMAZENAGEM_EMP_ID", " FROM VW_OPERACAO_ESTOQUE",
                       " WHERE OPERACAO_ESTOQUE_ID = :OPERACAO_ESTOQUE_ID"});
        c.Inteiro(kChave, FOperacaoEstoqueId);
        c.Abrir();   // no row: every field reads as empty
        TFDQuery& q = c.Query();
        FDescricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
        FMovimentarFinanceiro = q.FieldByName(QStringLiteral("MOVIMENTAR_FINANCEIRO")).AsString();
        FMovimentarEstoque = q.FieldByName(QStringLiteral("MOVIMENTAR_ESTOQUE")).AsString();
        // The view's ACAO column fills the direction field, so a later Gravar or Alterar would
        // store it as DIRECAO_ESTOQUE_EMPRESA.
        FDirecaoEstoqueEmpresa = q.FieldByName(QStringLiteral("ACAO")).AsString();
    });
}
