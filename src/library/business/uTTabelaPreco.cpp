/*
 * Reads and writes rows of TABELA_PRECO through the persistence helpers. Vincular binds every
 * column for insert and update, and Ler copies the current row into the fields. MontarSQL supplies
 * the select list, which CarregarPor and CarregarTodas extend with their own WHERE lines. Update,
 * delete and single-row loads find a table by its key and company together, and each operation
 * raises its own prefixed message on failure.
 */
#include "uTTabelaPreco.h"

#include "uTPersistencia.h"

namespace {

// All four raise, so a database error reaches the caller as the prefix followed by the database's
// message; none has translations, so constraint names are never replaced.
const TFalha kFalhaGravar{TEstiloFalha::Levantar, QStringLiteral("Erro ao INCLUIR cadastro, verifique!\r\n")};
const TFalha kFalhaAlterar{TEstiloFalha::Levantar, QStringLiteral("Erro ao ALTERAR cadastro, Verifique!\r\n")};
const TFalha kFalhaExcluir{TEstiloFalha::Levantar, QStringLiteral("Erro ao EXCLUIR cadastro, verifique!\r\n")};
const TFalha kFalhaConsultar{TEstiloFalha::Levantar, QStringLiteral("Erro ao CONSULTAR cadastro, verifique!\r\n")};

const QString kChave = QStringLiteral("TABELA_PRECO_ID");
const QString kEmpresa = QStringLiteral("EMPRESA_ID");

// The companies of a comma-separated list; a piece that is not a whole number is refused.
QList<int> EmpresasDaLista(const QString& pEmpresaId) {
    QList<int> empresas;
    for (const QString& parte : pEmpresaId.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = parte.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("Lista de empresas inválida, informe números inteiros separados "
                                               "por vírgula: '%1'").arg(pEmpresaId));
        empresas.append(id);
    }
    return empresas;
}

} // namespace

void TTabelaPreco::MontarSQL(TFDQuery& vQry) {
    vQry.SQL().Add(QStringLiteral(
        " SELECT TABELA_PRECO_ID, DESCRICAO, EMPRESA_ID, TIPO_TABELA, PRECO_UNICO, MARGEM_FIXA, STATUS, DIA_SEMANA ,"));
    vQry.SQL().Add(QStringLiteral(" PERCENTUAL, CAMPO_ALTERACAO, TIPO_ALTERACAO"));
    vQry.SQL().Add(QStringLiteral(" FROM TABELA_PRECO"));
}

// Only the key can become NULL, and only on insert: an empty description or status is written as
// empty text, and a zero day, price or company as 0, because Inteiro, Numero and TextoExato bind
// values unchanged.
void TTabelaPreco::Vincular(TComandoSQL& c, TAcao pAcao) const {
    c.Chave(kChave, FTabelaPrecoId, pAcao);
    c.Inteiro(kEmpresa, FEmpresaId);
    c.TextoExato(QStringLiteral("DESCRICAO"), FDescricao);
    c.TextoExato(QStringLiteral("TIPO_TABELA"), FTipoTabela);
    c.Numero(QStringLiteral("PRECO_UNICO"), FPrecoUnico);
    c.Numero(QStringLiteral("MARGEM_FIXA"), FMargemFixa);
    c.TextoExato(QStringLiteral("STATUS"), FStatus);
    c.Inteiro(QStringLiteral("DIA_SEMANA"), FDiaSemana);
    c.Numero(QStringLiteral("PERCENTUAL"), FPercentual);
    c.TextoExato(QStringLiteral("CAMPO_ALTERACAO"), FCampoAlteracao);
    c.TextoExato(QStringLiteral("TIPO_ALTERACAO"), FTipoAlteracao);
}

void TTabelaPreco::Ler(TFDQuery& q) {
    FTabelaPrecoId = q.FieldByName(kChave).AsInteger();
    FDescricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    FEmpresaId = q.FieldByName(kEmpresa).AsInteger();
    FTipoTabela = q.FieldByName(QStringLiteral("TIPO_TABELA")).AsString();
    FPrecoUnico = q.FieldByName(QStringLiteral("PRECO_UNICO")).AsFloat();
    FMargemFixa = q.FieldByName(QStringLiteral("MARGEM_FIXA")).AsFloat();
    FStatus = q.FieldByName(QStringLiteral("STATUS")).AsString();
    FDiaSemana = q.FieldByName(QStringLiteral("DIA_SEMANA")).AsInteger();
    FPercentual = q.FieldByName(QStringLiteral("PERCENTUAL")).AsFloat();
    FCampoAlteracao = q.FieldByName(QStringLiteral("CAMPO_ALTERACAO")).AsString();
    FTipoAlteracao = q.FieldByName(QStringLiteral("TIPO_ALTERACAO")).AsString();
}

int TTabelaPreco::Gravar() {
    FTabelaPrecoId = persistencia::Gravar(
        kFalhaGravar,
        {" INSERT INTO TABELA_PRECO (",
         " TABELA_PRECO_ID, EMPRESA_ID, DESCRICAO, TIPO_TABELA, PRECO_UNICO, MARGEM_FIXA, STATUS, DIA_SEMANA, ",
         " PERCENTUAL, CAMPO_ALTERACAO, TIPO_ALTERACAO", ") VALUES (",
         " :TABELA_PRECO_ID, :EMPRESA_ID, :DESCRICAO, :TIPO_TABELA, :PRECO_UNICO, :MARGEM_FIXA , :STATUS, :DIA_SEMANA, ",
         " :PERCENTUAL, :CAMPO_ALTERACAO, :TIPO_ALTERACAO", ") ", " RETURNING TABELA_PRECO.TABELA_PRECO_ID"},
        kChave, [&](TComandoSQL& c) { Vincular(c, TAcao::Inserir); });
    return FTabelaPrecoId;
}

