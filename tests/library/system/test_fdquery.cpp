// The query facility against the private Firebird server.
#include "BancoTeste.h"
#include "uFDQuery.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Named markers become positional ones; literals, quoted names, comments and PSQL bodies stay.
TEST(ReescritaParametros, Tabela) {
    struct Caso {
        const char* sql;
        const char* esperado;
        QStringList nomes;
    };
    const Caso casos[] = {
        {"UPDATE T SET A = :A, B = :B WHERE ID = :ID AND A <> :A", "UPDATE T SET A = ?, B = ? WHERE ID = ? AND A <> ?",
         {"A", "B", "ID", "A"}},
        {"SELECT ':NAO', \":NAO2\" FROM T WHERE X = :SIM", "SELECT ':NAO', \":NAO2\" FROM T WHERE X = ?", {"SIM"}},
        {"SELECT 'it''s :X' FROM T -- :Y\nWHERE Z = :Z /* :W */", "SELECT 'it''s :X' FROM T -- :Y\nWHERE Z = ? /* :W */",
         {"Z"}},
        {"SELECT q'{ :A }' FROM T WHERE B=:B", "SELECT q'{ :A }' FROM T WHERE B=?", {"B"}},
        {"EXECUTE BLOCK (P INTEGER = :P) AS DECLARE V INTEGER; BEGIN V = :P; END",
         "EXECUTE BLOCK (P INTEGER = ?) AS DECLARE V INTEGER; BEGIN V = :P; END", {"P"}},
        {"CREATE PROCEDURE SP (A INTEGER) AS BEGIN A = :A; END", "CREATE PROCEDURE SP (A INTEGER) AS BEGIN A = :A; END", {}},
        {"SELECT :Valor_1, :ação FROM T", "SELECT ?, ? FROM T", {"Valor_1", "ação"}},
    };
    for (const Caso& c : casos) {
        QString sql = QString::fromUtf8(c.sql);
        const auto r = TFDQuery::RewriteNamedParams(sql);
        EXPECT_EQ(QString::fromUtf8(r.sql), QString::fromUtf8(c.esperado)) << c.sql;
        EXPECT_EQ(r.names, c.nomes) << c.sql;
    }
}

TEST(ReescritaParametros, NomeRepetidoEhUmParametroEmOrdemDeUso) {
    TFDQuery q;
    q.SQL().Add(QStringLiteral("UPDATE CIDADE SET CIDADE_ID = :CIDADE_ID, UF = :UF"));
    q.SQL().Add(QStringLiteral("WHERE CIDADE.CIDADE_ID = :cidade_id"));
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.Params(0).Name(), QStringLiteral("CIDADE_ID"));
    EXPECT_EQ(q.Params(1).Name(), QStringLiteral("UF"));
    EXPECT_EQ(&q.ParamByName(QStringLiteral("Cidade_Id")), &q.Params(0));
    EXPECT_EQ(q.FindParam(QStringLiteral("NADA")), nullptr);
    EXPECT_THROW(q.ParamByName(QStringLiteral("NADA")), EDatabaseError);
}

TEST(ReescritaParametros, NovoTextoMantemValoresDosMesmosNomes) {
    TFDQuery q;
    q.SQL().Add(QStringLiteral("update t set a = :a where b = :b"));
    q.ParamByName(QStringLiteral("a")).set_AsFloat(10.5);
    q.ParamByName(QStringLiteral("b")).Clear(ftInteger);
    q.SQL().set_Text(q.SQL().Text().toUpper());
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.Params(0).Name(), QStringLiteral("A"));
    EXPECT_EQ(q.Params(0).DataType(), ftFloat);
    EXPECT_DOUBLE_EQ(q.Params(0).AsFloat(), 10.5);
    EXPECT_EQ(q.Params(1).DataType(), ftInteger);
    EXPECT_TRUE(q.Params(1).IsNull());
}

class FDQueryTeste : public ::testing::Test {
protected:
    void SetUp() override {
        banco = std::make_unique<TBancoTeste>();
        banco->Configurar(conexao);
        conexao.Open();
    }
    void TearDown() override { conexao.Close(); }

    std::unique_ptr<TBancoTeste> banco;
    TFDConnection conexao;
};

