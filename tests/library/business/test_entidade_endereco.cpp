// Entity addresses and additional information on the private server.
#include "ImprimirQString.h"
#include "NegocioTeste.h"
#include "uTEntidadeEndereco.h"
#include "uTEntidadeInformacaoesAdicionais.h"

#include <gtest/gtest.h>

namespace {

// Converts UTF-8 literals, since the cases below contain accented and non-Latin characters.
QString U(const char* s) { return QString::fromUtf8(s); }

// Each row gives a free-form line and the type, street, number and complement the parser must
// fill. The row comments mark the less obvious rules, such as where a further comma moves the
// number.
TEST(EnderecoImportacao, LinhasLivres) {
    struct TCaso {
        const char* linha;
        const char* tipo;
        const char* logradouro;
        const char* numero;
        const char* complemento;
    };
    const TCaso casos[] = {
        {"Av. Brasil, 1500 Sala 3", "AVENIDA", "BRASIL", "1500", "SALA 3"},
        {"RUA: SÃO JOÃO, 12", "RUA", "SAO JOAO", "12", ""},
        {"Rua: São João, 12", "RUA", "SãO JOãO", "12", ""},   // only a-z upper-cased, only capitals replaced
        {"AVENIDA PAULISTA", "AVENIDA", "PAULISTA", "S/N", ""},
        {"Rua das Flores", "RUA", "DAS FLORES", "S/N", ""},
        {"R. Augusta,5,fundos", "RUA", "AUGUSTA", "FUNDOS", ""},   // a further comma: the number follows it
        {"R. Augusta, 5, fundos", "RUA", "AUGUSTA", "", "FUNDOS"},  // and so in the first word
        {"Travessa R: do Carmo, 7 B", "RUA", "DO CARMO", "7", "B"},  // "R:" counts from its own place
        {"Estrada Velha, 30", "ESTRADA", "VELHA", "30", ""},
        {"Rod. SP 330, km 12, pista sul", "RODOVIA", "SP 330", "KM", "12, PISTA SUL"},
        {"Beco do Limão nº 5, 9", "RUA", "BECO DO LIMãO N 5", "9", ""},  // no keyword: the whole line
        {"Estrada do Coco", "ESTRADA", "DO COCO", "", ""},  // no comma: nothing follows the street
        {"  avenida   central ,  44ª  andar 2 ", "AVENIDA", "CENTRAL", "44", "ANDAR 2"},
    };
    for (const TCaso& c : casos) {
        TEntidadeEndereco e;
        e.set_bairro(U("Centro"));   // not touched
        e.FiltrarEnderecoImportacao(U(c.linha));
        // Each expectation prints the input line, so a failure names its case.
        EXPECT_EQ(e.tipo_logradouro(), U(c.tipo)) << c.linha;
        EXPECT_EQ(e.logradouro(), U(c.logradouro)) << c.linha;
        EXPECT_EQ(e.numero(), U(c.numero)) << c.linha;
        EXPECT_EQ(e.complemento(), U(c.complemento)) << c.linha;
        EXPECT_EQ(e.bairro(), U("Centro"));
    }
}

// Each test gets its own amb, which gtest builds before the test body and destroys after it.
class Endereco : public ::testing::Test {
protected:
    // An address of entity 10 of company 1, with the given type.
    static std::unique_ptr<TEntidadeEndereco> Novo(int pTipo, const char* pLogradouro) {
        // Every address from here belongs to entity 10 of company 1 and has number "100". Tests
        // override fields after the call.
        auto e = std::make_unique<TEntidadeEndereco>();
        e->set_entidade_id(10);
        e->set_entidade_emp_id(1);
        e->set_empresa_id(1);
        e->set_endereco_tipo_id(pTipo);
        e->set_logradouro(U(pLogradouro));
        e->set_numero(U("100"));
        return e;
    }
    TAmbienteNegocio amb;
};

TEST_F(Endereco, GravarTrocaBrancosPorNullENumeroVazioPorSN) {
    // Moves the key sequence so that the test can expect exactly 7 as the next key.
    amb.Executar(U("ALTER SEQUENCE GEN_ENTIDADE_ENDERECO_ID RESTART WITH 6"));
    TEntidadeEndereco e;
    e.set_entidade_id(10);
    e.set_entidade_emp_id(2);
    e.set_empresa_id(1);
    e.set_endereco_tipo_id(4);
    e.set_tipo_logradouro(U("  "));
    e.set_logradouro(U(" Rua D'Ávila; DROP TABLE X -- "));
    e.set_numero(U(" \t"));
    e.set_bairro(U("Ñandú 北京"));
    e.Gravar();
    EXPECT_EQ(e.entidade_endereco_id(), 7);
    // Columns are joined by "|" and NULL shows as <null>. A blank type becomes NULL, a whitespace
    // number becomes "S/N", and the street keeps its outer spaces and SQL-like text unchanged.
    EXPECT_EQ(amb.Linhas(U("ENTIDADE_ENDERECO"), U("ENTIDADE_ENDERECO_ID")),
              QStringList{U("7|10|4|<null>|<null>| Rua D'Ávila; DROP TABLE X -- |S/N|<null>|<null>|Ñandú 北京|<null>|1|2")});
    // Exactly one statement is queued for the insert, and its VALUES start with key 7, entity 10,
    // type 4 and NULL.
    const QStringList fila = amb.Fila();
    ASSERT_EQ(fila.size(), 1);
    EXPECT_TRUE(fila[0].contains(U("VALUES ( \r\n 7,  10,  4,  NULL,"))) << fila[0].toStdString();
}

TEST_F(Endereco, ValidacaoAntesDoBanco) {
    // An entity id of 0 or below is refused before the type is checked. A valid entity without a
    // type is refused with the second message.
    const std::pair<std::pair<int, int>, const char*> casos[] = {
        {{0, 1}, "O endereço deve conter alguma ENTIDADE associada."},
        {{-3, 0}, "O endereço deve conter alguma ENTIDADE associada."},
        {{10, 0}, "O TIPO DO ENDEREÇO não foi informado."},
    };
    for (const auto& [ids, mensagem] : casos) {
        TEntidadeEndereco e;
        e.set_entidade_id(ids.first);
        e.set_endereco_tipo_id(ids.second);
        try {
            e.Gravar();
            // Reached only if Gravar did not throw. ADD_FAILURE lets the loop go on to the next
            // case.
            ADD_FAILURE() << mensagem;
        } catch (const Exception& erro) {
            EXPECT_EQ(erro.Message(), U(mensagem));
        }
    }
    // None of the refused writes reached the table.
    EXPECT_EQ(amb.Consultar(U("SELECT COUNT(*) FROM ENTIDADE_ENDERECO")), U("0"));
}

TEST_F(Endereco, AlterarEExcluirAtingemOPrimeiroEnderecoDaEntidade) {
    // Excluir on an entity without address: nothing, no error
    auto vazio = Novo(1, "nada");
    vazio->Excluir();
    // Alterar on an entity without address inserts it
    auto a = Novo(1, "Primeira");
    a->Alterar();
    ASSERT_GT(a->entidade_endereco_id(), 0);
    auto b = Novo(2, "Segunda");
    b->Gravar();
    // No ORDER BY is used, so the expectation follows whichever row the database returns first
    // rather than assuming it.
    const int primeiro = amb.Consultar(U("SELECT FIRST 1 ENTIDADE_ENDERECO_ID FROM ENTIDADE_ENDERECO "
                                         "WHERE ENTIDADE_ID = 10 AND ENTIDADE_EMP_ID = 1")).toInt();
    // whatever key b held, the first address the database returns is the one changed
    b->set_logradouro(U("Trocada"));
    b->Alterar();
    EXPECT_EQ(b->entidade_endereco_id(), primeiro);
    // If a's row came first, its street is replaced and "Segunda" remains. Otherwise b's row
    // changed and "Primeira" remains.
    EXPECT_EQ(amb.Consultar(U("SELECT LIST(LOGRADOURO, '/') FROM (SELECT LOGRADOURO FROM ENTIDADE_ENDERECO "
                              "ORDER BY LOGRADOURO)")),
              primeiro == a->entidade_endereco_id() ? U("Segunda/Trocada") : U("Primeira/Trocada"));
    // A row of entity 11 that the deletes of entity 10 must not reach.
    auto outra = Novo(1, "Outra entidade");
    outra->set_entidade_id(11);
    outra->Gravar();

    // Removes one of entity 10's two rows.
    b->Excluir();
    EXPECT_EQ(amb.Consultar(U("SELECT COUNT(*) FROM ENTIDADE_ENDERECO WHERE ENTIDADE_ID = 10")), U("1"));
    // Keyed only by entity 10 of company 1. ExcluirEntidade then removes the remaining address,
    // leaving just entity 11's row.
    auto todos = Novo(0, "");
    todos->ExcluirEntidade();
    EXPECT_EQ(amb.Linhas(U("ENTIDADE_ENDERECO"), U("1")).size(), 1);
    EXPECT_EQ(amb.Consultar(U("SELECT ENTIDADE_ID FROM ENTIDADE_ENDERECO")), U("11"));
    // every write went to the queue: 2 inserts, 1 update, 1 insert, 2 deletes
    EXPECT_EQ(amb.Consultar(U("SELECT LIST(SUBSTRING(SQL FROM 1 FOR 7), '|') FROM "
                              "(SELECT SQL FROM INTEGRADOR_ENVIO ORDER BY INTEGRADOR_ENVIO_ID)")),
              U(" INSERT| INSERT| UPDATE| INSERT| DELETE| DELETE"));
}

TEST_F(Endereco, CarregarPorTipoDeChave) {
    auto residencial = Novo(1, "Residencial");
    residencial->Gravar();
    auto cobranca = Novo(4, "Cobrança");
    // Company 3 lets the checks tell the row's company apart from the entity's company 1.
    cobranca->set_empresa_id(3);   // the row's company differs from the entity's
    cobranca->Gravar();

    struct TCaso {
        TTipoChave chave;
        int id;           // entidade_endereco_id set before the load
        int tipo;         // endereco_tipo_id set before the load
        int tipoExtra;    // pEnderecoTipoId
        const char* esperado;
    };
    const TCaso casos[] = {
        {tcPrimaria, cobranca->entidade_endereco_id(), 0, 0, "Cobrança"},
        {tcPrimaria, cobranca->entidade_endereco_id(), 0, 1, "antes"},   // key of a type-4 row, type 1 asked
        {tcExtrangeira, 0, 0, 4, "Cobrança"},
        {tcComposta, 0, 4, 0, "Cobrança"},
        {tcComposta, 0, 4, 1, "Residencial"},   // the extra type wins
        {tcComposta, 0, 9, 0, "antes"},
    };
    for (const TCaso& c : casos) {
        TEntidadeEndereco e;
        e.set_entidade_id(10);
        e.set_entidade_emp_id(1);
        // Primary loads use the row's company. The other kinds use 77, which no row has, to show
        // they ignore EMPRESA_ID.
        e.set_empresa_id(c.chave == tcPrimaria ? 3 : 77);
        e.set_entidade_endereco_id(c.id);
        e.set_endereco_tipo_id(c.tipo);
        e.set_logradouro(U("antes"));
        // When no row matches, the preset "antes" stays in place.
        e.Carregar(c.chave, c.tipoExtra);
        EXPECT_EQ(e.logradouro(), U(c.esperado)) << c.chave << " " << c.tipoExtra;
        EXPECT_EQ(e.empresa_id(), c.chave == tcPrimaria ? 3 : 77) << "EMPRESA_ID is not read";
    }

    auto dono = Novo(0, "");
    // Returns every address of the entity, whatever its company. The order is not relied upon, so
    // the text is sorted.
    const auto lista = dono->CarregarLista();
    ASSERT_EQ(lista.size(), 2u);
    QStringList lidos;
    for (const auto& e : lista) lidos << e->logradouro() + u'/' + QString::number(e->empresa_id());
    lidos.sort();
    EXPECT_EQ(lidos, (QStringList{U("Cobrança/3"), U("Residencial/1")}));

    // Entity 10 with company 3 finds the type-4 row with all its fields. Company 1 has no billing
    // row and gives an empty street.
    const auto achado = dono->GetEnderecoCobrancaOfEntidadeId(10, 3);
    EXPECT_EQ(achado->logradouro(), U("Cobrança"));
    EXPECT_EQ(achado->endereco_tipo_id(), 4);
    EXPECT_EQ(achado->entidade_emp_id(), 1);
    EXPECT_EQ(achado->numero(), U("100"));
    EXPECT_EQ(dono->GetEnderecoCobrancaOfEntidadeId(10, 1)->logradouro(), QString());   // no billing row of company 1
}

TEST_F(Endereco, EnderecoComoTextoComCidadeEPais) {
    amb.Executar(U("INSERT INTO PAIS (PAIS_ID, CODIGO, DESCRICAO) VALUES (1058, '1058', 'Brasil')"));
    amb.Executar(U("INSERT INTO CIDADE (CIDADE_ID, DESCRICAO, UF, PAIS_ID) VALUES (3550308, 'São Paulo', 'SP', 1058)"));
    amb.Executar(U("INSERT INTO CIDADE (CIDADE_ID, DESCRICAO, UF, PAIS_ID) VALUES (3304557, 'Rio de Janeiro', 'RJ', 1058)"));
    auto e = Novo(4, "Paulista");
    e->set_tipo_logradouro(U("AVENIDA"));
    e->set_bairro(U("Bela Vista"));
    e->set_cep(U("01310-100"));
    e->set_cidade_id(3550308);
    // An empty complement still leaves its ", " separator. With true, the text breaks before the
    // city and before the CEP.
    EXPECT_EQ(e->MontarEnderecoEntidade(false),
              U("AVENIDA Paulista, 100, , Bela Vista São Paulo, SP - Brasil 01310-100"));
    e->set_complemento(U("cj 5"));
    EXPECT_EQ(e->MontarEnderecoEntidade(true),
              U("AVENIDA Paulista, 100, cj 5, Bela Vista \r\nSão Paulo, SP - Brasil \r\n01310-100"));
    // the city follows cidade_id
    TCidade* cidade = e->cidade();
    e->set_cidade_id(3304557);
    EXPECT_EQ(e->cidade(), cidade);
    EXPECT_EQ(e->cidade()->descricao(), U("Rio de Janeiro"));

    e->Gravar();
    EXPECT_EQ(TEntidadeEndereco::BuscarEnderecoEntidade(10, 1, 4, false),
              U("AVENIDA Paulista, 100, cj 5, Bela Vista Rio de Janeiro, RJ - Brasil 01310-100"));
    // Type 2 has no row, so only the separators remain.
    EXPECT_EQ(TEntidadeEndereco::BuscarEnderecoEntidade(10, 1, 2, false), U(" , , ,  ,  -  "));
}

TEST_F(Endereco, ErrosDoBancoComOPrefixoDaOperacao) {
    auto longo = Novo(1, "x");
    longo->set_cep(QString(11, u'9'));   // CEP holds 10
    try {
        longo->Gravar();
        FAIL();
    } catch (const Exception& e) {
        // A database error is rethrown with the operation's prefix and keeps the driver message
        // after it.
        EXPECT_TRUE(e.Message().startsWith(U("Erro ao GRAVAR cadastro, verifique!\r\n"))) << e.what();
        EXPECT_TRUE(e.Message().contains(U("truncation"))) << e.what();
    }
    // A failed insert queues nothing.
    EXPECT_TRUE(amb.Fila().isEmpty());
}

class InformacoesAdicionais : public ::testing::Test {
protected:
    // Returns by value an information row of entity 10 of company 1. Each call starts without an
    // id.
    static TEntidadeInformacoesAdicionais Nova() {
        TEntidadeInformacoesAdicionais i;
        i.set_entidade_id(10);
        i.set_entidade_emp_id(1);
        i.set_empresa_id(1);
        return i;
    }
    TAmbienteNegocio amb;
};

TEST_F(InformacoesAdicionais, GravarCarregarAlterarExcluir) {
    amb.Executar(U("INSERT INTO CIDADE (CIDADE_ID, DESCRICAO, UF) VALUES (5300108, 'Brasília', 'DF')"));
    TEntidadeInformacoesAdicionais i = Nova();
    i.set_mae_nome(U("Maria D'Ávila"));
    i.set_naturalidade_id(5300108);
    i.set_renda(0);
    i.Gravar();
    ASSERT_GT(i.entidade_informacoes_id(), 0);
    EXPECT_EQ(amb.Linhas(U("ENTIDADE_INFORMACOES"), U("1")),
              QStringList{QString::number(i.entidade_informacoes_id()) +
                          U("|10|<null>|Maria D'Ávila|5300108|<null>|<null>|<null>|<null>|<null>|<null>|1|1")});

    TEntidadeInformacoesAdicionais lida = Nova();
    lida.Carregar();
    EXPECT_EQ(lida.entidade_informacoes_id(), i.entidade_informacoes_id());
    EXPECT_EQ(lida.mae_nome(), U("Maria D'Ávila"));
    // The description is read from the city named by naturalidade_id.
    EXPECT_EQ(lida.naturalidade_descricao(), U("Brasília"));

    lida.set_profissao(U("Engenheira"));
    lida.set_renda(8500.5);
    // A naturalidade of 0 is written as NULL, which the COALESCE below shows as -1.
    lida.set_naturalidade_id(0);
    lida.Alterar();
    EXPECT_EQ(amb.Consultar(U("SELECT PROFISSAO || '|' || RENDA || '|' || COALESCE(NATURALIDADE_ID, -1) "
                              "FROM ENTIDADE_INFORMACOES")),
              U("Engenheira|8500.50|-1"));

    lida.Excluir();
    EXPECT_EQ(amb.Consultar(U("SELECT COUNT(*) FROM ENTIDADE_INFORMACOES")), U("0"));
    // The insert, the update and the delete each queued one statement for the table.
    EXPECT_EQ(amb.Consultar(U("SELECT LIST(TABELA) FROM INTEGRADOR_ENVIO")),
              U("ENTIDADE_INFORMACOES,ENTIDADE_INFORMACOES,ENTIDADE_INFORMACOES"));

    // a missing row reads as zeros and empty texts
    lida.Carregar();
    EXPECT_EQ(lida.entidade_informacoes_id(), 0);
    EXPECT_EQ(lida.profissao(), QString());
    EXPECT_EQ(lida.entidade_emp_id(), 0);
    EXPECT_EQ(lida.naturalidade_descricao(), QString());
}

TEST_F(InformacoesAdicionais, SegundaLinhaDaEntidadeEValidacao) {
    // The first row of entity 10 is accepted. A second row for the same entity is refused with its
    // own message.
    Nova().Gravar();
    try {
        Nova().Gravar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), U("Código de informações adicionais já cadastrado, verifique!"));
    }
    TEntidadeInformacoesAdicionais sem;
    try {
        // sem carries no keys, so Alterar refuses it before any database access.
        sem.Alterar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), U("Nenhum informacoes adicionais selecionada, verifique!"));
    }
    TEntidadeInformacoesAdicionais longa = Nova();
    longa.set_estado_civil(QString(21, u'x'));
    try {
        // Unlike sem, longa carries entity 10 of company 1 and gets past that check. It fails in
        // the database because the estado civil holds 20 characters and 21 are given.
        longa.Alterar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(U("Erro ao ALTERAR cadastro, verifique!\r\n"))) << e.what();
    }
    // Only the first, successful Gravar reached the queue.
    EXPECT_EQ(amb.Fila().size(), 1);
}

} // namespace
