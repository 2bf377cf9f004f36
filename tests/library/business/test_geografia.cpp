// Countries, cities and service-invoice providers on the private server.
#include "NegocioTeste.h"
#include "uTCidade.h"
#include "uTConfiguracaoSistema.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(Cidade, GravarComVaziosGravaNullEAFilaLevaAChave) {
    TAmbienteNegocio amb;
    // Restarting at 41 makes the insert receive 42.
    amb.Executar(QStringLiteral("ALTER SEQUENCE GEN_CIDADE_ID RESTART WITH 41"));
    TCidade c;
    c.set_descricao(QStringLiteral("São João d'Aliança"));
    c.set_cidade_cod(5220009);
    c.set_icms_interno_uf(17.5);
    c.Gravar();
    EXPECT_EQ(c.cidade_id(), 42);
    // Fields left unset are stored as NULL, not as empty strings or zeros.
    EXPECT_EQ(amb.Linhas(QStringLiteral("CIDADE"), QStringLiteral("CIDADE_ID")),
              QStringList{QStringLiteral("42|São João d'Aliança|<null>|<null>|<null>|5220009|17.5|<null>|<null>|<null>|<null>")});
    const QStringList fila = amb.Fila();
    ASSERT_EQ(fila.size(), 1);
    // the key travels in place of the NULL it was inserted with; the apostrophe is doubled
    EXPECT_TRUE(fila[0].contains(QStringLiteral(" 42,  'São João d''Aliança',  NULL,  NULL,"))) << fila[0].toStdString();
    // The queued statement is a plain INSERT with literal values and no RETURNING clause.
    EXPECT_FALSE(fila[0].contains(QLatin1String("RETURNING")));

    // load into a fresh object, change, update, delete
    TCidade lida;
    lida.set_cidade_id(42);
    lida.Carregar();
    EXPECT_EQ(lida.descricao(), QStringLiteral("São João d'Aliança"));
    EXPECT_EQ(lida.uf(), QString());
    EXPECT_EQ(lida.cidade_cod(), 5220009);
    EXPECT_DOUBLE_EQ(lida.icms_interno_uf(), 17.5);
    lida.set_uf(QStringLiteral("GO"));
    // An ICMS rate of zero is stored as NULL, which is why COALESCE yields -1.0000.
    lida.set_icms_interno_uf(0);
    lida.Alterar();
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT UF || '/' || COALESCE(ICMS_INTERNO_UF, -1) FROM CIDADE")),
              QStringLiteral("GO/-1.0000"));
    // The lookup compares the description exactly, case included. The upper-case name finds
    // nothing and returns 0.
    EXPECT_EQ(TCidade::buscarCodigoDescricaoUf(QStringLiteral("São João d'Aliança"), QStringLiteral("GO")), 42);
    EXPECT_EQ(TCidade::buscarCodigoDescricaoUf(QStringLiteral("SÃO JOÃO D'ALIANÇA"), QStringLiteral("GO")), 0);
    EXPECT_EQ(TCidade::buscarCodigoIbge(42), 5220009);
    lida.Excluir();
    // Once the row is deleted, the code lookup returns 0 for the missing id.
    EXPECT_EQ(TCidade::buscarCodigoIbge(42), 0);
    // The insert, the update and the deletion each queue one entry.
    EXPECT_EQ(amb.Fila().size(), 3);
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT LIST(TABELA) FROM INTEGRADOR_ENVIO")), QStringLiteral("CIDADE,CIDADE,CIDADE"));
}

TEST(Cidade, CarregarDeIdInexistenteMantemOsCampos) {
    TAmbienteNegocio amb;
    TCidade c;
    c.set_cidade_id(999);
    c.set_descricao(QStringLiteral("antes"));
    c.set_pais_id(3);
    // Unlike the stock operation, which empties its fields, a missing city leaves every field as
    // it was, including the key.
    c.Carregar();
    EXPECT_EQ(c.cidade_id(), 999);
    EXPECT_EQ(c.descricao(), QStringLiteral("antes"));
    EXPECT_EQ(c.pais_id(), 3);
}

