// Storage centres and stock operations on the private server.
#include "ImprimirQString.h"
#include "NegocioTeste.h"
#include "uTOperacaoEstoque.h"
#include "uTParametro.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Converts UTF-8 literals so that accented Portuguese texts and messages compare exactly with the
// QStrings the business classes return.
QString U(const char* s) { return QString::fromUtf8(s); }

TEST(CentroArmazenagem, ProximoCodigo) {
    // Each case gives the stored parameter value, the code the centre takes, and the value written
    // back. The next number keeps the stored width with leading zeros, so "0007" becomes "0008",
    // while "0999" grows to "1000". An empty stored value starts at "1".
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"0007", "0007", "0008"}, {"9", "9", "10"},   {"", "1", "2"},          {"0999", "0999", "1000"},
        {"99", "99", "100"},      {"09", "09", "10"}, {"2147483646", "2147483646", "2147483647"},
    };
    for (const auto& [guardado, atual, proximo] : casos) {
        const auto c = TCentroArmazenagem::ProximoCodigo(U(guardado));
        EXPECT_EQ(c.atual, U(atual)) << guardado;
        EXPECT_EQ(c.proximo, U(proximo)) << guardado;
    }
    // Text that is not a plain integer is rejected with EConvertError instead of producing a code.
    // So is the largest 32-bit value, whose successor would overflow.
    for (const char* ruim : {"A1", "1.5", "2147483647", "1 2"})
        EXPECT_THROW(TCentroArmazenagem::ProximoCodigo(U(ruim)), EConvertError) << ruim;
}

TEST(CentroArmazenagem, CodigoAutomaticoDoParametro195) {
    TAmbienteNegocio amb;
    // Restarting at 4 makes the first insert get id 5, which fixes the ids checked in the rows
    // below.
    amb.Executar(U("ALTER SEQUENCE GEN_CENTRO_ARMAZENAGEM_ID RESTART WITH 4"));
    // Reads company parameter 195 for company 3, which holds the code the next centre without a
    // code will take.
    auto parametro = [] { return TParametro::RetornaValorParametroEmpresa(195, 3); };

    TCentroArmazenagem semParametro;
    semParametro.set_empresa_id(3);
    semParametro.Gravar();
    EXPECT_EQ(semParametro.centro_armazenagem_id(), 5);
    EXPECT_EQ(semParametro.codigo(), U("1"));
    EXPECT_EQ(parametro(), U("2"));

    TParametro::AlterarValorParametroEmpresa(195, 3, U("0007"));
    TCentroArmazenagem zeros;
    zeros.set_empresa_id(3);
    // A code made only of spaces counts as blank. The stored "0007" is used and the parameter
    // moves on to "0008".
    zeros.set_codigo(U("   "));
    zeros.set_descricao(U("Depósito 'Norte'"));
    zeros.set_custo_medio_unico(true);
    zeros.Gravar();
    EXPECT_EQ(parametro(), U("0008"));

    TCentroArmazenagem proprio;
    proprio.set_empresa_id(3);
    // A code that is not blank is stored as typed, spaces included, as the " 12 " row shows, and
    // the parameter is left alone.
    proprio.set_codigo(U(" 12 "));
    proprio.Gravar();
    EXPECT_EQ(parametro(), U("0008"));

    // Linhas joins each row's columns with "|", shows NULL as "<null>", and orders the rows by the
    // named column.
    EXPECT_EQ(amb.Linhas(U("CENTRO_ARMAZENAGEM"), U("CENTRO_ARMAZENAGEM_ID")),
              (QStringList{U("5|3|1|<null>|False"), U("6|3|0007|Depósito 'Norte'|True"), U("7|3| 12 |<null>|False")}));
    // Each of the three inserts leaves one entry in the queue returned by Fila. The second entry
    // carries that row's literal values, with the boolean written as True.
    const QStringList fila = amb.Fila();
    ASSERT_EQ(fila.size(), 3);
    EXPECT_TRUE(fila[1].contains(U(" 6,  3,  '0007',"))) << fila[1].toStdString();
    EXPECT_TRUE(fila[1].contains(U("True"))) << fila[1].toStdString();

    // an update with a blank code also takes the next one
    proprio.set_codigo(QString());
    proprio.Alterar();
    // Row 7's " 12 " is replaced by "0008", taken from the parameter as it stood after the second
    // insert.
    EXPECT_EQ(amb.Consultar(U("SELECT CODIGO FROM CENTRO_ARMAZENAGEM WHERE CENTRO_ARMAZENAGEM_ID = 7")), U("0008"));
    EXPECT_EQ(parametro(), U("0009"));

    // a stored code that is not a number fails the write inside its prefix
    TParametro::AlterarValorParametroEmpresa(195, 3, U("A1"));
    TCentroArmazenagem ruim;
    ruim.set_empresa_id(3);
    // The conversion error reaches the caller wrapped in the "Erro ao gravar!" prefix and a CRLF.
    // The count check after it shows that no row was inserted.
    try {
        ruim.Gravar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), U("Erro ao gravar!\r\n'A1' is not a valid integer value"));
    }
    EXPECT_EQ(amb.Consultar(U("SELECT COUNT(*) FROM CENTRO_ARMAZENAGEM")), U("3"));
}

