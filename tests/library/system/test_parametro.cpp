// Company and system parameters, with the in-memory cache, on the private server.
#include "BancoTeste.h"
#include "uDmConexao.h"
#include "uTParametro.h"

#include <gtest/gtest.h>

namespace {

class ParametroTeste : public ::testing::Test {
protected:
    void SetUp() override {
        banco.ConfigurarSistema();
        dm = std::make_unique<TdmConexao>();
        dmConexao = dm.get();
        banco.Executar(QStringLiteral("INSERT INTO EMPRESA (EMPRESA_ID, STATUS) VALUES (1, 'ATIVO')"));
        banco.Executar(QStringLiteral("INSERT INTO EMPRESA (EMPRESA_ID, STATUS) VALUES (2, 'ATIVO')"));
        banco.Executar(QStringLiteral("INSERT INTO EMPRESA (EMPRESA_ID, STATUS) VALUES (3, 'INATIVO')"));
    }
    void TearDown() override {
        dmConexao = nullptr;
        dm.reset();
    }
    // Changes the stored value behind the library's back.
    void Direto(int parametro, int empresa, const QString& valor) {
        banco.Executar(QStringLiteral("UPDATE OR INSERT INTO EMPRESA_PARAMETRO (PARAMETRO_ID, EMPRESA_ID, VALOR) "
                                      "VALUES (%1, %2, '%3') MATCHING (PARAMETRO_ID, EMPRESA_ID)")
                           .arg(parametro).arg(empresa).arg(valor));
    }

    TBancoTeste banco;
    std::unique_ptr<TdmConexao> dm;
};

TEST_F(ParametroTeste, EscritaDeEmpresaInsereOuSubstitui) {
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(401, 1), QString());
    EXPECT_EQ(TParametro::RetornaValorParametroSistema(401), QString());
    TParametro::AlterarValorParametroEmpresa(401, 1, QStringLiteral("SIM"));
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(401, 1), QStringLiteral("SIM"));
    TParametro::AlterarValorParametroEmpresa(401, 1, QStringLiteral("NAO"));
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(401, 1), QStringLiteral("NAO"));
    EXPECT_EQ(banco.Consultar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA_PARAMETRO WHERE PARAMETRO_ID = 401")),
              QStringLiteral("1"));
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(401, 2), QString());
}

TEST_F(ParametroTeste, ParametroDeSistemaUmaLinhaPorEmpresaAtiva) {
    Direto(533, 3, QStringLiteral("5"));
    TParametro::AlterarValorParametroSistema(533, QStringLiteral(" 10 "));
    EXPECT_EQ(banco.Consultar(QStringLiteral("SELECT LIST(EMPRESA_ID || '=' || VALOR, ';') FROM "
                                             "(SELECT EMPRESA_ID, VALOR FROM EMPRESA_PARAMETRO WHERE PARAMETRO_ID = 533 "
                                             "ORDER BY EMPRESA_ID)")),
              QStringLiteral("1= 10 ;2= 10 "));
    EXPECT_EQ(TParametro::RetornaValorParametroSistema(533), QStringLiteral("10"));   // trimmed from the database
}

TEST_F(ParametroTeste, RegrasDoCache) {
    Direto(401, 1, QStringLiteral("SIM"));
    Direto(121, 1, QStringLiteral("41"));
    Direto(533, 1, QStringLiteral(" 10 "));
    TParametro::CarregarParametroEmMemoria(1);
    Direto(401, 1, QStringLiteral("NAO"));
    Direto(121, 1, QStringLiteral("42"));

    // cached: any company number, value as loaded, untrimmed
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(401, 2), QStringLiteral("SIM"));
    EXPECT_EQ(TParametro::RetornaValorParametroSistema(401), QStringLiteral("SIM"));
    EXPECT_EQ(TParametro::RetornaValorParametroSistema(533), QStringLiteral(" 10 "));
    // never from the cache
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(121, 1), QStringLiteral("42"));
    for (int id : {121, 131, 61, 18, 43, 195, 42}) EXPECT_FALSE(TParametro::RespondidoPeloCache(id)) << id;
    // not cached: read from the database, and not stored
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(116, 1), QString());
    EXPECT_FALSE(TParametro::RespondidoPeloCache(116));
    // writes leave the cache alone until it is loaded again
    TParametro::AlterarValorParametroEmpresa(401, 1, QStringLiteral("TALVEZ"));
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(401, 1), QStringLiteral("SIM"));
    TParametro::CarregarParametroEmMemoria(1);
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(401, 1), QStringLiteral("TALVEZ"));
    TParametro::CarregarParametroEmMemoria(2);   // empties it: company 2 has none
    EXPECT_FALSE(TParametro::RespondidoPeloCache(401));
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(401, 1), QStringLiteral("TALVEZ"));
}

TEST_F(ParametroTeste, RemoverFkParametro) {
    EXPECT_THROW(TParametro::AlterarValorParametroEmpresa(9999, 1, QStringLiteral("X")), EDatabaseError);
    dmConexao = nullptr;
    dm.reset();   // no other attachment may hold the table
    dm = std::make_unique<TdmConexao>();
    dmConexao = dm.get();
    TParametro::RemoverFkParametro();
    TParametro::AlterarValorParametroEmpresa(9999, 1, QStringLiteral("X"));
    EXPECT_EQ(TParametro::RetornaValorParametroEmpresa(9999, 1), QStringLiteral("X"));
}

} // namespace