TEST(Cidade, ObjetosRelacionadosCarregadosUmaVez) {
    TAmbienteNegocio amb;
    amb.Executar(QStringLiteral("INSERT INTO PAIS (PAIS_ID, CODIGO, DESCRICAO) VALUES (1058, '1058', 'Brasil')"));
    amb.Executar(QStringLiteral("INSERT INTO PAIS (PAIS_ID, CODIGO, DESCRICAO) VALUES (249, '249', 'Estados Unidos')"));
    amb.Executar(QStringLiteral("INSERT INTO NFS_PROVEDOR (NFS_PROVEDOR_ID, DESCRICAO, ARQUIVO_INI) VALUES (5, 'Ginfes', 'ginfes.ini')"));
    TCidade c;
    c.set_pais_id(1058);
    c.set_nfs_provedor_id(5);
    // pais() and nfs_provedor() load the related rows from the ids set before their first call.
    TPais* pais = c.pais();
    EXPECT_EQ(pais->descricao(), QStringLiteral("Brasil"));
    EXPECT_EQ(c.nfs_provedor()->arquivo_ini(), QStringLiteral("ginfes.ini"));
    // Changing the id after the first access does not reload. The same object is returned, still
    // reading "Brasil".
    c.set_pais_id(249);
    EXPECT_EQ(c.pais(), pais);
    EXPECT_EQ(c.pais()->descricao(), QStringLiteral("Brasil"));
}

TEST(Cidade, BuscasComConexaoQueFalha) {
    TAmbienteNegocio amb;
    // the module's connections point to a database that does not exist
    TConfiguracaoSistema& cfg = ConfiguracaoSistema();
    // Pointing the configuration at a file that does not exist and creating a fresh connection
    // module makes every query below fail.
    cfg.set_sistema_bd_endereco(amb.Banco.Arquivo() + QStringLiteral(".inexistente"));
    TdmConexao quebrado;
    dmConexao = &quebrado;
    // Each case pairs an operation with the prefix its error must carry. buscarCodigoIbge uses the
    // "NSU" prefix.
    const std::pair<std::function<int()>, QString> casos[] = {
        {[] { return TCidade::buscarCodigoIbge(1); }, QStringLiteral("Erro ao carregar NSU!\r\n")},
        {[] { return TCidade::buscarCodigoDescricaoUf(QStringLiteral("A"), QStringLiteral("SP")); },
         QStringLiteral("Erro ao carregar cidade!\r\n")},
        {[] { TCidade c; c.Gravar(); return 0; }, QStringLiteral("Erro ao gravar!\r\n")},
        {[] { TCidade c; c.Carregar(); return 0; }, QStringLiteral("Erro ao carregar!\r\n")},
    };
    for (const auto& [operacao, prefixo] : casos) {
        try {
            operacao();
            ADD_FAILURE() << prefixo.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(prefixo)) << e.Message().toStdString();
            // The length check requires the server's message after the prefix, not just the prefix
            // alone.
            EXPECT_GT(e.Message().size(), prefixo.size() + 10) << "the database's message follows";
        }
    }
    // Restores the environment's module so that code run later gets a working connection.
    dmConexao = amb.Dm.get();
}

TEST(Pais, ValidacaoAntesDoBanco) {
    TAmbienteNegocio amb;
    const struct {
        const char* codigo;
        const char* descricao;
        const char* mensagem;
    } casos[] = {
        {"", "Brasil", "O CÓDIGO do país não foi informado."},
        {"", "", "O CÓDIGO do país não foi informado."},
        {"1058", "", "A DESCRIÇÃO do país não foi informada."},
    };
    // The code is checked before the description, so a case missing both gets the code message.
    for (const auto& k : casos) {
        TPais p;
        p.set_codigo(QString::fromUtf8(k.codigo));
        p.set_descricao(QString::fromUtf8(k.descricao));
        // Gravar and Alterar(1) both validate, throwing an ordinary Exception with the message
        // rather than a silent EAbort.
        for (auto op : {std::function<void()>([&] { p.Gravar(); }), std::function<void()>([&] { p.Alterar(1); })}) {
            try {
                op();
                ADD_FAILURE() << k.mensagem;
            } catch (const EAbort&) {
                ADD_FAILURE() << "validation must not abort silently";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(k.mensagem));
            }
        }
    }
    // Failed validation writes no row, shows no box and queues nothing.
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM PAIS")), QStringLiteral("0"));
    EXPECT_TRUE(amb.Exibidor.Dialogos.empty());
    EXPECT_TRUE(amb.Fila().isEmpty());
}