TEST(CentroArmazenagem, CarregarEExcluir) {
    TAmbienteNegocio amb;
    // Two rows share id 2 but belong to different companies, so Carregar must match both key
    // columns to pick the "Loja" row.
    amb.Executar(U("INSERT INTO CENTRO_ARMAZENAGEM VALUES (2, 1, '01', 'Loja', TRUE)"));
    amb.Executar(U("INSERT INTO CENTRO_ARMAZENAGEM VALUES (2, 5, '02', 'Outra empresa', FALSE)"));
    TCentroArmazenagem c;
    c.set_centro_armazenagem_id(2);
    c.set_empresa_id(1);
    c.Carregar();
    EXPECT_EQ(c.codigo(), U("01"));
    EXPECT_EQ(c.descricao(), U("Loja"));
    EXPECT_TRUE(c.custo_medio_unico());

    // a missing centre empties only the description
    c.set_centro_armazenagem_id(3);
    c.Carregar();
    EXPECT_EQ(c.centro_armazenagem_id(), 3);
    // Code and the cost flag keep the values from the earlier load. Only the empty description
    // tells a caller that the centre was not found.
    EXPECT_EQ(c.codigo(), U("01"));
    EXPECT_EQ(c.descricao(), QString());
    EXPECT_TRUE(c.custo_medio_unico());

    c.set_centro_armazenagem_id(2);
    // Excluir removes only the company 1 row of the pair and queues one integrator entry naming
    // the table.
    c.Excluir();
    EXPECT_EQ(amb.Linhas(U("CENTRO_ARMAZENAGEM"), U("EMPRESA_ID")), QStringList{U("2|5|02|Outra empresa|False")});
    EXPECT_EQ(amb.Consultar(U("SELECT TABELA FROM INTEGRADOR_ENVIO")), U("CENTRO_ARMAZENAGEM"));
}

// Fixture giving each test a fresh business environment. Preencher sets the five fields the stock
// operation validates, so a test can blank any one of them to reach its message.
class OperacaoEstoque : public ::testing::Test {
protected:
    static void Preencher(TOperacaoEstoque& o, const char* pDescricao) {
        o.set_descricao(U(pDescricao));
        o.set_status(U("ATIVO"));
        o.set_movimentar_financeiro(U("V"));
        o.set_movimentar_estoque(U("V"));
        o.set_direcao_estoque_empresa(U("SAIDA"));
    }
    TAmbienteNegocio amb;
};

TEST_F(OperacaoEstoque, ValidacaoAntesDeQualquerConsulta) {
    dmConexao = nullptr;   // a query would fail with another message
    // Each case spoils one required field and names the expected message. Whitespace alone counts
    // as missing. The last case blanks two fields to show that only the first check in order
    // reports.
    const std::pair<std::function<void(TOperacaoEstoque&)>, const char*> casos[] = {
        {[](TOperacaoEstoque& o) { o.set_descricao(U("  ")); }, "Nenhuma DESCRIÇÃO informada, verifique!"},
        {[](TOperacaoEstoque& o) { o.set_status(QString()); }, "Nenhum STATUS informado, verifique!"},
        {[](TOperacaoEstoque& o) { o.set_movimentar_financeiro(U("\t")); },
         "Nenhuma MOVIMENTAÇÃO FINANCEIRA informada, verifique!"},
        {[](TOperacaoEstoque& o) { o.set_movimentar_estoque(QString()); },
         "Nenhuma MOVIMENTAÇÃO DE ESTOQUE informada, verifique!"},
        {[](TOperacaoEstoque& o) { o.set_direcao_estoque_empresa(U(" ")); },
         "Nenhuma DIREÇÃO DE ESTOQUE selecionada, verifique!"},
        {[](TOperacaoEstoque& o) { o.set_descricao(QString()), o.set_status(QString()); },
         "Nenhuma DESCRIÇÃO informada, verifique!"},   // the first in order
    };
    for (const auto& [estragar, mensagem] : casos) {
        // Gravar and Alterar run the same validation and give the same messages.
        for (bool alterar : {false, true}) {
            TOperacaoEstoque o;
            Preencher(o, "Venda");
            o.set_operacao_estoque_id(1);
            estragar(o);
            try {
                alterar ? o.Alterar() : o.Gravar();
                ADD_FAILURE() << mensagem;
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), U(mensagem));
            }
        }
    }
    TOperacaoEstoque semId;
    Preencher(semId, "Venda");
    // Alterar also needs a positive id. Both 0 and -4 give the selection message, still before any
    // query, since the connection module is null.
    for (int id : {0, -4}) {
        semId.set_operacao_estoque_id(id);
        try {
            semId.Alterar();
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), U("Nenhuma OPERAÇÃO DE ESTOQUE selecionada, verifique!"));
        }
    }
    // With the connection restored, Gravar accepts the id of 0 and replaces it with one from the
    // sequence, showing a single success dialog.
    dmConexao = amb.Dm.get();
    semId.set_operacao_estoque_id(0);
    semId.Gravar();   // an insert with id 0 is not refused
    EXPECT_GT(semId.operacao_estoque_id(), 0);
    EXPECT_TRUE(amb.Exibidor.Dialogos.size() == 1);
}

