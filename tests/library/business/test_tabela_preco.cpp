// Price tables on the private server.
#include "ImprimirQString.h"
#include "NegocioTeste.h"
#include "uTTabelaPreco.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString so that accented texts such as "Terça" reach the class and
// the comparisons intact.
QString U(const char* s) { return QString::fromUtf8(s); }

// Inserts a table through the class and returns its key.
int Nova(int pEmpresa, const char* pDescricao, const char* pStatus, int pDia = 0) {
    // Only the company, description, status and weekday are set. The key comes from Gravar, which
    // draws it from GEN_TABELA_PRECO_ID, so callers that restart that sequence can predict the
    // returned key.
    TTabelaPreco t;
    t.set_empresa_id(pEmpresa);
    t.set_descricao(U(pDescricao));
    t.set_status(U(pStatus));
    t.set_dia_semana(pDia);
    return t.Gravar();
}

// The sequence restart fixes the key, so the stored row and the queued INSERT can be compared with
// literal text. After the insert, the update and two deletes, the queue holds four statements,
// including the delete that matched nothing.
TEST(TabelaPreco, GravaTudoComoEstaEDevolveAChave) {
    TAmbienteNegocio amb;
    // Restarting at 20 makes the next value, and so this table's key, 21.
    amb.Executar(U("ALTER SEQUENCE GEN_TABELA_PRECO_ID RESTART WITH 20"));
    TTabelaPreco t;
    t.set_empresa_id(1);
    t.set_tipo_tabela(QString());   // empty stays empty
    t.set_preco_unico(0);           // zero stays zero
    t.set_margem_fixa(12.5);
    t.set_percentual(-7.25);        // a reduction
    t.set_status(U("ATIVO"));
    t.set_campo_alteracao(U("PRECO_VENDA"));
    EXPECT_EQ(t.Gravar(), 21);
    EXPECT_EQ(t.tabela_preco_id(), 21);
    // Linhas returns each row as its columns joined by '|'. Unset text columns show as empty
    // fields, and the zero price and the negative percentage come back as written.
    EXPECT_EQ(amb.Linhas(U("TABELA_PRECO"), U("1")),
              QStringList{U("21|1|||0|12.5|ATIVO|0|-7.25|PRECO_VENDA|")});
    const QStringList fila = amb.Fila();
    ASSERT_EQ(fila.size(), 1);
    // The queued INSERT carries literal values: the empty type as '', the zero as 0 and the margin
    // unquoted.
    EXPECT_TRUE(fila[0].contains(U(" 21,  1,  '',  '',  0,  12.5 ,  'ATIVO',  0,"))) << fila[0].toStdString();

    // Carregar finds the row by both the key and the company, so both must be set before the call.
    TTabelaPreco lida;
    lida.set_tabela_preco_id(21);
    lida.set_empresa_id(1);
    lida.Carregar();
    EXPECT_DOUBLE_EQ(lida.percentual(), -7.25);
    EXPECT_EQ(lida.campo_alteracao(), U("PRECO_VENDA"));
    // The apostrophe must survive Alterar; the SELECT below proves it was neither lost nor doubled
    // in the stored text.
    lida.set_descricao(U("Atacado 'A'"));
    lida.set_status(U("INATIVO"));
    lida.Alterar();
    EXPECT_EQ(amb.Consultar(U("SELECT DESCRICAO || '/' || STATUS FROM TABELA_PRECO")), U("Atacado 'A'/INATIVO"));
    // the key is within the company: another company's key does not match
    lida.set_empresa_id(2);
    // With company 2 the delete matches no row, so the count below stays at 1.
    lida.Excluir();
    EXPECT_EQ(amb.Consultar(U("SELECT COUNT(*) FROM TABELA_PRECO")), U("1"));
    lida.set_empresa_id(1);
    lida.Excluir();
    EXPECT_EQ(amb.Consultar(U("SELECT COUNT(*) FROM TABELA_PRECO")), U("0"));
    EXPECT_EQ(amb.Fila().size(), 4);
}

// Company 1 has keys 3 and 8 for weekday 2. The later one wins even though it is INATIVO, so
// status is not a filter. Company 2's table (key 4) and the Tuesday table (key 9) are ignored.
TEST(TabelaPreco, TabelaDoDiaDaSemanaEAMaisNova) {
    TAmbienteNegocio amb;
    amb.Executar(U("ALTER SEQUENCE GEN_TABELA_PRECO_ID RESTART WITH 2"));
    EXPECT_EQ(Nova(1, "Segunda A", "ATIVO", 2), 3);
    Nova(2, "Outra empresa", "ATIVO", 2);
    // This jump makes the newer Monday table key 8, well apart from the earlier keys 3 and 4.
    amb.Executar(U("ALTER SEQUENCE GEN_TABELA_PRECO_ID RESTART WITH 7"));
    EXPECT_EQ(Nova(1, "Segunda B", "INATIVO", 2), 8);
    Nova(1, "Terça", "ATIVO", 3);

    TTabelaPreco t;
    t.set_empresa_id(1);
    t.set_dia_semana(2);
    t.CarregarPodDiaSemana();
    EXPECT_EQ(t.tabela_preco_id(), 8);
    EXPECT_EQ(t.descricao(), U("Segunda B"));

    // No table exists for day 6. The call raises nothing and leaves the key 77 and the description
    // "antes" as they were.
    TTabelaPreco nenhuma;
    nenhuma.set_empresa_id(1);
    nenhuma.set_dia_semana(6);
    nenhuma.set_tabela_preco_id(77);
    nenhuma.set_descricao(U("antes"));
    nenhuma.CarregarPodDiaSemana();
    EXPECT_EQ(nenhuma.tabela_preco_id(), 77);
    EXPECT_EQ(nenhuma.descricao(), U("antes"));
}