TEST(Pais, CicloComMensagensEFila) {
    TAmbienteNegocio amb;
    TPais p;
    p.set_codigo(QStringLiteral("1058"));
    p.set_descricao(QStringLiteral("Brasil"));
    p.Gravar();
    // The id is read back from the table to confirm that Gravar stored it on the object.
    const int id = amb.Consultar(QStringLiteral("SELECT PAIS_ID FROM PAIS")).toInt();
    EXPECT_EQ(p.pais_id(), id);
    EXPECT_TRUE(amb.Fila().at(0).contains(QStringLiteral("VALUES (%1,  '1058'").arg(id))) << amb.Fila().at(0).toStdString();
    p.set_descricao(QStringLiteral("República Federativa do Brasil"));
    p.Alterar(id);
    TPais lido;
    lido.set_pais_id(id);
    // Setting pais_id loads the row at once, so lido sees the new description without any load
    // call.
    EXPECT_EQ(lido.descricao(), QStringLiteral("República Federativa do Brasil"));
    p.Excluir(id);
    EXPECT_EQ(amb.Exibidor.Mensagens(), (QStringList{QStringLiteral("País INCLUÍDO com sucesso!"),
                                                     QStringLiteral("País ALTERADO com sucesso!"),
                                                     QStringLiteral("País EXCLUÍDO com sucesso!")}));
    // Every success box uses the caption "Informacao".
    for (const TDialogoMensagem& d : amb.Exibidor.Dialogos) EXPECT_EQ(d.Caption, QStringLiteral("Informacao"));
    EXPECT_EQ(amb.Fila().size(), 3);

    // a missing country empties the texts
    lido.set_pais_id(id);
    EXPECT_EQ(lido.codigo(), QString());
    EXPECT_EQ(lido.descricao(), QString());
    // The id stays as set even though nothing was found.
    EXPECT_EQ(lido.pais_id(), id);
}

TEST(Pais, ErroDoBancoAoAlterarMostraACaixaEAborta) {
    TAmbienteNegocio amb;
    amb.Executar(QStringLiteral("INSERT INTO PAIS (PAIS_ID, CODIGO, DESCRICAO) VALUES (1, '1058', 'Brasil')"));
    TPais p;
    p.set_codigo(QStringLiteral("12345678901"));   // longer than the column
    p.set_descricao(QStringLiteral("Brasil"));
    // A database error in Alterar shows an error box and throws EAbort, instead of an exception
    // carrying the message.
    EXPECT_THROW(p.Alterar(1), EAbort);
    ASSERT_EQ(amb.Exibidor.Dialogos.size(), 1u);
    EXPECT_TRUE(amb.Exibidor.Dialogos[0].Msg.startsWith(QStringLiteral("Erro ao ALTERAR cadastro, verifique!\r\n")));
    EXPECT_TRUE(amb.Exibidor.Dialogos[0].Msg.contains(QLatin1String("truncation"))) << amb.Exibidor.Dialogos[0].Msg.toStdString();
    EXPECT_EQ(amb.Exibidor.Dialogos[0].AType, TMsgDlgType::mtError);
    // The row keeps its old code and nothing is queued.
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT CODIGO FROM PAIS")), QStringLiteral("1058"));
    EXPECT_TRUE(amb.Fila().isEmpty());
}

TEST(NFSProvedor, CicloSemFila) {
    TAmbienteNegocio amb;
    TNFSProvedor p;
    p.set_descricao(QStringLiteral("Betha"));
    p.Gravar();
    ASSERT_GT(p.nfs_provedor_id(), 0);
    p.set_arquivo_ini(QStringLiteral("betha.ini"));
    p.Alterar();
    TNFSProvedor lido;
    lido.set_nfs_provedor_id(p.nfs_provedor_id());
    lido.Carregar();
    EXPECT_EQ(lido.descricao(), QStringLiteral("Betha"));
    EXPECT_EQ(lido.arquivo_ini(), QStringLiteral("betha.ini"));
    // A null description is stored as NULL on update.
    p.set_descricao(QString());
    p.Alterar();
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COALESCE(DESCRICAO, '<null>') FROM NFS_PROVEDOR")), QStringLiteral("<null>"));
    p.Excluir();
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM NFS_PROVEDOR")), QStringLiteral("0"));
    // Provider writes leave nothing in the integrator queue.
    EXPECT_TRUE(amb.Fila().isEmpty());
}

} // namespace
