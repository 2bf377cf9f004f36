// The persistence pattern on the private server: binding rules as the server sees
// them, the three failure styles with a real database error, constraint translation.
#include "NegocioTeste.h"
#include "uTPersistencia.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the server reads from one bound parameter, as text ("<null>" for NULL).
QString ValorNoServidor(const char* pTipo, const std::function<void(TComandoSQL&)>& pVincular) {
    // RDB$DATABASE has a single row, so the cast returns exactly one value: the parameter as the
    // server received it.
    const QString sql = QStringLiteral("SELECT CAST(:V AS %1) FROM RDB$DATABASE").arg(QLatin1String(pTipo));
    TComandoSQL c(QStringList{sql});
    pVincular(c);
    c.Abrir();
    const TField& f = c.Query().Fields(0);
    // NULL is mapped to "<null>" so that it stays distinct from an empty string.
    return f.IsNull() ? QStringLiteral("<null>") : f.AsString();
}

TEST(Persistencia, RegrasDeVinculoNoServidor) {
    TAmbienteNegocio amb;
    const QString v = QStringLiteral("V");
    struct Caso {
        const char* nome;
        const char* tipo;
        std::function<void(TComandoSQL&)> vincular;
        const char* esperado;
    };
    // Texto nulls only empty text. TextoAparado nulls whitespace-only text but sends other values
    // untrimmed. TextoExato sends empty text as empty. Id and Valor treat zero or negative as
    // NULL, while Inteiro keeps them and ValorOuZero sends 0. Chave is NULL on insert and the
    // value on update.
    const Caso casos[] = {
        {"empty text", "VARCHAR(10)", [&](TComandoSQL& c) { c.Texto(v, QString()); }, "<null>"},
        {"blank text kept", "VARCHAR(10)", [&](TComandoSQL& c) { c.Texto(v, QStringLiteral("  ")); }, "  "},
        {"blank text, trimmed rule", "VARCHAR(10)", [&](TComandoSQL& c) { c.TextoAparado(v, QStringLiteral("  ")); }, "<null>"},
        {"trimmed rule keeps the value", "VARCHAR(10)", [&](TComandoSQL& c) { c.TextoAparado(v, QStringLiteral(" a ")); }, " a "},
        {"exact text, empty", "VARCHAR(10)", [&](TComandoSQL& c) { c.TextoExato(v, QString()); }, ""},
        {"id zero", "INTEGER", [&](TComandoSQL& c) { c.Id(v, 0); }, "<null>"},
        {"id negative", "INTEGER", [&](TComandoSQL& c) { c.Id(v, -4); }, "<null>"},
        {"id", "INTEGER", [&](TComandoSQL& c) { c.Id(v, 7); }, "7"},
        {"integer as is", "INTEGER", [&](TComandoSQL& c) { c.Inteiro(v, -4); }, "-4"},
        {"key on insert", "INTEGER", [&](TComandoSQL& c) { c.Chave(v, 9, TAcao::Inserir); }, "<null>"},
        {"key on update", "INTEGER", [&](TComandoSQL& c) { c.Chave(v, 9, TAcao::Alterar); }, "9"},
        {"rate zero", "DOUBLE PRECISION", [&](TComandoSQL& c) { c.Valor(v, 0); }, "<null>"},
        {"rate negative", "DOUBLE PRECISION", [&](TComandoSQL& c) { c.Valor(v, -1.5); }, "<null>"},
        {"rate", "NUMERIC(9,4)", [&](TComandoSQL& c) { c.Valor(v, 17.25); }, "17.25"},
        {"rate or zero", "DOUBLE PRECISION", [&](TComandoSQL& c) { c.ValorOuZero(v, -1.5); }, "0"},
        {"no date", "DATE", [&](TComandoSQL& c) { c.Data(v, QDate()); }, "<null>"},
        {"day zero", "DATE", [&](TComandoSQL& c) { c.Data(v, QDate(1899, 12, 30)); }, "<null>"},
        {"day after day zero", "DATE", [&](TComandoSQL& c) { c.Data(v, QDate(1899, 12, 31)); }, "31/12/1899"},
        {"last day", "DATE", [&](TComandoSQL& c) { c.Data(v, QDate(9999, 12, 31)); }, "31/12/9999"},
        {"date and time at day zero", "TIMESTAMP",
         [&](TComandoSQL& c) { c.DataHora(v, QDate(1899, 12, 30).startOfDay()); }, "<null>"},
        {"date and time", "TIMESTAMP",
         [&](TComandoSQL& c) { c.DataHora(v, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))); }, "29/02/2024 23:59:58"},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(ValorNoServidor(k.tipo, k.vincular), QString::fromUtf8(k.esperado)) << k.nome;

    // a reference pair is NULL together when the id has no value
    auto par = [](int id, int emp) {
        TComandoSQL c({"SELECT CAST(:X_ID AS INTEGER), CAST(:X_EMP_ID AS INTEGER) FROM RDB$DATABASE"});
        c.Referencia(QStringLiteral("X_ID"), QStringLiteral("X_EMP_ID"), id, emp);
        c.Abrir();
        return QStringLiteral("%1,%2").arg(c.Query().Fields(0).IsNull() ? QStringLiteral("null") : c.Query().Fields(0).AsString(),
                                          c.Query().Fields(1).IsNull() ? QStringLiteral("null") : c.Query().Fields(1).AsString());
    };
    // An id of 0 nulls the company id too, even though 5 was given.
    EXPECT_EQ(par(0, 5), QStringLiteral("null,null"));
    EXPECT_EQ(par(3, 5), QStringLiteral("3,5"));
}