TEST_F(FDQueryTeste, CadaTipoFazIdaEVolta) {
    TFDQuery ddl(&conexao);
    ddl.SQL().Add(QStringLiteral(
        "CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, I INTEGER, G BIGINT, P SMALLINT, D DOUBLE PRECISION, "
        "N NUMERIC(15,2), V VARCHAR(100), C CHAR(10), DT DATE, HR TIME, TS TIMESTAMP, B BOOLEAN, "
        "BL BLOB SUB_TYPE 0, TX BLOB SUB_TYPE TEXT)"));
    ddl.ExecSQL();

    const QDate data(2024, 10, 1);
    const QTime hora(21, 17, 39, 250);
    const QDateTime momento(data, hora);
    const QString texto = QStringLiteral("Ação São João — Ç ü €");
    const QByteArray bytes("\x00\x01\xFF\xFE binário", 13);

    TFDQuery ins(&conexao);
    ins.SQL().Add(QStringLiteral("INSERT INTO TIPOS (ID, I, G, P, D, N, V, C, DT, HR, TS, B, BL, TX)"));
    ins.SQL().Add(QStringLiteral("VALUES (:ID, :I, :G, :P, :D, :N, :V, :C, :DT, :HR, :TS, :B, :BL, :TX)"));
    ins.ParamByName(QStringLiteral("ID")).set_AsInteger(1);
    ins.ParamByName(QStringLiteral("I")).set_AsInteger(-2147483647);
    ins.ParamByName(QStringLiteral("G")).set_AsLargeInt(9007199254740993LL);
    ins.ParamByName(QStringLiteral("P")).set_AsSmallInt(-7);
    ins.ParamByName(QStringLiteral("D")).set_AsFloat(3.141592653589793);
    ins.ParamByName(QStringLiteral("N")).set_AsCurrency(1234.56);
    ins.ParamByName(QStringLiteral("V")).set_AsString(texto);
    ins.ParamByName(QStringLiteral("C")).set_AsString(QStringLiteral("Ém"));
    ins.ParamByName(QStringLiteral("DT")).set_AsDate(data);
    ins.ParamByName(QStringLiteral("HR")).set_AsTime(hora);
    ins.ParamByName(QStringLiteral("TS")).set_AsDateTime(momento);
    ins.ParamByName(QStringLiteral("B")).set_AsBoolean(true);
    QBuffer entrada;
    entrada.setData(bytes);
    entrada.open(QIODevice::ReadOnly);
    ins.ParamByName(QStringLiteral("BL")).LoadFromStream(entrada);
    ins.ParamByName(QStringLiteral("TX")).set_AsString(texto.repeated(3000));   // longer than a VARCHAR parameter
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);

    TFDQuery sel(&conexao);
    sel.SQL().Add(QStringLiteral("SELECT * FROM TIPOS WHERE ID = :ID"));
    sel.ParamByName(QStringLiteral("ID")).set_AsInteger(1);
    sel.Open();
    ASSERT_EQ(sel.RecordCount(), 1);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("I")).AsInteger(), -2147483647);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("G")).AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("P")).AsInteger(), -7);
    EXPECT_DOUBLE_EQ(sel.FieldByName(QStringLiteral("D")).AsFloat(), 3.141592653589793);
    EXPECT_DOUBLE_EQ(sel.FieldByName(QStringLiteral("N")).AsFloat(), 1234.56);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("V")).AsString(), texto);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("C")).AsString(), QStringLiteral("Ém"));   // no trailing blanks
    EXPECT_EQ(sel.FieldByName(QStringLiteral("DT")).AsDate(), data);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("HR")).AsTime(), hora);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("TS")).AsDateTime(), momento);
    EXPECT_TRUE(sel.FieldByName(QStringLiteral("B")).AsBoolean());
    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    sel.FieldByName(QStringLiteral("BL")).SaveToStream(saida);
    EXPECT_EQ(saida.data(), bytes);
    EXPECT_EQ(sel.FieldByName(QStringLiteral("TX")).AsString(), texto.repeated(3000));
    EXPECT_EQ(sel.FieldByName(QStringLiteral("dt")).DataType(), ftDate);
    EXPECT_EQ(sel.FindField(QStringLiteral("NAO_EXISTE")), nullptr);
    EXPECT_THROW(sel.FieldByName(QStringLiteral("NAO_EXISTE")), EDatabaseError);

    // typed NULLs of every kind
    TFDQuery nul(&conexao);
    nul.SQL().Add(QStringLiteral("INSERT INTO TIPOS (ID, I, G, D, V, C, DT, HR, TS, B, BL, TX)"));
    nul.SQL().Add(QStringLiteral("VALUES (2, :I, :G, :D, :V, :C, :DT, :HR, :TS, :B, :BL, :TX)"));
    const std::pair<const char*, TFieldType> nulos[] = {
        {"I", ftInteger}, {"G", ftLargeint}, {"D", ftFloat}, {"V", ftString}, {"C", ftString}, {"DT", ftDate},
        {"HR", ftTime}, {"TS", ftDateTime}, {"B", ftBoolean}, {"BL", ftBlob}, {"TX", ftMemo}};
    for (const auto& [nome, tipo] : nulos) nul.ParamByName(QString::fromLatin1(nome)).Clear(tipo);
    nul.ExecSQL();
    sel.ParamByName(QStringLiteral("ID")).set_AsInteger(2);
    sel.Open();
    ASSERT_EQ(sel.RecordCount(), 1);
    for (const auto& [nome, tipo] : nulos) {
        EXPECT_TRUE(sel.FieldByName(QString::fromLatin1(nome)).IsNull()) << nome;
        EXPECT_EQ(sel.FieldByName(QString::fromLatin1(nome)).AsString(), QString()) << nome;
    }
    EXPECT_EQ(sel.FieldByName(QStringLiteral("I")).AsInteger(), 0);

    // a null date, time or timestamp given to a setter is NULL, not day 0 of the server
    TFDQuery vazios(&conexao);
    vazios.SQL().Add(QStringLiteral("INSERT INTO TIPOS (ID, DT, HR, TS, N) VALUES (3, :DT, :HR, :TS, :N)"));
    vazios.ParamByName(QStringLiteral("DT")).set_AsDate(QDate());
    vazios.ParamByName(QStringLiteral("HR")).set_AsTime(QTime());
    vazios.ParamByName(QStringLiteral("TS")).set_AsDateTime(QDateTime());
    vazios.ParamByName(QStringLiteral("N")).set_Value(QVariant(QDate()));
    EXPECT_EQ(vazios.ParamByName(QStringLiteral("DT")).DataType(), ftDate);
    EXPECT_TRUE(vazios.ParamByName(QStringLiteral("DT")).IsNull());
    vazios.ExecSQL();
    sel.ParamByName(QStringLiteral("ID")).set_AsInteger(3);
    sel.Open();
    ASSERT_EQ(sel.RecordCount(), 1);
    for (const char* nome : {"DT", "HR", "TS", "N"})
        EXPECT_TRUE(sel.FieldByName(QString::fromLatin1(nome)).IsNull()) << nome;
}