TEST_F(OperacaoEstoque, EscritasCaixasEFila) {
    amb.Executar(U("INSERT INTO CENTRO_ARMAZENAGEM VALUES (2, 1, '01', 'Loja', TRUE)"));
    // The restarted sequence yields 31 on the first insert, just as the centre test's restart at 4
    // yields 5.
    amb.Executar(U("ALTER SEQUENCE GEN_OPERACAO_ESTOQUE_ID RESTART WITH 30"));
    TOperacaoEstoque o;
    Preencher(o, "Venda");
    o.set_operacao_origem(QString());   // as is: empty text, not NULL
    o.set_centro_armazenagem_id(0);
    o.set_centro_armazenagem_emp_id(1);   // NULL with its id
    o.Gravar();
    EXPECT_EQ(o.operacao_estoque_id(), 31);
    // The empty origin shows as nothing between pipes, not "<null>". Both centre columns are
    // "<null>" because a zero centre id nulls the pair.
    EXPECT_EQ(amb.Linhas(U("OPERACAO_ESTOQUE"), U("1")), QStringList{U("31|Venda|||ATIVO|V|V|SAIDA||<null>|<null>")});

    TOperacaoEstoque automatica;
    Preencher(automatica, "Transferência");
    // An operation flagged as automatic is still written, changed and deleted like any other.
    automatica.set_cadastro_automatico(U("V"));
    automatica.set_centro_armazenagem_id(2);
    automatica.set_centro_armazenagem_emp_id(1);
    automatica.Gravar();
    automatica.set_status(U("INATIVO"));
    automatica.Alterar();
    // centro_armazenagem() gives the centre found by id and company, here the "Loja" row inserted
    // above.
    EXPECT_EQ(automatica.centro_armazenagem()->descricao(), U("Loja"));

    o.set_valor_origem(U("CUSTO"));
    o.Alterar();
    EXPECT_EQ(amb.Consultar(U("SELECT VALOR_ORIGEM FROM OPERACAO_ESTOQUE WHERE OPERACAO_ESTOQUE_ID = 31")), U("CUSTO"));
    automatica.Excluir();   // the deletion is confirmed even for the program's operations
    // The pinned update message is written without accents, unlike the insert and delete messages,
    // so any change to that text breaks this check.
    EXPECT_EQ(amb.Exibidor.Mensagens(),
              (QStringList{U("Operação de estoque GRAVADA com sucesso!"), U("Operacao de estoque ALTERADA com sucesso!"),
                           U("Operação de estoque EXCLUÍDA com sucesso!")}));
    EXPECT_EQ(amb.Exibidor.Dialogos[0].AType, TMsgDlgType::mtInformation);
    // The integrator gets one entry per write: two inserts, two updates and one deletion.
    EXPECT_EQ(amb.Consultar(U("SELECT LIST(TABELA) FROM INTEGRADOR_ENVIO")),
              U("OPERACAO_ESTOQUE,OPERACAO_ESTOQUE,OPERACAO_ESTOQUE,OPERACAO_ESTOQUE,OPERACAO_ESTOQUE"));
    // The second queue entry is the automatic operation's insert, carrying id 32.
    EXPECT_TRUE(amb.Fila()[1].contains(U(" 32,  'Transferência',"))) << amb.Fila()[1].toStdString();

    TOperacaoEstoque lida;
    lida.set_operacao_estoque_id(31);
    lida.Carregar();
    EXPECT_EQ(lida.descricao(), U("Venda"));
    EXPECT_EQ(lida.valor_origem(), U("CUSTO"));
    EXPECT_EQ(lida.direcao_estoque_empresa(), U("SAIDA"));
    lida.set_operacao_estoque_id(32);   // deleted: everything reads empty, the key stays
    lida.Carregar();
    EXPECT_EQ(lida.operacao_estoque_id(), 32);
    EXPECT_EQ(lida.descricao(), QString());
    EXPECT_EQ(lida.centro_armazenagem_id(), 0);

    TOperacaoEstoque vista;
    vista.set_operacao_estoque_id(31);
    vista.set_valor_origem(U("fica"));
    // CarregarDaView fills description, direction and stock flag from the view. It leaves
    // valor_origem as the caller set it, so "fica" survives the load.
    vista.CarregarDaView();
    EXPECT_EQ(vista.descricao(), U("Venda"));
    EXPECT_EQ(vista.direcao_estoque_empresa(), U("SAIDA"));
    EXPECT_EQ(vista.movimentar_estoque(), U("V"));
    EXPECT_EQ(vista.valor_origem(), U("fica"));
}

