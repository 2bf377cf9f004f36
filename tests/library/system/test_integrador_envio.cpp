// The integrator's outgoing queue, on the private server.
#include "BancoTeste.h"
#include "uDmConexao.h"
#include "uTIntegradorEnvio.h"
#include "uTSistemaAtual.h"

#include <gtest/gtest.h>

namespace {

TEST(MontarSQLEnvio, ExemploDaTabelaDePrecos) {
    TFDQuery q;
    q.SQL().Add(QStringLiteral(" UPDATE TABELA_PRECO SET "));
    q.SQL().Add(QStringLiteral(" TABELA_PRECO_ID = :TABELA_PRECO_ID, DESCRICAO = :DESCRICAO, EMPRESA_ID = :EMPRESA_ID,"));
    q.SQL().Add(QStringLiteral(" STATUS = :STATUS, DIA_SEMANA = :DIA_SEMANA , PERCENTUAL = :PERCENTUAL,"));
    q.SQL().Add(QStringLiteral(" WHERE TABELA_PRECO.TABELA_PRECO_ID = :TABELA_PRECO_ID "));
    q.ParamByName(QStringLiteral("TABELA_PRECO_ID")).set_AsInteger(5);
    q.ParamByName(QStringLiteral("DESCRICAO")).set_AsString(QStringLiteral("D'Ávila (promo, 2)"));
    q.ParamByName(QStringLiteral("EMPRESA_ID")).Clear(ftInteger);
    q.ParamByName(QStringLiteral("STATUS")).set_AsString(QStringLiteral("ATIVO"));
    q.ParamByName(QStringLiteral("DIA_SEMANA")).set_AsInteger(2);
    q.ParamByName(QStringLiteral("PERCENTUAL")).set_AsFloat(10.5);
    EXPECT_EQ(TIntegradorEnvio::MontarSQLEnvio(q),
              QStringLiteral(" UPDATE TABELA_PRECO SET  \r\n"
                             " TABELA_PRECO_ID = 5,  DESCRICAO = 'D''Ávila (promo, 2)',  EMPRESA_ID = NULL,  \r\n"
                             " STATUS = 'ATIVO',  DIA_SEMANA = 2 ,  PERCENTUAL = 10.5,  \r\n"
                             " WHERE TABELA_PRECO.TABELA_PRECO_ID = 5 \r\n "));
    EXPECT_EQ(TIntegradorEnvio::ProcurarTabela(q), QStringLiteral("TABELA_PRECO"));
}

TEST(MontarSQLEnvio, ReturningCortadoELiterais) {
    TFDQuery q;
    q.SQL().Add(QStringLiteral("INSERT INTO X (A, B, C, D, E, F, G, H) VALUES (:A, :B, :C, :D, :E, :F, :G, :H)"));
    q.SQL().Add(QStringLiteral("returning X.A"));
    q.ParamByName(QStringLiteral("A")).set_AsDate(QDate(2024, 10, 1));
    q.ParamByName(QStringLiteral("B")).set_AsDateTime(QDateTime(QDate(2024, 10, 1), QTime(21, 7, 9)));
    q.ParamByName(QStringLiteral("C")).set_AsTime(QTime(8, 5, 0));
    q.ParamByName(QStringLiteral("D")).set_AsLargeInt(7);   // outside the literal table
    q.ParamByName(QStringLiteral("E")).set_AsBoolean(true);
    q.ParamByName(QStringLiteral("F")).set_AsString(QString());
    q.ParamByName(QStringLiteral("G")).set_AsBlob(QByteArray("it's"));
    // H never bound
    const QString sql = TIntegradorEnvio::MontarSQLEnvio(q);
    EXPECT_EQ(sql, QStringLiteral("INSERT INTO X (A ,  B ,  C ,  D ,  E ,  F ,  G ,  H )  VALUES "
                                  "('10/01/2024',  '10/01/2024 21:07:09',  '08:05:00',  NULL,  True,  '',  'it''s',  NULL)  \r\n "));
    EXPECT_FALSE(sql.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive));
}

