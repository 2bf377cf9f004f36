// The settings file "QEL.ini" beside the executable.
#include "BancoTeste.h"
#include "TextFiles.h"
#include "uDmConexao.h"
#include "uTConfiguracaoSistema.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

class ConfiguracaoTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        Usuario("tecnico");
        ConfiguracaoSistema() = TConfiguracaoSistema();
    }
    void TearDown() override { ConfiguracaoSistema() = TConfiguracaoSistema(); }

    // The program runs from the temporary folder as this Windows user.
    void Usuario(const std::string& nome) {
        escopo.reset();
        const std::string exe = platform::createNative()->windowsPath(pasta.path().toStdString() + "/DorventaERP.exe");
        escopo = std::make_unique<platform::ScopedPlatform>(std::make_unique<TPlataformaTeste>(exe, nome));
    }
    QString Ini() const { return pasta.filePath(QStringLiteral("QEL.ini")); }
    void Gravar(const QByteArray& bytes) const {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Ler() const {
        QFile f(Ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static TConfiguracaoSistema& C() { return ConfiguracaoSistema(); }

    QTemporaryDir pasta;
    std::unique_ptr<platform::ScopedPlatform> escopo;
};

TEST_F(ConfiguracaoTeste, SemArquivoCriaUmVazioEValemOsPadroes) {
    TConfiguracaoSistema().CarregarArquivoIni();
    ASSERT_TRUE(QFile::exists(Ini()));
    EXPECT_EQ(QFile(Ini()).size(), 0);
    EXPECT_TRUE(C().pdv_usa_sem_impressora());
    EXPECT_TRUE(C().pdv_exibe_confirmacao_5s());
    EXPECT_EQ(C().umovme_tempo_envio(), 60000);
    EXPECT_EQ(C().intervalo_timer(), 900000);
    EXPECT_EQ(C().qel_food_quantidade_vias(), 1);
    EXPECT_TRUE(C().qel_food_enviar_composicao());
    EXPECT_EQ(C().qel_mobile_porta(), QStringLiteral("8080"));
    EXPECT_TRUE(C().qel_api_validar_ean());
    EXPECT_TRUE(C().qel_api_substituir_item());
    EXPECT_TRUE(C().gravar_log());
    EXPECT_TRUE(C().enviar_email());
    EXPECT_EQ(C().sistema_bd_endereco(), QString());
    EXPECT_EQ(C().sistema_bd_senha(), QString());
    EXPECT_EQ(C().pdv_id(), 0);
    EXPECT_EQ(C().pdv_id_fila_impressao(), 0);
    EXPECT_FALSE(C().pdv_principal());
    EXPECT_FALSE(C().agrupar_empresas());
    EXPECT_FALSE(C().data_export_qel_api().isValid());
    EXPECT_EQ(C().ftp_porta(), 21);
}

TEST_F(ConfiguracaoTeste, ValoresMalFormadosLeemOPadrao) {
    Gravar("[pdv]\r\n"
           "PDV_ID = 12 \r\n"
           "pdv_emp_id=abc\r\n"
           "pdv_impressora_velocidade=99999999999\r\n"
           "pdv_principal=2\r\n"
           "pdv_comanda_gerencial=sim\r\n"
           "pdv_usa_sem_impressora=sim\r\n"
           "pdv_exibe_confirmacao_5s=0\r\n"
           "pdv_descricao=\"  Caixa 1  \"\r\n"
           "[BACKUP]\r\n"
           "intervalo_timer=\r\n"
           "qtd_backups=$10\r\n"
           "[PRODUTO]\r\n"
           "data_export_qel_api=31/02/2024\r\n"
           "[RANKING]\r\n"
           "agrupar_empresas=-1\r\n");
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().pdv_id(), 12);
    EXPECT_EQ(C().pdv_emp_id(), 0);
    EXPECT_EQ(C().pdv_impressora_velocidade(), 0);
    EXPECT_TRUE(C().pdv_principal());             // any whole number but 0
    EXPECT_FALSE(C().pdv_comanda_gerencial());    // not a number: the default
    EXPECT_TRUE(C().pdv_usa_sem_impressora());
    EXPECT_FALSE(C().pdv_exibe_confirmacao_5s());
    EXPECT_EQ(C().pdv_descricao(), QStringLiteral("  Caixa 1  "));
    EXPECT_EQ(C().intervalo_timer(), 900000);
    EXPECT_EQ(C().qtd_backups(), 16);
    EXPECT_FALSE(C().data_export_qel_api().isValid());
    EXPECT_TRUE(C().agrupar_empresas());

    Gravar("[PRODUTO]\r\ndata_export_qel_api=01/10/2024\r\n");
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().data_export_qel_api(), QDate(2024, 10, 1));
}