TEST_F(OperacaoEstoque, ErrosTraduzidos) {
    TOperacaoEstoque a;
    Preencher(a, "Venda");
    a.Gravar();
    TOperacaoEstoque b;
    Preencher(b, "Compra");
    b.Gravar();
    // A PEDIDO row referencing operation a sets up the case where deletion is refused because of a
    // foreign key.
    amb.Executar(U("INSERT INTO PEDIDO (PEDIDO_ID, EMPRESA_ID, OPERACAO_ESTOQUE_ID) VALUES (1, 1, ") +
                 QString::number(a.operacao_estoque_id()) + u')');
    // Clearing the dialogs here lets the final check show that none of the failing writes
    // displayed a success box.
    amb.Exibidor.Dialogos.clear();

    TOperacaoEstoque repetida;
    Preencher(repetida, "Venda");
    // Giving b the same description as a hits the uniqueness check on update. The insert and
    // update messages differ only in "cadastrada" versus "cadastrado".
    b.set_descricao(U("Venda"));
    TOperacaoEstoque longa;
    Preencher(longa, "x");
    // An 11-character status does not fit the column, so the server reports a truncation on both
    // insert and update.
    longa.set_status(QString(11, u'A'));
    longa.set_operacao_estoque_id(a.operacao_estoque_id());
    const std::pair<std::function<void()>, const char*> casos[] = {
        {[&] { repetida.Gravar(); }, "Código de OPERAÇÃO DE ESTOQUE já cadastrada, verifique!"},
        {[&] { b.Alterar(); }, "Código de OPERAÇÃO DE ESTOQUE já cadastrado, verifique!"},
        {[&] { a.Excluir(); }, "EXCLUSÃO abortada, OPERAÇÃO DE ESTOQUE com vínculo ativo, verifique!"},
        {[&] { longa.Gravar(); }, "Erro ao GRAVAR cadastro, verifique!\r\n"},
        {[&] { longa.Alterar(); }, "Erro ao ALTERAR cadastro, verifique!\r\n"},
    };
    for (const auto& [operacao, mensagem] : casos) {
        try {
            operacao();
            ADD_FAILURE() << mensagem;
        } catch (const Exception& e) {
            // Messages ending in CRLF are only prefixes. The server's own text, which mentions
            // truncation, follows them.
            if (U(mensagem).endsWith(U("\r\n"))) {
                EXPECT_TRUE(e.Message().startsWith(U(mensagem))) << e.what();
                EXPECT_TRUE(e.Message().contains(U("truncation"))) << e.what();
            } else {
                EXPECT_EQ(e.Message(), U(mensagem));
            }
        }
    }
    EXPECT_TRUE(amb.Exibidor.Dialogos.empty()) << "no success box for a failed write";
    // Only a and b remain, and only their two inserts reached the queue.
    EXPECT_EQ(amb.Consultar(U("SELECT COUNT(*) FROM OPERACAO_ESTOQUE")), U("2"));
    EXPECT_EQ(amb.Fila().size(), 2);

    // Without the view, CarregarDaView fails with the consult prefix followed by the server's
    // error.
    amb.Executar(U("DROP VIEW VW_OPERACAO_ESTOQUE"));
    try {
        a.CarregarDaView();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(U("Erro ao CONSULTAR cadastro, verifique!\r\n"))) << e.what();
    }
}

} // namespace