// TABELA_PRECO_ID and EMPRESA_ID each feed both SET and WHERE from one parameter, so an update
// never moves a table to another key or company; it only rewrites the other columns of the row
// found.
void TTabelaPreco::Alterar() {
    persistencia::Executar(
        kFalhaAlterar,
        {" UPDATE TABELA_PRECO SET ", " TABELA_PRECO_ID = :TABELA_PRECO_ID, DESCRICAO = :DESCRICAO, EMPRESA_ID = :EMPRESA_ID,",
         " TIPO_TABELA = :TIPO_TABELA, PRECO_UNICO = :PRECO_UNICO, MARGEM_FIXA = :MARGEM_FIXA, ",
         " STATUS = :STATUS, DIA_SEMANA = :DIA_SEMANA , PERCENTUAL = :PERCENTUAL,",
         " TIPO_ALTERACAO = :TIPO_ALTERACAO, CAMPO_ALTERACAO = :CAMPO_ALTERACAO",
         " WHERE TABELA_PRECO.TABELA_PRECO_ID = :TABELA_PRECO_ID ", " AND TABELA_PRECO.EMPRESA_ID = :EMPRESA_ID "},
        [&](TComandoSQL& c) { Vincular(c, TAcao::Alterar); });
}

void TTabelaPreco::Excluir() {
    persistencia::Executar(kFalhaExcluir,
                           {"DELETE FROM TABELA_PRECO", "WHERE TABELA_PRECO.TABELA_PRECO_ID = :TABELA_PRECO_ID",
                            "AND TABELA_PRECO.EMPRESA_ID = :EMPRESA_ID"},
                           [&](TComandoSQL& c) {
                               // Inteiro, not Chave, so a zero key is sent as 0 rather than NULL
                               // and matches only a row whose key is 0.
                               c.Inteiro(kChave, FTabelaPrecoId);
                               c.Inteiro(kEmpresa, FEmpresaId);
                           });
}

// The empty command gets its text from MontarSQL, then pCondicao; pDiaSemana chooses whether
// DIA_SEMANA or the key is bound, so the condition lines must use that parameter.
void TTabelaPreco::CarregarPor(const QStringList& pCondicao, bool pDiaSemana) {
    ComFalha(kFalhaConsultar, [&] {
        TComandoSQL c(QStringList{});
        MontarSQL(c.Query());
        for (const QString& linha : pCondicao) c.Query().SQL().Add(linha);
        if (pDiaSemana) c.Inteiro(QStringLiteral("DIA_SEMANA"), FDiaSemana);
        else c.Inteiro(kChave, FTabelaPrecoId);
        c.Inteiro(kEmpresa, FEmpresaId);
        // Abrir stands on the first row, so under the descending ORDER BY of CarregarPodDiaSemana
        // the highest key is read; with no row every field keeps its value.
        if (c.Abrir()) Ler(c.Query());
    });
}

void TTabelaPreco::Carregar() {
    CarregarPor({QStringLiteral("WHERE TABELA_PRECO.TABELA_PRECO_ID = :TABELA_PRECO_ID"),
                 QStringLiteral("AND TABELA_PRECO.EMPRESA_ID = :EMPRESA_ID")},
                false);
}

void TTabelaPreco::CarregarPodDiaSemana() {
    CarregarPor({QStringLiteral(" WHERE TABELA_PRECO.DIA_SEMANA = :DIA_SEMANA "),
                 QStringLiteral(" AND TABELA_PRECO.EMPRESA_ID = :EMPRESA_ID "),
                 QStringLiteral(" ORDER BY TABELA_PRECO.TABELA_PRECO_ID DESC ")},
                true);
}

std::vector<std::unique_ptr<TTabelaPreco>> TTabelaPreco::CarregarTodas(const QString& pEmpresaId) {
    // Parsed before ComFalha, so a malformed list raises EConvertError without the consult prefix
    // and before any query runs.
    const QList<int> empresas = pEmpresaId.isEmpty() ? QList<int>() : EmpresasDaLista(pEmpresaId);
    return ComFalha(kFalhaConsultar, [&] {
        TComandoSQL c(QStringList{});
        MontarSQL(c.Query());
        c.Query().SQL().Add(QStringLiteral(" WHERE STATUS = 'ATIVO' "));
        if (!empresas.isEmpty()) {
            QStringList marcas;
            // Each company gets its own numbered parameter: for "3,5" the line becomes " AND
            // EMPRESA_ID IN (:EMPRESA_ID_1, :EMPRESA_ID_2) " and 3 and 5 are bound to those names,
            // so the values never enter the statement text.
            for (qsizetype i = 0; i < empresas.size(); ++i) marcas << QStringLiteral(":EMPRESA_ID_%1").arg(i + 1);
            c.Query().SQL().Add(QStringLiteral(" AND EMPRESA_ID IN (%1) ").arg(marcas.join(QStringLiteral(", "))));
            for (qsizetype i = 0; i < empresas.size(); ++i)
                c.Inteiro(QStringLiteral("EMPRESA_ID_%1").arg(i + 1), empresas[i]);
        }
        return c.Listar<TTabelaPreco>([](TTabelaPreco& t, TFDQuery& q) { t.Ler(q); });
    });
}