TEST_F(ConfiguracaoTeste, FilaDeImpressaoSemChavesPropriasUsaAIdentidadeDoCaixa) {
    Gravar("[PDV]\r\npdv_id=7\r\npdv_emp_id=2\r\n");
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().pdv_id_fila_impressao(), 7);
    EXPECT_EQ(C().pdv_emp_id_fila_impressao(), 2);

    Gravar("[PDV]\r\npdv_id=7\r\npdv_emp_id=2\r\npdv_id_fila_impressao=9\r\npdv_emp_id_fila_impressao=x\r\n");
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().pdv_id_fila_impressao(), 9);
    EXPECT_EQ(C().pdv_emp_id_fila_impressao(), 2);
}

TEST_F(ConfiguracaoTeste, CadaUsuarioTemASuaSecao) {
    TConfiguracaoSistema().CarregarArquivoIni();
    C().set_sistema_bd_endereco(QStringLiteral("C:\\QEL\\dados\\BANCO.FDB"));
    C().set_sistema_bd_servidor(QStringLiteral("servidor-ana"));
    C().set_ultimo_login(QStringLiteral("ana"));
    C().set_terminal_id(3);
    C().SalvarArquivoIni();

    Usuario("bruno");
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().sistema_bd_endereco(), QStringLiteral("C:\\QEL\\dados\\BANCO.FDB"));   // shared
    EXPECT_EQ(C().ultimo_login(), QString());
    EXPECT_EQ(C().terminal_id(), 0);
    EXPECT_EQ(C().sistema_bd_servidor(), QString());
    C().set_sistema_bd_servidor(QStringLiteral("servidor-bruno"));
    C().set_ultimo_login(QStringLiteral("bruno"));
    C().set_terminal_id(8);
    C().SalvarArquivoIni();

    Usuario("tecnico");
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().ultimo_login(), QStringLiteral("ana"));
    EXPECT_EQ(C().terminal_id(), 3);
    EXPECT_EQ(C().sistema_bd_servidor(), QStringLiteral("servidor-ana"));
    const QString texto = TextFiles::fromWindows1252(Ler());
    EXPECT_TRUE(texto.contains(QLatin1String("[tecnico]\r\nbd_servidor=servidor-ana\r\n"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QLatin1String("[bruno]\r\nbd_servidor=servidor-bruno\r\n"))) << texto.toStdString();
}

TEST_F(ConfiguracaoTeste, SegredosNuncaEmClaroEValorAntigoEmClaroAindaLido) {
    TConfiguracaoSistema().CarregarArquivoIni();
    C().set_sistema_bd_senha(QStringLiteral("senha-do-banco"));
    C().set_ultimo_login_senha(QStringLiteral("senha-do-login"));
    C().set_pdv_nfc_token(QStringLiteral("token-nfce-123"));
    C().SalvarArquivoIni();
    const QByteArray bruto = Ler();
    for (const char* claro : {"senha-do-banco", "senha-do-login", "token-nfce-123"}) EXPECT_FALSE(bruto.contains(claro)) << claro;
    EXPECT_TRUE(bruto.contains("bd_senha="));

    ConfiguracaoSistema() = TConfiguracaoSistema();
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().sistema_bd_senha(), QStringLiteral("senha-do-banco"));
    EXPECT_EQ(C().ultimo_login_senha(), QStringLiteral("senha-do-login"));
    EXPECT_EQ(C().pdv_nfc_token(), QStringLiteral("token-nfce-123"));

    // written in the clear by an earlier version (one that even decodes as Base64)
    Gravar("[SISTEMA]\r\nbd_senha=masterkey\r\n[PDV]\r\npdv_nfc_token=QUJDRA==\r\n");
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().sistema_bd_senha(), QStringLiteral("masterkey"));
    EXPECT_EQ(C().pdv_nfc_token(), QStringLiteral("QUJDRA=="));
}