TEST(MontarSQLEnvio, ValorComMarcadorDeOutroParametroFicaIntacto) {
    TFDQuery q;
    q.SQL().Add(QStringLiteral("UPDATE P SET OBS = :OBS WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("OBS")).set_AsString(QStringLiteral("ver :ID aqui"));
    q.ParamByName(QStringLiteral("ID")).set_AsInteger(3);
    EXPECT_EQ(TIntegradorEnvio::MontarSQLEnvio(q), QStringLiteral("UPDATE P SET OBS = 'ver :ID aqui'WHERE ID = 3\r\n "));
}

TEST(ProcurarTabela, QuatroTiposDeComando) {
    const std::pair<const char*, const char*> casos[] = {
        {" UPDATE OR INSERT INTO EMPRESA_PARAMETRO\r\n (PARAMETRO_ID) VALUES (:P)", "EMPRESA_PARAMETRO"},
        {" update cidade set\r\n uf = :uf where cidade_id = :id", "CIDADE"},
        {"DELETE FROM PAIS\r\nWHERE PAIS.PAIS_ID = :PAIS_ID", "PAIS"},
        {"DELETE FROM PAIS", ""},   // nothing before a WHERE that is not there
        {" INSERT INTO NFS_PROVEDOR (DESCRICAO) VALUES (:D)", "NFS_PROVEDOR"},
        {"SELECT 1 FROM RDB$DATABASE", "SELECT 1 FROM RDB$DATABASE"},
    };
    for (const auto& [sql, tabela] : casos) {
        TFDQuery q;
        q.SQL().set_Text(QString::fromUtf8(sql));
        EXPECT_EQ(TIntegradorEnvio::ProcurarTabela(q), QString::fromUtf8(tabela)) << sql;
    }
}

class IntegradorTeste : public ::testing::Test {
protected:
    void SetUp() override {
        banco.ConfigurarSistema();
        dm = std::make_unique<TdmConexao>();
        dmConexao = dm.get();
    }
    void TearDown() override {
        SetEmpresaAtual(nullptr);
        dmConexao = nullptr;
        dm.reset();
    }
    TBancoTeste banco;
    std::unique_ptr<TdmConexao> dm;
};

TEST_F(IntegradorTeste, RegistraAposEscritaSoParaEmpresaComIntegrador) {
    TFDQuery q(dmConexao->getConexaoThread());
    q.SQL().Add(QStringLiteral(" insert into pais (pais_id, codigo, descricao) values (:pais_id, :codigo, :descricao)"));
    q.SQL().Add(QStringLiteral(" returning pais.pais_id"));
    q.ParamByName(QStringLiteral("pais_id")).Clear(ftInteger);
    q.ParamByName(QStringLiteral("codigo")).set_AsString(QStringLiteral("1058"));
    q.ParamByName(QStringLiteral("descricao")).set_AsString(QStringLiteral("Brasil"));

    TEmpresaTeste sem(1, false);
    SetEmpresaAtual(&sem);
    q.Open();
    RegistrarEnvioIntegrador(q);
    EXPECT_EQ(banco.Consultar(QStringLiteral("SELECT COUNT(*) FROM INTEGRADOR_ENVIO")), QStringLiteral("0"));

    TEmpresaTeste com(7, true);
    SetEmpresaAtual(&com);
    q.Open();
    q.ParamByName(QStringLiteral("pais_id")).set_AsInteger(q.Fields(0).AsInteger());
    RegistrarEnvioIntegrador(q);
    TFDQuery fila(dmConexao->getConexaoThread());
    fila.SQL().Add(QStringLiteral("SELECT EMPRESA_ID, SQL, DATA, HORA, PROCESSADO, TABELA FROM INTEGRADOR_ENVIO"));
    fila.Open();
    ASSERT_EQ(fila.RecordCount(), 1);
    EXPECT_EQ(fila.FieldByName(QStringLiteral("EMPRESA_ID")).AsInteger(), 7);
    EXPECT_EQ(fila.FieldByName(QStringLiteral("TABELA")).AsString(), QStringLiteral("PAIS"));
    EXPECT_EQ(fila.FieldByName(QStringLiteral("PROCESSADO")).AsString(), QStringLiteral("F"));
    EXPECT_EQ(fila.FieldByName(QStringLiteral("DATA")).AsDate(), QDate::currentDate());
    const QString sql = fila.FieldByName(QStringLiteral("SQL")).AsString();
    EXPECT_TRUE(sql.startsWith(QLatin1String(" INSERT INTO PAIS (PAIS_ID ,  CODIGO ,  DESCRICAO )  VALUES ("))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QLatin1String("'1058',  'Brasil')"))) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QLatin1String("RETURNING")));
    EXPECT_FALSE(sql.contains(QLatin1String("NULL")));   // the key re-bound to its value
    // the statement text was upper-cased; values kept
    EXPECT_TRUE(q.SQL().Text().startsWith(QLatin1String(" INSERT INTO PAIS")));
    EXPECT_EQ(q.ParamByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Brasil"));

    // the queued statement replays
    banco.Executar(QStringLiteral("DELETE FROM PAIS"));
    banco.Executar(sql);
    EXPECT_EQ(banco.Consultar(QStringLiteral("SELECT DESCRICAO FROM PAIS")), QStringLiteral("Brasil"));
}

TEST_F(IntegradorTeste, GravarDevolveAChaveEEmbrulhaErros) {
    TIntegradorEnvio e;
    e.set_empresa_id(1);
    e.set_sql(QStringLiteral("DELETE FROM PAIS"));
    e.set_Data(QDate(2024, 10, 1));
    e.set_hora(QTime(21, 17, 39));
    e.set_processado(QStringLiteral("F"));
    e.set_tabela(QString());
    e.Gravar();
    EXPECT_GT(e.integrador_envio_id(), 0);
    EXPECT_EQ(banco.Consultar(QStringLiteral("SELECT HORA FROM INTEGRADOR_ENVIO")), QStringLiteral("21:17:39"));

    e.set_tabela(QString(100, QLatin1Char('T')));   // longer than the column
    try {
        e.Gravar();
        FAIL() << "no error";
    } catch (const Exception& erro) {
        EXPECT_TRUE(erro.Message().startsWith(QLatin1String("Erro ao gravar!\r\n"))) << erro.what();
        EXPECT_TRUE(erro.Message().contains(QLatin1String("truncation"))) << erro.what();
    }
}

} // namespace