TEST_F(FDQueryTeste, NomeRepetidoELiteraisNoServidor) {
    TFDQuery q(&conexao);
    q.SQL().Add(QStringLiteral("SELECT ':NAO' AS LITERAL, CAST(:A AS INTEGER) * 2 AS DOBRO, CAST(:T AS VARCHAR(20)) AS TEXTO -- :COMENTARIO"));
    q.SQL().Add(QStringLiteral("FROM RDB$DATABASE WHERE RDB$RELATION_ID <> :A"));
    ASSERT_EQ(q.ParamCount(), 2);
    q.ParamByName(QStringLiteral("A")).set_AsInteger(21);
    q.ParamByName(QStringLiteral("T")).set_AsString(QStringLiteral("D'Ávila"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("LITERAL")).AsString(), QStringLiteral(":NAO"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOBRO")).AsInteger(), 42);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("D'Ávila"));
}

TEST_F(FDQueryTeste, InsertReturningDevolveAChaveDoGerador) {
    TFDQuery q(&conexao);
    q.SQL().Add(QStringLiteral(" INSERT INTO NFS_PROVEDOR (NFS_PROVEDOR_ID, DESCRICAO) VALUES (:NFS_PROVEDOR_ID, :DESCRICAO)"));
    q.SQL().Add(QStringLiteral(" RETURNING NFS_PROVEDOR.NFS_PROVEDOR_ID"));
    q.ParamByName(QStringLiteral("NFS_PROVEDOR_ID")).Clear(ftInteger);
    q.ParamByName(QStringLiteral("DESCRICAO")).set_AsString(QStringLiteral("Provedor"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    const int primeiro = q.Fields(0).AsInteger();
    EXPECT_GT(primeiro, 0);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), primeiro + 1);

    // an UPDATE ... RETURNING that touches nothing yields no row
    TFDQuery u(&conexao);
    u.SQL().Add(QStringLiteral("UPDATE NFS_PROVEDOR SET DESCRICAO = 'X' WHERE NFS_PROVEDOR_ID = -1 RETURNING NFS_PROVEDOR_ID"));
    u.Open();
    EXPECT_TRUE(u.IsEmpty());
    // Open of a statement without rows is an error, not an empty success
    TFDQuery d(&conexao);
    d.SQL().Add(QStringLiteral("DELETE FROM NFS_PROVEDOR WHERE NFS_PROVEDOR_ID = -1"));
    EXPECT_THROW(d.Open(), EDatabaseError);
}

TEST_F(FDQueryTeste, ErrosTrazemOTextoDoServidor) {
    TFDQuery q(&conexao);
    q.SQL().Add(QStringLiteral("INSERT INTO OPERACAO_ESTOQUE (DESCRICAO) VALUES (:DESCRICAO)"));
    q.ParamByName(QStringLiteral("DESCRICAO")).set_AsString(QStringLiteral("VENDA"));
    q.ExecSQL();
    try {
        q.ExecSQL();
        FAIL() << "duplicate accepted";
    } catch (const EFDDBEngineException& e) {
        EXPECT_TRUE(e.Message().toUpper().contains(QLatin1String("UNQ1_OPERACAO_ESTOQUE"))) << e.what();
        EXPECT_NE(e.ErrorCode(), 0);
    }

    banco->Executar(QStringLiteral("INSERT INTO EMPRESA_PARAMETRO (PARAMETRO_ID, EMPRESA_ID, VALOR) VALUES (401, 1, 'SIM')"));
    TFDQuery del(&conexao);
    del.SQL().Add(QStringLiteral("DELETE FROM PARAMETRO WHERE PARAMETRO_ID = 401"));
    try {
        del.ExecSQL();
        FAIL() << "foreign key not enforced";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().toUpper().contains(QLatin1String("VIOLATION OF FOREIGN KEY"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QLatin1String("FK_EMPRESA_PARAMETRO_PARAMETRO"))) << e.what();
    }

    TFDQuery ruim(&conexao);
    ruim.SQL().Add(QStringLiteral("SELECT NADA FROM TABELA_QUE_NAO_EXISTE"));
    EXPECT_THROW(ruim.Open(), EFDDBEngineException);
}

TEST_F(FDQueryTeste, CadaComandoConfirmaSozinho) {
    TFDQuery q(&conexao);
    q.SQL().Add(QStringLiteral("INSERT INTO PAIS (CODIGO, DESCRICAO) VALUES (:CODIGO, :DESCRICAO)"));
    q.ParamByName(QStringLiteral("CODIGO")).set_AsString(QStringLiteral("1058"));
    q.ParamByName(QStringLiteral("DESCRICAO")).set_AsString(QStringLiteral("Brasil"));
    q.ExecSQL();
    // seen at once by another connection
    EXPECT_EQ(banco->Consultar(QStringLiteral("SELECT DESCRICAO FROM PAIS WHERE CODIGO = '1058'")), QStringLiteral("Brasil"));
}

TEST_F(FDQueryTeste, PercorreLinhas) {
    TFDQuery q(&conexao);
    q.SQL().Add(QStringLiteral("SELECT PARAMETRO_ID FROM PARAMETRO WHERE PARAMETRO_ID IN (116, 121, 195) ORDER BY 1"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    QList<int> ids;
    for (q.First(); !q.Eof(); q.Next()) ids << q.Fields(0).AsInteger();
    EXPECT_EQ(ids, (QList<int>{116, 121, 195}));
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Fields(0).IsNull());
}

TEST(FDConexao, TextoDeConexao) {
    EXPECT_EQ(TFDConnection::AttachString(QStringLiteral("srv"), QStringLiteral("3051"), QStringLiteral("/d/b.fdb")),
              QStringLiteral("srv/3051:/d/b.fdb"));
    EXPECT_EQ(TFDConnection::AttachString(QString(), QString(), QStringLiteral("127.0.0.1/3050:/d/b.fdb")),
              QStringLiteral("127.0.0.1/3050:/d/b.fdb"));
    EXPECT_EQ(TFDConnection::AttachString(QStringLiteral("outro"), QString(), QStringLiteral("hostx:/d/b.fdb")),
              QStringLiteral("hostx:/d/b.fdb"));
    EXPECT_EQ(TFDConnection::AttachString(QString(), QString(), QStringLiteral("/dados/b.fdb")), QStringLiteral("/dados/b.fdb"));
    EXPECT_EQ(TFDConnection::AttachString(QString(), QString(), QStringLiteral("Z:\\dados\\b.fdb")),
              QStringLiteral("/dados/b.fdb"));
}

} // namespace