TEST_F(ConfiguracaoTeste, NovoArquivoNaOrdemDaTabelaEChavesAlheiasFicam) {
    Gravar("[PDV]\r\nchave_de_outro_programa=1\r\n");
    TConfiguracaoSistema().CarregarArquivoIni();
    C().SalvarArquivoIni();
    QStringList secoes, chaves;
    for (const QString& l : TextFiles::splitLines(TextFiles::fromWindows1252(Ler()))) {
        if (l.startsWith(QLatin1Char('['))) {
            if (!secoes.contains(l)) secoes << l;
        } else if (l.contains(QLatin1Char('='))) {
            chaves << l.section(QLatin1Char('='), 0, 0);
        }
    }
    EXPECT_EQ(secoes, (QStringList{"[PDV]", "[tecnico]", "[SISTEMA]", "[PEDIDO]", "[UMOVME]", "[Log de Erros]",
                                   "[PAINEL SENHA]", "[BACKUP]", "[QEL FOOD]", "[QEL MOBILE]", "[PRODUTO]", "[RANKING]", "[PIX]",
                                   "[FTP]"}));
    const QStringList esperadas = {
        "chave_de_outro_programa", "pdv_id", "pdv_emp_id", "pdv_descricao", "pdv_impressora_modelo",
        "pdv_impressora_porta", "pdv_impressora_velocidade", "pdv_impressora_pasta", "pdv_impressora_imprime_logo",
        "pdv_nfc_token_id", "pdv_nfc_token", "pdv_principal", "pdv_comanda_gerencial", "pdv_utiliza_painel_senha",
        "pdv_usa_sem_impressora", "pdv_utiliza_tabela_preco_produto_pai", "pdv_exibe_confirmacao_5s",
        "pdv_id_fila_impressao", "pdv_emp_id_fila_impressao", "pdv_tef_cnpj_software_house", "pdv_tef_cnpj_sistema",
        "bd_servidor", "ultimo_login", "ultimo_login_senha", "ultimo_sistema", "usa_certificado",
        "usa_produto_fornecedor", "terminal_id", "terminal_emp_id", "bd_endereco", "bd_senha", "bd_usuario",
        "pasta_Script", "chave_instalacao", "pedido_resumido_principal", "permite_encerrar_pedido_aberto", "tempo_envio", "cfop_produto",
        "envia_documento", "exportar_dados", "cfop_aprazo", "cfop_avista", "serie_id", "gravar_log", "enviar_email",
        "email_destinatarios", "direcao", "caminho_video", "intervalo_timer", "s3", "banco_dados",
        "backup_automatico", "qtd_backups", "diario", "qel_food_quantidade_vias", "qel_food_menus",
        "qel_food_enviar_composicao", "qel_mobile_deposito_id", "qel_mobile_porta", "data_export_qel_api",
        "qel_api_validar_ean", "qel_api_exportar", "qel_api_substituir_item", "qel_api_alterar_info",
        "caminho_busca_preco", "agrupar_empresas", "host_gateway", "ftp_servidor", "ftp_porta", "ftp_usuario",
        "ftp_senha"};
    EXPECT_EQ(chaves, esperadas);
    const QString texto = TextFiles::fromWindows1252(Ler());
    EXPECT_TRUE(texto.contains(QLatin1String("pdv_usa_sem_impressora=1\r\n")));
    EXPECT_TRUE(texto.contains(QLatin1String("data_export_qel_api=30/12/1899\r\n")));
}

TEST_F(ConfiguracaoTeste, AlterarRegistroGravaTextoEInformaFalha) {
    TConfiguracaoSistema().AlterarRegistro(QStringLiteral("NOVA SEÇÃO"), QStringLiteral("chave"), QStringLiteral("Ação"));
    EXPECT_EQ(Ler(), QByteArray("[NOVA SE\xC7\xC3O]\r\nchave=A\xE7\xE3o\r\n"));   // Windows-1252
    TConfiguracaoSistema().AlterarRegistro(QStringLiteral("nova seção"), QStringLiteral("CHAVE"), QStringLiteral("2"));
    TConfiguracaoSistema().AlterarRegistro(QStringLiteral("NOVA SEÇÃO"), QStringLiteral("outra"), QStringLiteral("3"));
    EXPECT_EQ(Ler(), QByteArray("[NOVA SE\xC7\xC3O]\r\nCHAVE=2\r\noutra=3\r\n"));
    EXPECT_EQ(C().pdv_id(), 0);   // properties untouched

    QFile::remove(Ini());
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("QEL.ini")));   // cannot be written as a file
    try {
        TConfiguracaoSistema().AlterarRegistro(QStringLiteral("PDV"), QStringLiteral("pdv_id"), QStringLiteral("1"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("Erro ao gravar QEL.ini\r\n"))) << e.what();
        EXPECT_GT(e.Message().size(), 24);
    }
}