// An empty list means every company. Ids match whole numbers only: "1,4" does not bring company
// 14's table. Spaces around an id are ignored, an id with no active table gives an empty list, and
// inactive tables are always left out.
TEST(TabelaPreco, TodasAsAtivasDasEmpresasListadas) {
    TAmbienteNegocio amb;
    Nova(1, "A1", "ATIVO");
    Nova(1, "I1", "INATIVO");
    Nova(2, "A2", "ATIVO");
    Nova(4, "A4", "ATIVO");
    Nova(14, "A14", "ATIVO");
    auto descricoes = [](const QString& pLista) {
        QStringList r;
        // The results are held through pointers and sorted here, because the order CarregarTodas
        // returns is not part of what is checked.
        for (const auto& t : TTabelaPreco::CarregarTodas(pLista)) r << t->descricao();
        r.sort();
        return r;
    };
    EXPECT_EQ(descricoes(QString()), (QStringList{U("A1"), U("A14"), U("A2"), U("A4")}));
    EXPECT_EQ(descricoes(U("1,4")), (QStringList{U("A1"), U("A4")}));
    EXPECT_EQ(descricoes(U(" 14 ")), QStringList{U("A14")});
    EXPECT_EQ(descricoes(U("3")), QStringList());

    // refused before any query: with no connection module the message is the list's
    dmConexao = nullptr;
    // Each list is malformed in its own way: a letter, injected SQL, an empty item between commas,
    // a number beyond the int range, and a lone comma.
    for (const char* lista : {"1,a", "1) OR (1=1", "1,,4", "99999999999", ","}) {
        try {
            TTabelaPreco::CarregarTodas(U(lista));
            ADD_FAILURE() << lista;
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().startsWith(U("Lista de empresas inválida"))) << e.what();
        }
    }
    // Points the global module back at the environment's own module, which amb keeps through Dm.
    dmConexao = amb.Dm.get();
}

// The 11-character status overflows the column. Each write wraps the driver's truncation text in
// its own prefix, and the prefixes differ in case ("Verifique" for ALTERAR), so they are matched
// exactly.
TEST(TabelaPreco, ErrosComOPrefixoDeCadaOperacao) {
    TAmbienteNegocio amb;
    TTabelaPreco t;
    t.set_empresa_id(1);
    t.set_status(QString(11, u'A'));   // STATUS holds 10
    const std::pair<std::function<void()>, const char*> casos[] = {
        {[&] { t.Gravar(); }, "Erro ao INCLUIR cadastro, verifique!\r\n"},
        {[&] { t.Alterar(); }, "Erro ao ALTERAR cadastro, Verifique!\r\n"},
    };
    for (const auto& [operacao, prefixo] : casos) {
        try {
            operacao();
            ADD_FAILURE() << prefixo;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(U(prefixo))) << e.what();
            EXPECT_TRUE(e.Message().contains(U("truncation"))) << e.what();
        }
    }
    // Without the table every read and the delete fail. Each error keeps the driver's text, which
    // names TABELA_PRECO, behind the CONSULTAR or EXCLUIR prefix.
    amb.Executar(U("DROP TABLE TABELA_PRECO"));
    const std::pair<std::function<void()>, const char*> carregar[] = {
        {[&] { t.Carregar(); }, "Erro ao CONSULTAR cadastro, verifique!\r\n"},
        {[&] { t.CarregarPodDiaSemana(); }, "Erro ao CONSULTAR cadastro, verifique!\r\n"},
        {[&] { TTabelaPreco::CarregarTodas(U("1")); }, "Erro ao CONSULTAR cadastro, verifique!\r\n"},
        {[&] { t.Excluir(); }, "Erro ao EXCLUIR cadastro, verifique!\r\n"},
    };
    for (const auto& [operacao, prefixo] : carregar) {
        try {
            operacao();
            ADD_FAILURE() << prefixo;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(U(prefixo))) << e.what();
            EXPECT_TRUE(e.Message().contains(U("TABELA_PRECO"))) << e.what();
        }
    }
    // None of the six failed operations left a statement in the integration queue.
    EXPECT_TRUE(amb.Fila().isEmpty());
}

} // namespace
