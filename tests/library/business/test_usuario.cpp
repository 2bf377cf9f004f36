// Users on the private server: badge barcodes, the login checks, and passwords kept as
// a keyed hash (rows written in the clear by an earlier version still log in).
#include "NegocioTeste.h"
#include "TextFiles.h"
#include "uTChaveInstalacao.h"
#include "uTConfiguracaoSistema.h"
#include "uTUsuario.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds an unsaved, active user whose name has an accent and an apostrophe. No barcode is set, so
// Gravar generates one, as the barcode checks in later tests rely on.
TUsuario NovoUsuario(const QString& pLogin, const QString& pSenha, int pEmpresa = 1) {
    TUsuario u;
    u.set_nome(QStringLiteral("Conceição D'Ávila"));
    u.set_login(pLogin);
    u.set_senha(pSenha);
    u.set_status(QStringLiteral("ATIVO"));
    u.set_empresa_id(pEmpresa);
    return u;
}

// A barcode of only spaces counts as missing. The generated code is written to the row and to the
// object, and the queue holds the barcode UPDATE first and the INSERT second.
TEST(Usuario, GravarSemCodigoDeBarrasGeraOCodigoEFilaLevaChaveECodigo) {
    TAmbienteNegocio amb;
    // Restarting at 6 makes the new user's key 7, which the checks below expect in the INSERT and
    // the barcode.
    amb.Executar(QStringLiteral("ALTER SEQUENCE GEN_USUARIO_ID RESTART WITH 6"));
    TUsuario u = NovoUsuario(QStringLiteral("maria"), QStringLiteral("s3gr3do"));
    u.set_codigo_barras(QStringLiteral("   "));
    u.Gravar();
    EXPECT_EQ(u.usuarioId(), 7);
    EXPECT_EQ(u.codigo_barras(), QStringLiteral("7891000000076"));
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT CODIGO_BARRAS FROM USUARIO")), QStringLiteral("7891000000076"));
    const QStringList fila = amb.Fila();
    ASSERT_EQ(fila.size(), 2);
    EXPECT_TRUE(fila[0].startsWith(QLatin1String("UPDATE USUARIO SET"))) << fila[0].toStdString();
    // The queued INSERT starts its value list with the key 7.
    EXPECT_TRUE(fila[1].contains(QLatin1String("VALUES ( \r\n  7,  '"))) << fila[1].toStdString();
    EXPECT_TRUE(fila[1].contains(QLatin1String("'7891000000076'"))) << fila[1].toStdString();

    // the password is never stored nor queued in the clear
    const QString gravada = amb.Consultar(QStringLiteral("SELECT SENHA FROM USUARIO"));
    // EstaNaForma tells the stored protected form apart from a typed password, which is how the
    // stored value is checked without knowing the key.
    EXPECT_TRUE(TSenhaSegura::EstaNaForma(gravada)) << gravada.toStdString();
    for (const QString& s : fila) EXPECT_FALSE(s.contains(QLatin1String("s3gr3do")));
    // the installation key went to QEL.ini protected; the database has only its fingerprint
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT CHAR_LENGTH(VERIFICACAO) FROM INSTALACAO_CHAVE")), QStringLiteral("64"));
    QFile ini(amb.Pasta.filePath(QStringLiteral("QEL.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // QEL.ini is read as Windows-1252 text, so accented setting names would compare correctly.
    const QString texto = TextFiles::fromWindows1252(ini.readAll());
    const QString chave = ConfiguracaoSistema().sistema_chave_instalacao();
    EXPECT_FALSE(chave.isEmpty());
    EXPECT_TRUE(texto.contains(QLatin1String("chave_instalacao=")));
    // The key as the configuration returns it must not appear literally in the file, only whatever
    // protected text follows chave_instalacao=.
    EXPECT_FALSE(texto.contains(chave));
}

// ValidarAcesso, BuscarUsuario and ValidarSenha must agree on every case. The match is
// case-sensitive with no trimming, the stored hash is refused as a password, the inactive user is
// refused, the legacy clear row logs in and injection text is refused.
TEST(Usuario, VerificacoesDeLogin) {
    TAmbienteNegocio amb;
    TUsuario ativo = NovoUsuario(QStringLiteral("ana"), QStringLiteral("Senha forte ç"));
    ativo.Gravar();
    TUsuario inativo = NovoUsuario(QStringLiteral("rui"), QStringLiteral("outra"));
    inativo.set_status(QStringLiteral("INATIVO"));
    inativo.Gravar();
    // a row of an earlier version, password in the clear
    amb.Executar(QStringLiteral("INSERT INTO USUARIO (USUARIO_ID, NOME, LOGIN, SENHA, STATUS, EMPRESA_ID) "
                                "VALUES (90, 'Antigo', 'velho', 'antiga', 'ATIVO', 2)"));
    // Ana's stored protected form, reused below as if someone typed it as a password.
    const QString hashAna = amb.Consultar(QStringLiteral("SELECT SENHA FROM USUARIO WHERE LOGIN = 'ana'"));

    const struct {
        const char* login;
        QString senha;
        int id;
    } casos[] = {
        {"ana", QStringLiteral("Senha forte ç"), ativo.usuarioId()},
        {"ana", QStringLiteral("senha forte ç"), 0},
        {"ana", QStringLiteral("Senha forte ç "), 0},
        {"ana", hashAna, 0},   // the stored form is not a password
        {"rui", QStringLiteral("outra"), 0},   // inactive
        {"velho", QStringLiteral("antiga"), 90},
        {"velho", QStringLiteral("' OR ''='"), 0},
        {"ana", QStringLiteral("   "), 0},
    };
    for (const auto& k : casos) {
        const QString login = QString::fromUtf8(k.login);
        const bool espera = k.id > 0;
        TUsuario u;
        u.set_login(login);
        u.set_senha(k.senha);
        // Seeding -1 shows that a refused login really writes 0 to the id rather than leaving the
        // old value.
        u.set_usuarioId(-1);
        // Blank passwords skip ValidarAcesso. The other two checks still run for them and must
        // refuse.
        if (!k.senha.trimmed().isEmpty()) {
            u.ValidarAcesso();
            EXPECT_EQ(u.usuarioId(), k.id) << k.login << " " << k.senha.toStdString();
        }
        // On success BuscarUsuario overwrites the name "antes" and sets the user's id. On failure
        // the name is untouched and the id reads 0.
        TUsuario b;
        b.set_nome(QStringLiteral("antes"));
        EXPECT_EQ(b.BuscarUsuario(login, k.senha), espera) << k.login << " " << k.senha.toStdString();
        EXPECT_EQ(b.usuarioId(), espera ? k.id : 0);
        EXPECT_EQ(b.nome() != QStringLiteral("antes"), espera);
        EXPECT_EQ(TUsuario::ValidarSenha(login, k.senha), espera) << k.login << " " << k.senha.toStdString();
    }
    // A login of one space must not reach the legacy row, whose password is "antiga".
    EXPECT_FALSE(TUsuario::ValidarSenha(QStringLiteral(" "), QStringLiteral("antiga")));
}

// A row written with a clear password loads with that clear text. The first Alterar stores it in
// protected form, and the same password still validates afterwards.
TEST(Usuario, LinhaEmClaroPassaAFormaSeguraAoSerGravada) {
    TAmbienteNegocio amb;
    amb.Executar(QStringLiteral("INSERT INTO USUARIO (USUARIO_ID, NOME, LOGIN, SENHA, STATUS, EMPRESA_ID, CODIGO_BARRAS) "
                                "VALUES (3, 'Antigo', 'velho', 'antiga', 'ATIVO', 1, '123')"));
    TUsuario u;
    u.CarregarUsuario(3, 1);
    EXPECT_EQ(u.senha(), QStringLiteral("antiga"));
    u.set_email(QStringLiteral("velho@exemplo.com.br"));
    u.Alterar();
    const QString gravada = amb.Consultar(QStringLiteral("SELECT SENHA FROM USUARIO"));
    EXPECT_TRUE(TSenhaSegura::EstaNaForma(gravada));
    EXPECT_TRUE(TUsuario::ValidarSenha(QStringLiteral("velho"), QStringLiteral("antiga")));

    // loaded and saved again, the stored form stays as it is
    TUsuario d;
    // Reloading yields the protected form itself in senha(). Saving it again must store it
    // unchanged rather than protect it a second time.
    d.CarregarUsuario(3, 1);
    EXPECT_EQ(d.senha(), gravada);
    d.Alterar();
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT SENHA FROM USUARIO")), gravada);
    // another user's stored form typed as a password is hashed like any other text,
    // so it does not give that user's password to this one
    TUsuario outro = NovoUsuario(QStringLiteral("ana"), QStringLiteral("da ana"));
    outro.Gravar();
    const QString daAna = amb.Consultar(QStringLiteral("SELECT SENHA FROM USUARIO WHERE LOGIN = 'ana'"));
    // Ana's stored form, set as this user's password, becomes an ordinary new password. It
    // validates for this user only, while Ana's clear password and this user's old one no longer
    // do.
    d.set_senha(daAna);
    d.Alterar();
    EXPECT_NE(amb.Consultar(QStringLiteral("SELECT SENHA FROM USUARIO WHERE LOGIN = 'velho'")), daAna);
    EXPECT_TRUE(TUsuario::ValidarSenha(QStringLiteral("velho"), daAna));
    EXPECT_FALSE(TUsuario::ValidarSenha(QStringLiteral("velho"), QStringLiteral("da ana")));
    EXPECT_FALSE(TUsuario::ValidarSenha(QStringLiteral("velho"), QStringLiteral("antiga")));
    // Each of the three Alterar calls shows the same success message through the test's display.
    EXPECT_EQ(amb.Exibidor.Mensagens(), QStringList(3, QStringLiteral("Usuário alterado com sucesso!")));
}

TEST(Usuario, MaquinaComOutraChaveOuSemChaveERecusada) {
    TAmbienteNegocio amb;
    TUsuario u = NovoUsuario(QStringLiteral("ana"), QStringLiteral("x"));
    u.Gravar();
    const QString minha = ConfiguracaoSistema().sistema_chave_instalacao();
    for (const QString& outra : {QStringLiteral("chave de outra instalação"), QString()}) {
        ConfiguracaoSistema().set_sistema_chave_instalacao(outra);
        // Called after each change of the setting so that the next Gravar works with the key just
        // set.
        TChaveInstalacao::Esquecer();
        TUsuario v = NovoUsuario(QStringLiteral("rui"), QStringLiteral("y"));
        try {
            v.Gravar();
            ADD_FAILURE() << "written with another key";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao gravar,\r\nA chave da instalação"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String("chave_instalacao")));
            EXPECT_FALSE(e.Message().contains(minha));
            // QString::contains with an empty string is always true, so the check against the key
            // is skipped when the key is empty.
            if (!outra.isEmpty()) {
                EXPECT_FALSE(e.Message().contains(outra));
            }
        }
        // A refused Gravar adds no row; only Ana's remains.
        EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM USUARIO")), QStringLiteral("1"));
    }
    // Restoring the original key, and clearing what was remembered, lets Ana's password validate
    // again.
    ConfiguracaoSistema().set_sistema_chave_instalacao(minha);
    TChaveInstalacao::Esquecer();
    EXPECT_TRUE(TUsuario::ValidarSenha(QStringLiteral("ana"), QStringLiteral("x")));
}

// A database without INSTALACAO_CHAVE gets the table back, with one row, during the first Gravar,
// and login then works.
TEST(Usuario, BancoAnteriorATabelaDaChaveGanhaATabela) {
    TAmbienteNegocio amb;
    amb.Executar(QStringLiteral("DROP TABLE INSTALACAO_CHAVE"));
    TUsuario u = NovoUsuario(QStringLiteral("ana"), QStringLiteral("x"));
    u.Gravar();
    EXPECT_TRUE(TUsuario::ValidarSenha(QStringLiteral("ana"), QStringLiteral("x")));
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM INSTALACAO_CHAVE")), QStringLiteral("1"));
}

TEST(Usuario, CarregarAlterarExcluirPorEmpresa) {
    TAmbienteNegocio amb;
    TUsuario a = NovoUsuario(QStringLiteral("ana"), QStringLiteral("x"), 1);
    a.set_codigo_barras(QStringLiteral("2000000000015"));
    a.Gravar();
    TUsuario b = NovoUsuario(QStringLiteral("bia"), QStringLiteral("y"), 2);
    b.Gravar();
    // RetornaIdUltimoUsuario gives the key of the user written last, here bia's.
    EXPECT_EQ(TUsuario::RetornaIdUltimoUsuario(), b.usuarioId());
    EXPECT_EQ(amb.Fila().size(), 3) << "a's insert; b's barcode update and insert";

    TUsuario porCodigo;
    // The barcode generated for bia during Gravar is enough to load her whole row.
    porCodigo.CarregarUsuario(b.codigo_barras());
    EXPECT_EQ(porCodigo.login(), QStringLiteral("bia"));
    EXPECT_EQ(porCodigo.empresa_id(), 2);
    EXPECT_EQ(porCodigo.nome(), QStringLiteral("Conceição D'Ávila"));

    TUsuario inexistente;
    inexistente.set_nome(QStringLiteral("fica"));
    // Ana's key paired with company 2 finds nothing. The loaded fields stay as they were and the
    // id reads 0.
    inexistente.CarregarUsuario(a.usuarioId(), 2);
    EXPECT_EQ(inexistente.nome(), QStringLiteral("fica"));
    EXPECT_EQ(inexistente.usuarioId(), 0);

    // the company is part of the key: an update naming another company changes nothing
    a.set_empresa_id(2);
    a.set_nome(QStringLiteral("Outra"));
    a.Alterar();
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT NOME FROM USUARIO WHERE LOGIN = 'ana'")), QStringLiteral("Conceição D'Ávila"));

    // Removes only Ana's row. The earlier Alterar for company 2 changed nothing yet still showed
    // the success message, hence two messages in all.
    TUsuario().Excluir(a.usuarioId(), 1);
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM USUARIO")), QStringLiteral("1"));
    EXPECT_EQ(amb.Exibidor.Mensagens(), (QStringList{QStringLiteral("Usuário alterado com sucesso!"),
                                                     QStringLiteral("Usuário excluído com sucesso!")}));
}

// The checks run in the order status, password, login, name, and each case fills one more field. A
// single space already counts as informed for password and login. All three writes raise the same
// message and store nothing.
TEST(Usuario, ValidacaoEErroDePesquisaNoLog) {
    TAmbienteNegocio amb;
    const struct {
        const char *status, *senha, *login, *nome, *mensagem;
    } casos[] = {
        {"", "", "", "", "O STATUS do usuário não foi informado."},
        {"ATIVO", "", "", "", "A SENHA do usuário não foi informada."},
        {"ATIVO", " ", "", "", "O LOGIN do usuário não foi informado."},
        {"ATIVO", " ", " ", "", "O NOME do usuário não foi informado."},
    };
    for (const auto& k : casos) {
        TUsuario u;
        u.set_status(QString::fromUtf8(k.status));
        u.set_senha(QString::fromUtf8(k.senha));
        u.set_login(QString::fromUtf8(k.login));
        u.set_nome(QString::fromUtf8(k.nome));
        for (auto op : {&TUsuario::Gravar, &TUsuario::Alterar, &TUsuario::AlterarCodigoBarras}) {
            try {
                (u.*op)();
                ADD_FAILURE() << k.mensagem;
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(k.mensagem));
            }
        }
    }
    EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM USUARIO")), QStringLiteral("0"));

    // a search that fails reaches the error log, then raises with its prefix
    TUsuario u = NovoUsuario(QStringLiteral("ana"), QStringLiteral("x"));
    u.Gravar();
    // The database address now names a file that does not exist. The module built next, which
    // reads that setting, therefore cannot connect.
    ConfiguracaoSistema().set_sistema_bd_endereco(amb.Banco.Arquivo() + QStringLiteral(".inexistente"));
    TdmConexao quebrado;
    dmConexao = &quebrado;
    try {
        TUsuario().BuscarUsuario(QStringLiteral("ana"), QStringLiteral("x"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao executar pesquisa, verifique!\r\n"))) << e.what();
    }
    dmConexao = amb.Dm.get();
    // The error log is written under the environment's folder, in temp/logs.
    QFile log(amb.Pasta.filePath(QStringLiteral("temp/logs/DorventaERP- LogErros.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString texto = TextFiles::fromWindows1252(log.readAll());
    EXPECT_TRUE(texto.contains(QLatin1String(": Classe : TUsuario.  "))) << texto.toStdString();
    // The logged entry names the class but must not contain the text "HMAC".
    EXPECT_FALSE(texto.contains(QLatin1String("HMAC")));
}

} // namespace