TEST_F(ConfiguracaoTeste, AlterarRegistroProtegeOsSegredos) {
    const struct {
        const char* secao;
        const char* chave;
        QString (TConfiguracaoSistema::*ler)() const;
    } casos[] = {{"SISTEMA", "bd_senha", &TConfiguracaoSistema::sistema_bd_senha},
                 {"SISTEMA", "chave_instalacao", &TConfiguracaoSistema::sistema_chave_instalacao},
                 {"PDV", "pdv_nfc_token", &TConfiguracaoSistema::pdv_nfc_token},
                 {"tecnico", "ultimo_login_senha", &TConfiguracaoSistema::ultimo_login_senha},
                 {"FTP", "ftp_senha", &TConfiguracaoSistema::ftp_senha}};
    for (const auto& c : casos) {
        const QString segredo = QStringLiteral("segredo de ") + QLatin1String(c.chave);
        TConfiguracaoSistema().AlterarRegistro(QLatin1String(c.secao), QLatin1String(c.chave), segredo);
        EXPECT_FALSE(Ler().contains(segredo.toLatin1())) << c.chave;
        TConfiguracaoSistema().CarregarArquivoIni();
        EXPECT_EQ((C().*c.ler)(), segredo) << c.chave;
    }
    // a program holding secrets keeps them out of core dumps
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

// A value protected on another machine (or damaged) is neither taken for the secret
// nor protected again; the error names the key, and the rest of the file loads.
TEST_F(ConfiguracaoTeste, SegredoQueNaoAbreNestaMaquina) {
    TConfiguracaoSistema().CarregarArquivoIni();
    C().set_sistema_bd_endereco(QStringLiteral("C:\\dados\\BANCO.FDB"));
    C().set_sistema_bd_senha(QStringLiteral("senha-do-banco"));
    C().SalvarArquivoIni();
    QString texto = TextFiles::fromWindows1252(Ler());
    const QString protegido = texto.section(QStringLiteral("bd_senha="), 1).section(QStringLiteral("\r\n"), 0, 0);
    QByteArray blob = QByteArray::fromBase64(protegido.toLatin1());
    blob[blob.size() - 1] = static_cast<char>(blob[blob.size() - 1] ^ 1);
    const QString alheio = QString::fromLatin1(blob.toBase64());
    Gravar(TextFiles::toWindows1252(texto.replace(protegido, alheio)));

    ConfiguracaoSistema() = TConfiguracaoSistema();
    try {
        TConfiguracaoSistema().CarregarArquivoIni();
        FAIL() << "no error";
    } catch (const ESegredoIlegivel& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"bd_senha\" (seção [SISTEMA])"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QLatin1String("Informe esse valor novamente"))) << e.what();
    }
    EXPECT_EQ(C().sistema_bd_endereco(), QStringLiteral("C:\\dados\\BANCO.FDB"));
    EXPECT_EQ(C().sistema_bd_senha(), QString());
    EXPECT_TRUE(C().SegredoIlegivel(QStringLiteral("bd_senha")));
    EXPECT_FALSE(C().SegredoIlegivel(QStringLiteral("pdv_nfc_token")));
    {
        TdmConexao dm;
        EXPECT_THROW(dm.getConexaoThread(), ESegredoIlegivel);
    }

    C().set_pdv_id(3);
    C().SalvarArquivoIni();
    texto = TextFiles::fromWindows1252(Ler());
    EXPECT_TRUE(texto.contains(QStringLiteral("bd_senha=") + alheio + QStringLiteral("\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("pdv_id=3\r\n")));

    C().set_sistema_bd_senha(QStringLiteral("senha-nova"));
    EXPECT_FALSE(C().SegredoIlegivel(QStringLiteral("bd_senha")));
    C().SalvarArquivoIni();
    ConfiguracaoSistema() = TConfiguracaoSistema();
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().sistema_bd_senha(), QStringLiteral("senha-nova"));
}

// Bytes read are written back as they were; characters outside the code page get the
// nearest letter.
TEST_F(ConfiguracaoTeste, GravarNaoAlteraOutrasLinhas) {
    const QByteArray outras = "[PDV]\r\npdv_descricao=Caixa \x81\x8D\x8F\x90\x9D\r\n[OUTRA]\r\nnome=\xC3\x81gua \xC3\x8D\r\n";
    Gravar(outras);
    TConfiguracaoSistema().AlterarRegistro(QStringLiteral("NOVA"), QStringLiteral("cidade"), QStringLiteral("Łódź"));
    EXPECT_EQ(Ler(), outras + "[NOVA]\r\ncidade=L\xF3" "dz\r\n");
    TConfiguracaoSistema().CarregarArquivoIni();
    C().SalvarArquivoIni();
    EXPECT_TRUE(Ler().startsWith("[PDV]\r\npdv_descricao=Caixa \x81\x8D\x8F\x90\x9D\r\n"));
    EXPECT_TRUE(Ler().contains("[OUTRA]\r\nnome=\xC3\x81gua \xC3\x8D\r\n"));
}

// Another program's write made after this one loaded survives this one's save.
TEST_F(ConfiguracaoTeste, SalvarMantemOQueOutroProgramaGravou) {
    TConfiguracaoSistema().CarregarArquivoIni();
    C().SalvarArquivoIni();
    TConfiguracaoSistema().AlterarRegistro(QStringLiteral("PDV"), QStringLiteral("pdv_id"), QStringLiteral("9"));
    TConfiguracaoSistema().AlterarRegistro(QStringLiteral("PDV"), QStringLiteral("chave_nova"), QStringLiteral("x"));
    C().set_pdv_descricao(QStringLiteral("Caixa 2"));
    C().SalvarArquivoIni();
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().pdv_id(), 9);
    EXPECT_EQ(C().pdv_descricao(), QStringLiteral("Caixa 2"));
    EXPECT_TRUE(Ler().contains("chave_nova=x\r\n"));
}