TEST(Persistencia, EstilosDeFalhaComErroDoBanco) {
    TAmbienteNegocio amb;
    amb.Executar(QStringLiteral("INSERT INTO PAIS (PAIS_ID, CODIGO, DESCRICAO) VALUES (1, 'BR', 'Brasil')"));
    // a second row with the same key: the server names PK_PAIS
    auto duplicar = [] {
        TComandoSQL c({"INSERT INTO PAIS (PAIS_ID, CODIGO)", "VALUES (:PAIS_ID, :CODIGO)"});
        c.Inteiro(QStringLiteral("PAIS_ID"), 1);
        c.Texto(QStringLiteral("CODIGO"), QStringLiteral("X"));
        c.Executar();
        return 5;
    };
    const QString prefixo = QStringLiteral("Erro ao testar!\r\n");

    try {
        // The raise style throws an Exception holding the prefix followed by the server's message,
        // which names PK_PAIS.
        ComFalha(TFalha{TEstiloFalha::Levantar, prefixo}, duplicar);
        ADD_FAILURE() << "no error";
    } catch (const EAbort&) {
        ADD_FAILURE() << "silent abort in the raise style";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(prefixo + QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("PK_PAIS")));
    }

    // A listed constraint name found in the server's message replaces the whole text with the
    // mapped message. UNQ_OUTRA does not occur here, so the PK_PAIS entry applies.
    const TFalha traduzida{TEstiloFalha::Levantar, prefixo, {{"UNQ_OUTRA", QStringLiteral("Outra.")},
                                                             {"PK_PAIS", QStringLiteral("País já cadastrado.")}}};
    try {
        ComFalha(traduzida, duplicar);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("País já cadastrado."));   // in place of the whole text
    }
    // Neither raise call showed a box.
    EXPECT_TRUE(amb.Exibidor.Dialogos.empty());

    // The box-and-abort style shows one error box, captioned "Erro" with a single OK button, and
    // throws EAbort.
    EXPECT_THROW(ComFalha(TFalha{TEstiloFalha::CaixaEAbortar, prefixo}, duplicar), EAbort);
    ASSERT_EQ(amb.Exibidor.Dialogos.size(), 1u);
    const TDialogoMensagem& caixa = amb.Exibidor.Dialogos[0];
    EXPECT_TRUE(caixa.Msg.startsWith(prefixo + QStringLiteral("violation of PRIMARY")));
    EXPECT_EQ(caixa.AType, TMsgDlgType::mtError);
    EXPECT_EQ(caixa.Caption, QStringLiteral("Erro"));
    ASSERT_EQ(caixa.Botoes.size(), 1u);
    EXPECT_EQ(caixa.Botoes[0].ModalResult, mrOk);

    // The box-only style shows the box and returns a default-constructed result, 0 for int,
    // without throwing.
    EXPECT_EQ(ComFalha(TFalha{TEstiloFalha::SoCaixa, prefixo}, duplicar), 0);
    EXPECT_EQ(amb.Exibidor.Dialogos.size(), 2u);

    // success returns the result; a silent abort from inside passes untouched
    EXPECT_EQ(ComFalha(TFalha{TEstiloFalha::CaixaEAbortar, prefixo}, [] { return 3; }), 3);
    EXPECT_THROW(ComFalha(TFalha{TEstiloFalha::SoCaixa, prefixo}, []() -> int { throw EAbort(); }), EAbort);
    // The EAbort passed through without adding a box.
    EXPECT_EQ(amb.Exibidor.Dialogos.size(), 2u);
    // Every duplicate attempt failed, so only the seeded row remains.
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM PAIS")), QStringLiteral("1"));
}

TEST(Persistencia, SemModuloDeConexaoOErroTemOPrefixo) {
    // The global module is saved and restored so later tests keep the environment's connection.
    TdmConexao* antes = dmConexao;
    dmConexao = nullptr;
    try {
        ComFalha(TFalha{TEstiloFalha::Levantar, QStringLiteral("Erro ao carregar!\r\n")},
                 [] { TComandoSQL c({"SELECT 1 FROM RDB$DATABASE"}); return c.PrimeiroInteiro(); });
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // Without a module, the error is the prefix followed by "O módulo de conexão não foi
        // criado".
        EXPECT_EQ(e.Message(), QStringLiteral("Erro ao carregar!\r\nO módulo de conexão não foi criado"));
    }
    dmConexao = antes;
}

} // namespace