// Programs sharing the file: readers never see it empty or half written, and no
// program's write is lost to another's.
TEST_F(ConfiguracaoTeste, VariosProgramasNoMesmoArquivo) {
    TConfiguracaoSistema().CarregarArquivoIni();
    C().set_sistema_bd_endereco(QStringLiteral("C:\\dados\\BANCO.FDB"));
    C().set_pdv_id(7);
    C().SalvarArquivoIni();

    constexpr int kEscritas = 25;
    auto programa = [](const std::function<int()>& corpo) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int r = 1;
            try {
                r = corpo();
            } catch (...) {
            }
            ::_exit(r);
        }
        return pid;
    };
    const QString ini = Ini();
    const pid_t leitor = programa([&] {
        int faltas = 0;
        for (int i = 0; i < 400; ++i) {
            QFile f(ini);
            const QByteArray b = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (!b.contains("bd_endereco=C:\\dados\\BANCO.FDB\r\n") || !b.contains("pdv_id=7\r\n")) ++faltas;
        }
        return std::min(faltas, 100);
    });
    std::vector<pid_t> escritores;
    for (int p = 0; p < 2; ++p)
        escritores.push_back(programa([p] {
            for (int i = 0; i < kEscritas; ++i)
                TConfiguracaoSistema().AlterarRegistro(QStringLiteral("PROGRAMA%1").arg(p), QStringLiteral("chave%1").arg(i),
                                                       QString::number(i));
            return 0;
        }));
    for (int i = 0; i < kEscritas; ++i) {
        C().set_pdv_descricao(QStringLiteral("Caixa %1").arg(i));
        C().SalvarArquivoIni();
    }
    auto fim = [](pid_t pid) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    EXPECT_EQ(fim(leitor), 0) << "reads that missed a key";
    for (pid_t e : escritores) EXPECT_EQ(fim(e), 0);

    const QString texto = TextFiles::fromWindows1252(Ler());
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kEscritas; ++i)
            EXPECT_TRUE(texto.contains(QStringLiteral("chave%1=%1\r\n").arg(i))) << p << " " << i;
    EXPECT_EQ(texto.count(QStringLiteral("[PROGRAMA")), 2);
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().pdv_descricao(), QStringLiteral("Caixa %1").arg(kEscritas - 1));
    EXPECT_EQ(C().pdv_id(), 7);
    EXPECT_FALSE(QFile::exists(ini + QStringLiteral(".lock")));
}

TEST_F(ConfiguracaoTeste, ArquivoUtf16ContinuaUtf16) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QStringEncoder(QStringEncoder::Utf16LE)(QStringLiteral("[SISTEMA]\r\nbd_endereco=C:\\Dados\\São Paulo ☕.fdb\r\n"));
    Gravar(bytes);
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().sistema_bd_endereco(), QStringLiteral("C:\\Dados\\São Paulo ☕.fdb"));
    TConfiguracaoSistema().AlterarRegistro(QStringLiteral("SISTEMA"), QStringLiteral("bd_usuario"), QStringLiteral("JOÃO"));
    const QByteArray depois = Ler();
    ASSERT_TRUE(depois.startsWith("\xFF\xFE"));
    TConfiguracaoSistema().CarregarArquivoIni();
    EXPECT_EQ(C().sistema_bd_usuario(), QStringLiteral("JOÃO"));
    EXPECT_EQ(C().sistema_bd_endereco(), QStringLiteral("C:\\Dados\\São Paulo ☕.fdb"));
}

} // namespace
