// The installer's steps: the release catalogue, the downloads with their retry
// and refusals, the batch files, the runner, the shortcuts and the run's order.
// The bucket is a double that fails on demand; files go to a temporary prefix
// through the real POSIX layer; "wine" is a script that records what it runs.
#include "PosixPlatform.h"
#include "ServidorFTP.h"
#include "TMemTable.h"
#include "fmPrincipal.h"
#include "uArmazenamento.h"
#include "uRecursosPrograma.h"

#include "Exceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>
#include <map>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravar(const QString& caminho, const QByteArray& dados, bool executavel = false) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
    f.close();
    if (executavel) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The real layer with a choosable architecture, a Windows folder that can fail and
// a link object that can be missing or recorded.
class TPlataformaTeste : public platform::posix::PosixPlatform {
public:
    std::uint16_t arquitetura = platform::ArchAmd64;
    bool windowsFalha = false;
    bool semLink = false;
    bool copiaFalha = false;
    QStringList* links = nullptr;  // when set, links are recorded here instead of written

    bool copyFile(const std::string& de, const std::string& para, bool falharSeExiste) override {
        return !copiaFalha && PosixPlatform::copyFile(de, para, falharSeExiste);
    }

    std::uint16_t nativeProcessorArchitecture() override { return arquitetura; }
    std::optional<std::string> specialFolder(platform::SpecialFolder k) override {
        if (k == platform::SpecialFolder::Windows && windowsFalha) return std::nullopt;
        return PosixPlatform::specialFolder(k);
    }
    std::unique_ptr<platform::ShellLink> createShellLink() override {
        if (semLink) return nullptr;
        if (!links) return PosixPlatform::createShellLink();
        struct Gravador : platform::ShellLink {
            QStringList* log;
            QString campos;
            void setDescription(const std::string& t) override { campos = "desc=" + QString::fromStdString(t); }
            void setPath(const std::string& t) override { campos += " path=" + QString::fromStdString(t); }
            void setArguments(const std::string& t) override { campos += " args=" + QString::fromStdString(t); }
            void setWorkingDirectory(const std::string& t) override { campos += " dir=" + QString::fromStdString(t); }
            bool save(const std::string& p) override {
                *log << campos + " save=" + QString::fromStdString(p);
                return true;
            }
        };
        auto g = std::make_unique<Gravador>();
        g->log = links;
        return g;
    }
};

// The bucket: objects by key, listed in key order; failures on demand.
class TArmazenamentoDuplo : public TArmazenamento {
public:
    std::map<QString, QByteArray> objetos;
    std::map<QString, int> falhas;        // key -> attempts that fail before one succeeds
    bool listagemFalha = false;           // transport failure of every listing
    bool arquivosFalha = false;           // transport failure of FileList only
    QStringList* eventos = nullptr;
    std::function<void(std::int64_t, std::int64_t)> aoProgredir;  // seen by tests during a download
    std::int64_t tamanhoAnunciado = -1;   // a size to announce instead of the real one

    QStringList FolderList() override {
        if (listagemFalha) throw Exception("Erro ao Carregar Lista!\r\nCould not resolve host");
        QStringList r;
        for (auto& [k, v] : objetos) {
            const QString pasta = k.section('/', 0, 0);
            if (k.contains('/') && !pasta.isEmpty() && !r.join("\n").contains(pasta)) r << pasta;
        }
        return r;
    }
    QStringList FileList(const QString& d) override {
        if (listagemFalha || arquivosFalha) throw Exception("Erro ao Carregar Lista!\r\nConnection refused");
        QStringList r;
        for (auto& [k, v] : objetos)
            if (d.isEmpty() || k.contains(d + "/")) r << k;
        return r;
    }
    void DownloadObject(const QString& pasta, const QString& arquivo, const TProgresso& progresso) override {
        const QString chave = pasta + "/" + NomeArquivo(arquivo);
        if (eventos) *eventos << "baixar " + chave;
        if (falhas[chave] > 0) {
            --falhas[chave];
            throw Exception("Error MessageConnection reset by peer");
        }
        auto it = objetos.find(chave);
        if (it == objetos.end()) throw Exception("Error Message404 NoSuchKey: " + chave);
        const std::int64_t total = tamanhoAnunciado >= 0 ? tamanhoAnunciado : it->second.size();
        if (progresso) progresso(total / 2, total);
        if (aoProgredir) aoProgredir(total / 2, total);
        QFile f(QString::fromStdString(platform::current().hostPath(arquivo.toStdString())));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception("Error MessageCannot create file " + arquivo);
        f.write(it->second);
        if (progresso) progresso(total, total);
    }
};

struct TInteracaoRoteiro : TInteracao {
    QStringList* eventos = nullptr;
    bool respostaSim = false;
    void anotar(const QString& t) {
        if (eventos) *eventos << t;
    }
    void erro(const QString& t) override { anotar("erro: " + t); }
    void aviso(const QString& t) override { anotar("aviso: " + t); }
    void avisoTitulo(const QString& t, const QString& titulo) override { anotar("aviso[" + titulo + "]: " + t); }
    void mensagem(const QString& t) override { anotar("mensagem: " + t); }
    bool perguntaErroSimNao(const QString& t) override {
        anotar("pergunta: " + t);
        return respostaSim;
    }
    QString escolherArquivo(QWidget*, const QString&, const QString&) override { return {}; }
};

class InstaladorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        raiz = FDir.path();
        guardar("WINEPREFIX", raiz + "/prefix");
        guardar("HOME", raiz + "/home");
        guardar("XDG_CONFIG_HOME", raiz + "/home/.config");
        // "wine" records its arguments in the shared event list's file.
        guardar("PATH", raiz + "/bin:" + qgetenv("PATH"));
        QDir().mkpath(raiz + "/prefix/drive_c/windows/SysWOW64");
        QDir().mkpath(raiz + "/prefix/drive_c/windows/System32");
        QDir().mkpath(raiz + "/home/Desktop");
        gravar(raiz + "/bin/wine", "#!/bin/sh\nprintf '%s\\n' \"wine $*\" >> \"" + (raiz + "/wine.log").toUtf8() + "\"\n", true);
        auto p = std::make_unique<TPlataformaTeste>();
        so = p.get();
        FPlataforma = std::make_unique<platform::ScopedPlatform>(std::move(p));
        dm.eventos = &eventos;
        interacao.eventos = &eventos;
        setArmazenamentoInstalado(&dm);
    }
    void TearDown() override {
        janela.reset();
        setArmazenamentoInstalado(nullptr);
        FPlataforma.reset();
        for (auto& [k, v] : FGuardadas) {
            if (v.isNull()) qunsetenv(k.c_str());
            else qputenv(k.c_str(), v);
        }
    }
    void guardar(const char* k, const QByteArray& v) {
        FGuardadas.emplace_back(k, qgetenv(k));
        qputenv(k, v);
    }
    void guardar(const char* k, const QString& v) { guardar(k, v.toUtf8()); }

    // A release like the real bucket's.
    void liberacao() {
        for (const char* v : {"20.24.09.01", "20.24.10.01"})
            for (const char* n : {"DorventaERP.exe", "atualizar.exe", "PDV.exe", "Retaguarda.exe", "leia-me.txt"})
                dm.objetos[QString(v) + "/" + n] = QByteArray(v) + ":" + n;
        dm.objetos["instalacao/7za.exe"] = "7za";
        dm.objetos["instalacao/instalacao.zip"] = "zip";
        dm.objetos["instalacao/firebird/firebird-3.0.64.exe"] = "fb64";
        dm.objetos["instalacao/firebird/firebird-3.0.32.exe"] = "fb32";
        dm.objetos["instalacao/firebird/ibexpert.zip"] = "ibx";
        dm.objetos["script/001.sql"] = "create table a;";
        dm.objetos["script/002.sql"] = "create table b;";
    }
    TfrmPrincipal& abrir(const QString& pasta = "C:\\Dorventa\\") {
        janela = std::make_unique<TfrmPrincipal>(nullptr, &interacao);
        janela->edtDiretorioSistema->setText(pasta);
        janela->FormShow();
        eventos.clear();
        return *janela;
    }
    QString host(const QString& w) const { return QString::fromStdString(so->hostPath(w.toStdString())); }
    QStringList wineLog() const {
        return QString::fromUtf8(ler(raiz + "/wine.log")).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir FDir;
    QString raiz;
    TPlataformaTeste* so = nullptr;
    TArmazenamentoDuplo dm;
    TInteracaoRoteiro interacao;
    QStringList eventos;
    std::unique_ptr<TfrmPrincipal> janela;

private:
    std::unique_ptr<platform::ScopedPlatform> FPlataforma;
    std::vector<std::pair<std::string, QByteArray>> FGuardadas;
};

// ---------------------------------------------------------------- catalogue

TEST_F(InstaladorTest, CatalogueRules) {
    struct Caso {
        const char* nome;
        std::vector<const char*> chaves;
        bool listagemFalha, arquivosFalha;
        QStringList versoes;       // items of the version box
        bool editavel;             // the box became an edit box
        QString pasta;             // FPastaExecutavel
        QStringList linhas;        // NOME of the rows
        QString mostrado;          // what the window showed
        QStringList naoCarregados = {};  // executables the table lost
    };
    // NOME holds 250 characters: a longer name stops the loading with its error.
    const std::string cabe = "20.24/" + std::string(246, 'b') + ".exe";
    const std::string longo = "20.24/" + std::string(247, 'c') + ".exe";
    const QString nomeLongo = QString::fromStdString(longo).mid(6);
    const std::vector<Caso> casos = {
        {"version filter, last selected",
         {"2020.05/a.exe", "20.5/b.exe", "2023.04/c.exe", "instalacao/7za.exe"}, false, false,
         {"20.5", "2020.05"}, false, "2020.05", {"a.exe"}, ""},
        {"executables filter and names without the version folder",
         {"20.24/DorventaERP.exe", "20.24/atualizar.exe", "20.24/PDV.exe", "20.24/leia.txt",
          "20.24/PDV.exe.config", "20.24/DorventaERP.exe.bak", "20.24/sub/Y.exe", "velho/20.24/Z.exe",
          "20.24/RELATORIO.EXE"},
         false, false, {"20.24"}, false, "20.24",
         {"PDV.exe", "PDV.exe.config", "atualizar.exe", "sub/Y.exe", "velho/Z.exe"}, ""},
        {"no version folder: the box becomes an edit box", {"instalacao/7za.exe", "script/a.sql"}, false,
         false, {}, true, "", {}, ""},
        {"refused listing (empty)", {}, false, false, {}, true, "", {}, ""},
        {"transport failure of the folder listing", {"20.24/a.exe"}, true, false, {}, false, "", {},
         "erro: Erro ao Carregar Lista!\r\nCould not resolve host"},
        {"a name longer than NOME: the rows before it remain, the rest are not loaded",
         {"20.24/a.exe", cabe.c_str(), longo.c_str(), "20.24/z.exe"}, false, false, {"20.24"}, false, "20.24",
         {"a.exe", QString::fromStdString(cabe).mid(6)},
         "mensagem: O nome \"" + nomeLongo + "\" tem 251 caracteres; o campo NOME aceita no máximo 250.",
         {nomeLongo, "z.exe"}},
        {"transport failure of the file listing", {"20.24/a.exe"}, false, true, {"20.24"}, false, "20.24", {},
         "mensagem: Erro ao Carregar Lista!\r\nConnection refused", {"20.24/*"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dm.objetos.clear();
        for (const char* k : c.chaves) dm.objetos[k] = "x";
        dm.listagemFalha = c.listagemFalha;
        dm.arquivosFalha = c.arquivosFalha;
        eventos.clear();
        janela = std::make_unique<TfrmPrincipal>(nullptr, &interacao);
        janela->show();  // FormShow through the show event, errors through the error display
        QStringList itens;
        for (int i = 0; i < janela->cbbVersao->count(); ++i) itens << janela->cbbVersao->itemText(i);
        EXPECT_EQ(itens, c.versoes);
        EXPECT_EQ(janela->cbbVersao->isEditable(), c.editavel);
        EXPECT_EQ(janela->FPastaExecutavel, c.pasta);
        QStringList linhas;
        for (int i = 0; i < janela->mmtExecutaveis->RecordCount(); ++i) {
            linhas << janela->mmtExecutaveis->Nome(i);
            EXPECT_FALSE(janela->mmtExecutaveis->Checkbox(i));
        }
        EXPECT_EQ(linhas, c.linhas);
        EXPECT_EQ(eventos.join("|"), c.mostrado);
        EXPECT_EQ(janela->FExecutaveisNaoCarregados, c.naoCarregados);
        janela.reset();
    }
}

TEST_F(InstaladorTest, ChoosingAnotherVersionChangesTheFolderButNotTheRows) {
    liberacao();
    auto& w = abrir();
    EXPECT_EQ(w.FPastaExecutavel, "20.24.10.01");
    w.cbbVersao->setCurrentIndex(0);
    w.cbbVersaoExit();
    EXPECT_EQ(w.FPastaExecutavel, "20.24.09.01");
    EXPECT_EQ(w.mmtExecutaveis->RecordCount(), 3);
    // An empty text (typed into the edit-box style) keeps the folder.
    w.cbbVersao->setEditable(true);
    w.cbbVersao->setEditText("");
    w.cbbVersaoExit();
    EXPECT_EQ(w.FPastaExecutavel, "20.24.09.01");
    // The handler runs when the focus leaves the box, also in its typing style.
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    for (const bool editavel : {false, true}) {
        SCOPED_TRACE(editavel);
        w.cbbVersao->setEditable(editavel);
        w.cbbVersao->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w.cbbVersao->hasFocus());
        if (editavel) w.cbbVersao->setEditText("20.25.01.01");
        else w.cbbVersao->setCurrentIndex(1);
        w.edtDiretorioSistema->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(w.FPastaExecutavel, editavel ? "20.25.01.01" : "20.24.10.01");
    }
    // CarregarExeS3 appends the entries of "exe" without filtering.
    dm.objetos["exe/leia.txt"] = "x";
    w.CarregarExeS3();
    EXPECT_EQ(w.mmtExecutaveis->Nome(w.mmtExecutaveis->RecordCount() - 1), "leia.txt");
    // It catches nothing: a name too long for NOME reaches the caller.
    dm.objetos["exe/" + QString(251, 'x')] = "x";
    EXPECT_THROW(w.CarregarExeS3(), Exception);
}

// ---------------------------------------------------------------- downloads

TEST_F(InstaladorTest, BaixarInstalarRetriesOnceRefreshesUtilAndReportsFailures) {
    liberacao();
    struct Caso {
        const char* nome;
        QString arquivo;
        int falhas;
        bool copiaUtil;          // exe\util\ holds a copy before the download
        QStringList esperado;    // events
        QByteArray util;         // exe\util\ copy afterwards (empty: none)
    };
    const QString chave = "20.24.10.01/PDV.exe";
    const std::vector<Caso> casos = {
        {"first attempt fails, second succeeds", "PDV.exe", 1, true,
         {"baixar " + chave, "baixar " + chave}, "20.24.10.01:PDV.exe"},
        {"both attempts fail", "PDV.exe", 2, true,
         {"baixar " + chave, "baixar " + chave,
          "aviso[Erro ao baixar arquivos...]: Error MessageConnection reset by peer"},
         "copia antiga"},
        {"no copy in util", "PDV.exe", 0, false, {"baixar " + chave}, ""},
        {"\"script\" downloads nothing", "script", 0, false, {}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(host("C:\\Dorventa\\")).removeRecursively();
        QDir().mkpath(host("C:\\Dorventa\\exe\\util"));
        if (c.copiaUtil) gravar(host("C:\\Dorventa\\exe\\util\\") + "PDV.exe", "copia antiga");
        auto& w = abrir();
        dm.falhas[chave] = c.falhas;
        w.BaixarInstalar(c.arquivo);
        EXPECT_EQ(eventos, c.esperado);
        EXPECT_EQ(ler(host("C:\\Dorventa\\exe\\util\\") + "PDV.exe"), c.util);
        EXPECT_EQ(w.FNomeArquivo, c.arquivo == "script" ? QString() : c.arquivo);
    }
}

TEST_F(InstaladorTest, NamesThatWouldLeaveTheTargetFolderOrThatWindowsRefusesAreRefused) {
    liberacao();
    QDir().mkpath(host("C:\\Dorventa\\exe\\script"));
    auto& w = abrir();
    for (const QString nome : {"..\\fora.exe", "../fora.exe", "sub/../../fora.exe", "C:\\fora.exe", "C:fora.exe",
                               "\\fora.exe", "/fora.exe", "...\\fora.exe", ". .\\fora.exe", "", "sub\\", "CON.exe",
                               "NUL.exe", "star*.exe", "quote\".exe", "fim.", "fim ", "aux/x.exe", "a<b>.exe",
                               "lpt1.exe", "tab\t.exe"}) {
        SCOPED_TRACE(nome.toStdString());
        dm.objetos[w.FPastaExecutavel + "/" + nome] = "intruso";
        eventos.clear();
        w.BaixarInstalar(nome);
        ASSERT_EQ(eventos.size(), 1);
        EXPECT_TRUE(eventos[0].startsWith("aviso[Erro ao baixar arquivos...]: Nome de arquivo recusado")) << eventos[0].toStdString();
        EXPECT_EQ(w.FNaoInstalados.last(), nome);
    }
    // A nested name that stays inside is fine.
    EXPECT_TRUE(TfrmPrincipal::MotivoNomeRecusado("util/novo.exe").isEmpty());

    // Scripts: a refused name skips that script only, with its message.
    dm.objetos["script/../../../fora.sql"] = "intruso";
    dm.objetos["script/PRN.sql"] = "intruso";
    eventos.clear();
    w.FNaoInstalados.clear();
    w.FPastaScript = "C:\\Dorventa\\exe\\script\\";
    w.BaixarScript();
    ASSERT_EQ(eventos.size(), 4);
    EXPECT_TRUE(eventos[0].startsWith("aviso[Erro ao baixar arquivos...]: Nome de arquivo recusado: \"../../../fora.sql\""));
    EXPECT_EQ(eventos.mid(1, 2), (QStringList{"baixar script/001.sql", "baixar script/002.sql"}));
    EXPECT_TRUE(eventos[3].startsWith("aviso[Erro ao baixar arquivos...]: Nome de arquivo recusado: \"PRN.sql\""));
    EXPECT_EQ(w.FNaoInstalados, (QStringList{"script/../../../fora.sql", "script/PRN.sql"}));
    // Nothing was written outside the installation folder.
    QStringList fora;
    for (const auto& d : {raiz + "/prefix/drive_c", raiz + "/prefix"})
        for (const auto& e : QDir(d).entryList({"fora*"})) fora << e;
    EXPECT_TRUE(fora.isEmpty()) << fora.join(",").toStdString();
}

TEST_F(InstaladorTest, BaixarScriptKeepsPresentScriptsAndStopsAtTheFirstFailure) {
    liberacao();
    dm.objetos["script/003.sql"] = "c";
    auto& w = abrir();
    w.FPastaScript = "C:\\Dorventa\\exe\\script\\";
    gravar(host("C:\\Dorventa\\exe\\script\\") + "velho-002.sql.bak", "x");  // "002.sql" occurs in the listing
    dm.falhas["script/003.sql"] = 1;
    dm.objetos["script/004.sql"] = "d";
    w.BaixarScript();
    EXPECT_EQ(eventos, (QStringList{"baixar script/001.sql", "baixar script/003.sql",
                                    "aviso[Erro ao baixar arquivos...]: Error MessageConnection reset by peer"}));
    EXPECT_FALSE(w.FBaixandoArquivo);
    EXPECT_EQ(ler(host("C:\\Dorventa\\exe\\script\\001.sql")), "create table a;");
    // This script and the rest are what the run did not install.
    EXPECT_EQ(w.FNaoInstalados, (QStringList{"script/003.sql", "script/004.sql"}));
    // An object named like the folder itself ("script/"): refused with its message, the others go on.
    dm.objetos.clear();
    dm.objetos["script/"] = "";
    dm.objetos["script/zz.sql"] = "z";
    eventos.clear();
    w.BaixarScript();
    ASSERT_EQ(eventos.size(), 2);
    EXPECT_TRUE(eventos[0].startsWith("aviso[Erro ao baixar arquivos...]: Nome de arquivo recusado"));
    EXPECT_EQ(eventos[1], "baixar script/zz.sql");
    // A listing that fails: every script is missing.
    dm.arquivosFalha = true;
    w.FNaoInstalados.clear();
    w.BaixarScript();
    EXPECT_EQ(w.FNaoInstalados, QStringList{"script/*"});
    dm.arquivosFalha = false;
    // ListarArquivosPasta lists every entry, hidden ones too, each line ended by CR LF.
    gravar(host("C:\\Dorventa\\exe\\script\\.oculto"), "h");
    EXPECT_EQ(w.ListarArquivosPasta("C:\\Dorventa\\exe\\script\\"),
              "C:\\Dorventa\\exe\\script\\.oculto\r\nC:\\Dorventa\\exe\\script\\001.sql\r\n"
              "C:\\Dorventa\\exe\\script\\velho-002.sql.bak\r\nC:\\Dorventa\\exe\\script\\zz.sql\r\n");
}

TEST_F(InstaladorTest, ProgressShowsNameAndSixtyFourBitCounts) {
    liberacao();
    auto& w = abrir();
    QStringList vistos;
    QList<int> barras;
    dm.tamanhoAnunciado = 5'000'000'000LL;
    QDir().mkpath(host("C:\\Dorventa\\"));
    dm.aoProgredir = [&](std::int64_t, std::int64_t) {
        vistos << w.lblDownload->text();
        barras << w.pbDownload->maximum() << w.pbDownload->value();
        EXPECT_FALSE(w.lblDownload->isHidden());
    };
    w.BaixarS3("C:\\Dorventa\\7za.exe", "instalacao");
    EXPECT_EQ(vistos, QStringList{"Baixando 7za.exe: 2500000000 de 5000000000"});
    ASSERT_EQ(barras.size(), 2);
    EXPECT_GT(barras[0], 0);
    EXPECT_EQ(barras[1] * 2, barras[0]);
    // Afterwards the display is reset and hidden.
    EXPECT_TRUE(w.lblDownload->isHidden());
    EXPECT_TRUE(w.pbDownload->isHidden());
    EXPECT_EQ(w.lblDownload->text(), "");
}

// ---------------------------------------------------------------- batch files

TEST_F(InstaladorTest, BatchFilesByteForByte) {
    liberacao();
    const QByteArray F = "C:\\Dorventa\\";
    struct Caso {
        const char* nome;
        std::uint16_t arquitetura;
        std::vector<const char*> desinstaladores;  // Windows paths that exist
        std::function<void(TfrmPrincipal&)> passo;
        const char* arquivo;
        QByteArray conteudo;
        QStringList executados;   // what wine ran
    };
    const QByteArray fb64 = "\"C:\\Program Files\\Firebird\\Firebird_2_5\\unins000.exe\"\r\n";
    const QByteArray fb32 = "\"C:\\Program Files (x86)\\Firebird\\Firebird_2_5\\unins000.exe\"\r\n";
    const QString wineBat = "wine C:\\Dorventa\\instalacao.bat Run As Administrator";
    const std::vector<Caso> casos = {
        {"system package", platform::ArchAmd64, {}, [](TfrmPrincipal& w) { w.BaixarSistema(); }, "instalacao.bat",
         "\"" + F + "7za.exe\" x \"" + F + "instalacao.zip\" -o\"" + F + "\"\r\n", {wineBat}},
        {"Firebird 64-bit, no 2.5", platform::ArchAmd64, {}, [](TfrmPrincipal& w) { w.BaixarFB(); }, "instalacao.bat",
         "\"" + F + "firebird-3.0.64.exe\"  /SP- /VERYSILENT /COPYFBCLIEN /NORESTART\r\n", {wineBat}},
        {"Firebird 32-bit, 2.5 under Program Files (x86)", platform::ArchIntel,
         {"C:\\Program Files (x86)\\Firebird\\Firebird_2_5\\unins000.exe"}, [](TfrmPrincipal& w) { w.BaixarFB(); },
         "instalacao.bat", fb32 + "\"" + F + "firebird-3.0.32.exe\"  /SP- /VERYSILENT /COPYFBCLIEN /NORESTART\r\n",
         {wineBat}},
        {"Firebird, both 2.5 uninstallers: only the first", platform::ArchAmd64,
         {"C:\\Program Files\\Firebird\\Firebird_2_5\\unins000.exe",
          "C:\\Program Files (x86)\\Firebird\\Firebird_2_5\\unins000.exe"},
         [](TfrmPrincipal& w) { w.BaixarFB(); }, "instalacao.bat",
         fb64 + "\"" + F + "firebird-3.0.64.exe\"  /SP- /VERYSILENT /COPYFBCLIEN /NORESTART\r\n", {wineBat}},
        {"IBExpert", platform::ArchAmd64, {}, [](TfrmPrincipal& w) { w.BaixarIbExpert(); }, "instalacao.bat",
         "\"" + F + "7za.exe\" x \"" + F + "ibexpert.zip\" -o\"" + F + "\\ibexpert\"\r\n", {wineBat}},
        {"CAPICOM 64-bit", platform::ArchAmd64, {}, [](TfrmPrincipal& w) { w.InstalarCapicom(); }, "copyfiles.bat",
         "xcopy \"" + F + "util\\capicom\\msxml5r.dll\"  \"C:\\windows\\SysWOW64\\\" /Y\r\n"
         "xcopy \"" + F + "util\\capicom\\msxml5.dll\"   \"C:\\windows\\SysWOW64\\\" /Y\r\n"
         "xcopy \"" + F + "util\\capicom\\capicom.dll\"   \"C:\\windows\\SysWOW64\\\" /Y\r\n"
         "xcopy \"" + F + "util\\capicom\\instala.bat\"   \"C:\\windows\\SysWOW64\\\" /Y\r\n",
         {"wine C:\\Dorventa\\copyfiles.bat Run As Administrator",
          "wine C:\\windows\\SysWOW64\\instala.bat Run As Administrator"}},
        {"CAPICOM 32-bit", platform::ArchIntel, {}, [](TfrmPrincipal& w) { w.InstalarCapicom(); }, "copyfiles.bat",
         "xcopy \"" + F + "util\\capicom\\msxml5r.dll\"   \"C:\\windows\\System32\\\" /Y\r\n"
         "xcopy \"" + F + "util\\capicom\\msxml5.dll\"   \"C:\\windows\\System32\\\" /Y\r\n"
         "xcopy \"" + F + "util\\capicom\\capicom.dll\"   \"C:\\windows\\System32\\\" /Y\r\n"
         "xcopy \"" + F + "util\\capicom\\instala.bat\"   \"C:\\windows\\System32\\\" /Y\r\n",
         {"wine C:\\Dorventa\\copyfiles.bat Run As Administrator",
          "wine C:\\windows\\System32\\instala.bat Run As Administrator"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(raiz + "/prefix/drive_c/Program Files").removeRecursively();
        QDir(raiz + "/prefix/drive_c/Program Files (x86)").removeRecursively();
        QDir(host("C:\\Dorventa\\")).removeRecursively();
        QFile::remove(raiz + "/wine.log");
        so->arquitetura = c.arquitetura;
        for (const char* d : c.desinstaladores) gravar(host(d), "unins");
        // The CAPICOM registration script must exist for the shell to start it.
        gravar(raiz + "/prefix/drive_c/windows/SysWOW64/instala.bat", "@echo off\r\n");
        gravar(raiz + "/prefix/drive_c/windows/System32/instala.bat", "@echo off\r\n");
        QDir().mkpath(host(F));
        auto& w = abrir();
        c.passo(w);
        EXPECT_EQ(ler(host(F + c.arquivo)), c.conteudo);
        EXPECT_EQ(wineLog(), c.executados);
    }
}

TEST_F(InstaladorTest, SystemPackageIsNotUnpackedOverAnEarlierInstallation) {
    liberacao();
    QDir().mkpath(host("C:\\Dorventa\\exe"));
    auto& w = abrir();
    w.BaixarSistema();
    EXPECT_EQ(eventos, (QStringList{"baixar instalacao/7za.exe", "baixar instalacao/instalacao.zip"}));
    EXPECT_EQ(ler(host("C:\\Dorventa\\instalacao.zip")), "zip");
    EXPECT_TRUE(wineLog().isEmpty());
}

TEST_F(InstaladorTest, ExecutarAguardarKeepsTheWindowResponsiveWithoutBurningACore) {
    auto& w = abrir();
    gravar(host("C:\\espera.sh"), "#!/bin/sh\nsleep 1\n", true);
    int ticks = 0;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
    t.start(25);
    const std::clock_t cpu0 = std::clock();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(w.ExecutarAguardar("C:\\espera.sh"));
    const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    EXPECT_GE(relogio.elapsed(), 950);
    EXPECT_GE(ticks, 15);     // events kept flowing while it waited
    EXPECT_LT(cpu, 0.3);      // and the thread slept in between
    // A file the shell cannot start: false at once.
    EXPECT_FALSE(w.ExecutarAguardar("C:\\nao-existe.exe"));
}

TEST_F(InstaladorTest, PastaWindowsAndSalvarArquivo) {
    auto& w = abrir();
    EXPECT_EQ(w.PastaWindows(), "C:\\windows");
    so->windowsFalha = true;
    try {
        w.PastaWindows();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não foi possível obter o local dos  Meus Documentos.");
    }
    RegistrarRecursosPrograma();
    QDir().mkpath(host("C:\\Dorventa\\"));
    w.SalvarArquivo("exemplo", "txt");
    EXPECT_EQ(eventos, QStringList{"mensagem: C:\\Dorventa\\exemplo.txt"});
    EXPECT_EQ(ler(host("C:\\Dorventa\\exemplo.txt")), ler(":/rcdata/exemplo"));
    EXPECT_FALSE(ler(":/rcdata/exemplo").isEmpty());
    EXPECT_THROW(w.SalvarArquivo("nao-existe", "txt"), EResNotFound);
}

// ---------------------------------------------------------------- shortcuts

TEST_F(InstaladorTest, ShortcutTargets) {
    QStringList links;
    so->links = &links;
    struct Caso {
        QString pasta;
        QString alvo1, dir1, alvo2, dir2;
    };
    const std::vector<Caso> casos = {
        {"C:\\Dorventa\\", "C:\\DORVENTA\\EXE\\DorventaERP.exe", "C:\\DORVENTA\\EXE\\",
         "C:\\DORVENTA\\util\\SUPORTE SISTEMA.exe", "C:\\DORVENTA\\util\\"},
        {"C:\\Dorventa\\exe\\", "C:\\DORVENTA\\EXE\\DorventaERP.exe", "C:\\DORVENTA\\EXE\\",
         "C:\\DORVENTA\\util\\SUPORTE SISTEMA.exe", "C:\\DORVENTA\\util\\"},
        {"D:\\Sistemas\\Codexe\\", "D:\\SISTEMAS\\CODEXE\\DorventaERP.exe", "D:\\SISTEMAS\\CODEXE\\",
         "D:\\SISTEMAS\\CODutil\\SUPORTE SISTEMA.exe", "D:\\SISTEMAS\\CODutil\\"},
    };
    auto& w = abrir();
    const QString D = w.DirDesktop;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pasta.toStdString());
        links.clear();
        w.edtDiretorioSistema->setText(c.pasta);
        w.CriarAtalho();
        EXPECT_EQ(links, (QStringList{
                             "desc=DORVENTA path=" + c.alvo1 + " args= dir=" + c.dir1 + " save=" + D + "\\DORVENTA ERP.lnk",
                             "desc=SUPORTE SISTEMA path=" + c.alvo2 + " args= dir=" + c.dir2 + " save=" + D +
                                 "\\SUPORTE SISTEMA.lnk"}));
    }
}

// ---------------------------------------------------------------- the run

TEST_F(InstaladorTest, RunOrderWithAllTasks) {
    liberacao();
    QDir().mkpath(host("C:\\Dorventa\\exe"));  // an earlier installation: the package is not unpacked
    gravar(raiz + "/prefix/drive_c/windows/SysWOW64/instala.bat", "@echo off\r\n");
    auto& w = abrir();
    w.cbbComponentes->setCurrentIndex(2);
    w.mmtExecutaveis->SetCheckbox(1, true);  // Retaguarda.exe
    for (auto* c : {w.chkFirebird, w.chkIbExpert, w.chkScript, w.chkCapicom}) c->setChecked(true);
    w.btnInstalarClick();
    const QString V = "20.24.10.01/";
    EXPECT_EQ(eventos, (QStringList{"baixar instalacao/7za.exe", "baixar instalacao/instalacao.zip",
                                    "baixar instalacao/firebird/firebird-3.0.64.exe", "baixar instalacao/7za.exe",
                                    "baixar instalacao/firebird/ibexpert.zip", "baixar " + V + "DorventaERP.exe",
                                    "baixar " + V + "Retaguarda.exe", "baixar script/001.sql",
                                    "baixar script/002.sql", "baixar " + V + "atualizar.exe",
                                    "mensagem: Sistema Instalado com Sucesso!"}));
    EXPECT_EQ(wineLog(), (QStringList{"wine C:\\Dorventa\\instalacao.bat Run As Administrator",
                                      "wine C:\\Dorventa\\instalacao.bat Run As Administrator",
                                      "wine C:\\Dorventa\\copyfiles.bat Run As Administrator",
                                      "wine C:\\windows\\SysWOW64\\instala.bat Run As Administrator"}));
    EXPECT_EQ(w.btnFechar->text(), "Concluir");
    EXPECT_TRUE(QFile::exists(raiz + "/home/Desktop/DORVENTA ERP.desktop"));
    EXPECT_TRUE(QFile::exists(raiz + "/home/Desktop/SUPORTE SISTEMA.desktop"));
    EXPECT_EQ(w.FPastaScript, "C:\\Dorventa\\exe\\script\\");
    EXPECT_FALSE(w.btnInstalar->isEnabled());
    EXPECT_FALSE(w.btnVoltar->isEnabled());
    EXPECT_FALSE(w.btnProximo->isEnabled());
    EXPECT_EQ(w.pgcPrincipal->activePage(), w.tbsInstalando);
}

TEST_F(InstaladorTest, RunWithNoTasksAndCompleteType) {
    liberacao();
    QDir().mkpath(host("C:\\Dorventa\\exe"));
    auto& w = abrir();
    w.cbbComponentes->setCurrentIndex(1);  // every row, ticked or not
    w.btnInstalarClick();
    const QString V = "20.24.10.01/";
    EXPECT_EQ(eventos, (QStringList{"baixar instalacao/7za.exe", "baixar instalacao/instalacao.zip",
                                    "baixar " + V + "DorventaERP.exe", "baixar " + V + "PDV.exe",
                                    "baixar " + V + "Retaguarda.exe", "baixar " + V + "atualizar.exe",
                                    "baixar " + V + "atualizar.exe", "mensagem: Sistema Instalado com Sucesso!"}));
}

TEST_F(InstaladorTest, RunFailures) {
    struct Caso {
        const char* nome;
        const char* chaveAusente;
        bool respostaSim;
        bool semLink;          // the shell's link object cannot be created
        bool atalhos;          // the shortcuts exist afterwards
    };
    const std::vector<Caso> casos = {
        {"updater missing at step 12", "20.24.10.01/atualizar.exe", false, false, true},
        {"first download fails, Yes: the folder holds instalacao.bat and stays", "instalacao/7za.exe", true, false,
         false},
        {"no link object at step 10", "", false, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        so->semLink = c.semLink;
        QDir(host("C:\\Dorventa\\")).removeRecursively();
        QDir(raiz + "/home/Desktop").removeRecursively();
        QDir().mkpath(raiz + "/home/Desktop");
        dm.objetos.clear();
        liberacao();
        dm.objetos.erase(c.chaveAusente);
        interacao.respostaSim = c.respostaSim;
        auto& w = abrir();
        w.btnInstalarClick();
        ASSERT_FALSE(eventos.isEmpty());
        EXPECT_EQ(eventos.last(), "pergunta: Erro ao Instalar Sistema, Deseja apagar todas informacoes?");
        EXPECT_FALSE(eventos.join("|").contains("Sucesso"));
        EXPECT_EQ(w.btnFechar->text(), "Fechar");
        EXPECT_TRUE(QFile::exists(host("C:\\Dorventa\\instalacao.bat")));
        EXPECT_EQ(QFile::exists(raiz + "/home/Desktop/DORVENTA ERP.desktop"), c.atalhos);
    }
}

// What the run could not install is listed at its end instead of the success
// message, and the run still ends in "Concluir".
TEST_F(InstaladorTest, TheRunListsWhatItDidNotInstall) {
    const QString longo = QString(247, 'c') + ".exe";
    const QString desktop = QString::fromStdString(so->windowsPath((raiz + "/home/Desktop").toStdString()));
    struct Caso {
        const char* nome;
        int tipo;                                   // installation type
        std::function<void()> preparar;             // before the window opens
        std::function<void(TfrmPrincipal&)> marcar; // before Instalar
        QStringList faltam;                         // listed at the end (empty: success)
    };
    const std::vector<Caso> casos = {
        {"nothing missing", 0, [] {}, [](TfrmPrincipal&) {}, {}},
        {"both attempts at the main executable fail", 0,
         [&] { dm.falhas["20.24.10.01/DorventaERP.exe"] = 2; }, [](TfrmPrincipal&) {}, {"DorventaERP.exe"}},
        {"complete type: the executables the table could not hold", 1,
         [&] {
             dm.objetos["20.24.10.01/" + longo] = "x";
             dm.objetos["20.24.10.01/zz.exe"] = "x";
         },
         [](TfrmPrincipal&) {}, {longo, "zz.exe"}},
        {"compact type: the same table loses nothing asked for", 0,
         [&] { dm.objetos["20.24.10.01/" + longo] = "x"; }, [](TfrmPrincipal&) {}, {}},
        {"a refused script, a failed one and the one after it", 0,
         [&] {
             dm.objetos["script/../../../evil.sql"] = "x";
             dm.falhas["script/001.sql"] = 1;
         },
         [](TfrmPrincipal& w) { w.chkScript->setChecked(true); },
         {"script/../../../evil.sql", "script/001.sql", "script/002.sql"}},
        {"CAPICOM's registration script that the shell cannot start", 0, [] {},
         [](TfrmPrincipal& w) { w.chkCapicom->setChecked(true); }, {"C:\\windows\\SysWOW64\\instala.bat"}},
        {"shortcuts on a desktop folder that is missing", 0, [&] { QDir(raiz + "/home/Desktop").removeRecursively(); },
         [](TfrmPrincipal&) {}, {desktop + "\\DORVENTA ERP.lnk", desktop + "\\SUPORTE SISTEMA.lnk"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dm.objetos.clear();
        dm.falhas.clear();
        liberacao();
        QDir(host("C:\\Dorventa\\")).removeRecursively();
        QDir().mkpath(host("C:\\Dorventa\\exe"));
        c.preparar();
        auto& w = abrir();
        w.cbbComponentes->setCurrentIndex(c.tipo);
        c.marcar(w);
        w.btnInstalarClick();
        ASSERT_FALSE(eventos.isEmpty());
        EXPECT_EQ(eventos.last(), c.faltam.isEmpty() ? "mensagem: Sistema Instalado com Sucesso!"
                                                     : "aviso: Sistema instalado, mas estes itens não foram instalados:\r\n" +
                                                           c.faltam.join("\r\n"));
        EXPECT_EQ(eventos.filter("Sucesso").isEmpty(), !c.faltam.isEmpty());
        EXPECT_EQ(w.FNaoInstalados, c.faltam);
        EXPECT_EQ(w.btnFechar->text(), "Concluir");
    }
}

// A folder on a drive that does not exist, or with names Windows refuses, makes
// the run take its failure path, and nothing is created for it on the host.
TEST_F(InstaladorTest, FoldersWindowsCannotHaveTakeTheFailurePath) {
    liberacao();
    for (const QString pasta : {"Q:\\x\\", "C:\\Dor<ven>ta|?*\\", "C:\\CON\\", "C:\\Dorventa.\\"}) {
        SCOPED_TRACE(pasta.toStdString());
        auto& w = abrir(pasta);
        w.btnInstalarClick();
        EXPECT_EQ(eventos, QStringList{"pergunta: Erro ao Instalar Sistema, Deseja apagar todas informacoes?"});
        EXPECT_EQ(w.btnFechar->text(), "Fechar");
        EXPECT_FALSE(QFile::exists(raiz + "/prefix/dosdevices/q:"));
        EXPECT_EQ(QDir(raiz + "/prefix/drive_c").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"windows"});
        // Downloads and batch files refuse such paths themselves, with the error Windows gives.
        try {
            w.BaixarS3(pasta + "7za.exe", "instalacao");
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_TRUE(e.Message().startsWith("Não é possível criar o arquivo \"" + pasta + "7za.exe\". The "))
                << e.Message().toStdString();
        }
        EXPECT_THROW(w.InstalarCapicom(), EFCreateError);
    }
}

// The updater and the copies in exe\util\ stay as they were when their
// replacement fails.
TEST_F(InstaladorTest, FilesAreKeptWhenTheirReplacementFails) {
    liberacao();
    gravar(host("C:\\Dorventa\\exe\\") + "atualizar.exe", "atualizador antigo");
    gravar(host("C:\\Dorventa\\exe\\util\\") + "PDV.exe", "copia antiga");
    auto& w = abrir();
    dm.falhas["20.24.10.01/atualizar.exe"] = 1;
    EXPECT_THROW(w.BaixarAtualizarexe(), Exception);
    EXPECT_EQ(ler(host("C:\\Dorventa\\exe\\") + "atualizar.exe"), "atualizador antigo");
    w.BaixarAtualizarexe();
    EXPECT_EQ(ler(host("C:\\Dorventa\\exe\\") + "atualizar.exe"), "20.24.10.01:atualizar.exe");

    so->copiaFalha = true;
    w.BaixarInstalar("PDV.exe");
    EXPECT_EQ(ler(host("C:\\Dorventa\\exe\\") + "PDV.exe"), "20.24.10.01:PDV.exe");
    EXPECT_EQ(ler(host("C:\\Dorventa\\exe\\util\\") + "PDV.exe"), "copia antiga");
}

// ---------------------------------------------------------------- FTP transfer with progress

// The window's FTP client against the local FTP service (scripts/services/ftp.sh). Each
// progress event is recorded as the window shows it just before and just after its
// handler runs.
class InstaladorFTPTest : public InstaladorTest {
protected:
    struct Evento {
        bool baixando;
        qint64 contagem;
        QString antes, depois;
        int barra, maximo;
        bool visivel;
    };
    void SetUp() override {
        InstaladorTest::SetUp();
        REQUER_FTP(servidor);
        pasta = servidor.PastaPropria(QStringLiteral("instalador"));
        mil = QByteArray(1000, Qt::Uninitialized);
        for (int i = 0; i < 1000; ++i) mil[i] = static_cast<char>(i * 7 + i / 13);
        servidor.Colocar(pasta + "/mil.bin", mil);
    }
    void TearDown() override {
        QDir(servidor.Raiz + '/' + pasta).removeRecursively();
        InstaladorTest::TearDown();
    }
    TfrmPrincipal& abrirFTP() {
        auto& w = abrir();
        w.FIdFTP->Host = servidor.Host;
        w.FIdFTP->Porta = servidor.Porta;
        w.FIdFTP->Usuario = servidor.Usuario;
        w.FIdFTP->setSenha(servidor.Senha);
        w.FIdFTP->OnWork = [this, &w](TClienteFTP::TModoTrabalho modo, qint64 n) {
            Evento e{w.FBaixandoArquivo, n, w.lblDownload->text(), QString(), 0, 0, false};
            w.FIdFTPWork(w.FIdFTP.get(), modo, n);
            e.depois = w.lblDownload->text();
            e.barra = w.pbDownload->value();
            e.maximo = w.pbDownload->maximum();
            e.visivel = !w.pbDownload->isHidden() && !w.lblDownload->isHidden();
            eventos_ << e;
        };
        QDir().mkpath(host("C:\\Dorventa\\"));
        return w;
    }
    void displayLimpo(TfrmPrincipal& w) {
        EXPECT_TRUE(w.lblDownload->isHidden());
        EXPECT_TRUE(w.pbDownload->isHidden());
        EXPECT_EQ(w.lblDownload->text(), "");
        EXPECT_EQ(w.pbDownload->value(), 0);
        EXPECT_EQ(w.FTamanhoArquivo, 0);
        EXPECT_FALSE(w.FBaixandoArquivo);
    }

    teste::ServidorFTP servidor = teste::ServidorFTP::Local();
    QString pasta;
    QByteArray mil;
    QList<Evento> eventos_;
};

TEST_F(InstaladorFTPTest, ProgressOfAThousandByteFile) {
    auto& w = abrirFTP();
    w.FNomeArquivo = "mil.bin";
    w.BaixarArquivo("mil.bin", "C:\\Dorventa\\mil.bin", pasta);
    EXPECT_EQ(ler(host("C:\\Dorventa\\mil.bin")), mil);

    // The listing's events come first and leave the display as it was.
    qsizetype i = 0;
    for (; i < eventos_.size() && !eventos_[i].baixando; ++i) {
        EXPECT_GT(eventos_[i].contagem, 0);
        EXPECT_EQ(eventos_[i].depois, eventos_[i].antes);
        EXPECT_FALSE(eventos_[i].visivel);
    }
    EXPECT_GT(i, 0) << "no event during the listing";
    ASSERT_LT(i, eventos_.size()) << "no event during the transfer";
    EXPECT_EQ(eventos_[i].antes, "Baixando mil.bin: 0 de 1000");
    const Evento& ultimo = eventos_.last();
    EXPECT_TRUE(ultimo.baixando);
    EXPECT_EQ(ultimo.depois, "Baixando mil.bin: 1000 de 1000");
    EXPECT_EQ(ultimo.barra, 1000);
    EXPECT_EQ(ultimo.maximo, 1000);
    EXPECT_TRUE(ultimo.visivel);
    displayLimpo(w);
}

// Every failure: the display reset and hidden, the old file untouched, the Part's
// message; a later transfer starts from a clean display.
TEST_F(InstaladorFTPTest, FailuresResetTheDisplayAndKeepTheOldFile) {
    auto& w = abrirFTP();
    const struct {
        const char* nome;
        const char* origem;
        QString pasta;
        const char* destino;
    } casos[] = {
        {"missing file", "nao-existe.bin", pasta, "C:\\Dorventa\\mil.bin"},
        {"missing folder", "mil.bin", pasta + "/nao-existe", "C:\\Dorventa\\mil.bin"},
        {"destination folder missing", "mil.bin", pasta, "C:\\Dorventa\\nao-existe\\mil.bin"},
        {"name Windows refuses", "mil.bin", pasta, "C:\\Dorventa\\mil?.bin"},
    };
    gravar(host("C:\\Dorventa\\mil.bin"), "antigo");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        w.FNomeArquivo = "mil.bin";
        try {
            w.BaixarArquivo(caso.origem, caso.destino, caso.pasta);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Erro ao baixar mil.bin");
        }
        displayLimpo(w);
        EXPECT_EQ(ler(host("C:\\Dorventa\\mil.bin")), "antigo");
        EXPECT_EQ(QDir(host("C:\\Dorventa\\")).entryList(QDir::Files | QDir::Hidden), QStringList{"mil.bin"});
    }
    // A wrong password, then the next transfer on the same window.
    w.FIdFTP->Desconectar();
    w.FIdFTP->setSenha(servidor.Senha + "x");
    EXPECT_THROW(w.BaixarArquivo("mil.bin", "C:\\Dorventa\\mil.bin", pasta), Exception);
    displayLimpo(w);
    w.FIdFTP->setSenha(servidor.Senha);
    eventos_.clear();
    w.BaixarArquivo("mil.bin", "C:\\Dorventa\\mil.bin", pasta);
    EXPECT_EQ(ler(host("C:\\Dorventa\\mil.bin")), mil);
    const auto primeiro = std::find_if(eventos_.begin(), eventos_.end(), [](const Evento& e) { return e.baixando; });
    ASSERT_NE(primeiro, eventos_.end());
    EXPECT_EQ(primeiro->antes, "Baixando mil.bin: 0 de 1000");
}

// Past 2^31 - 1 bytes the bar counts in larger units; the label keeps the exact bytes.
TEST_F(InstaladorFTPTest, SizesPastTwoGibibytes) {
    auto& w = abrirFTP();
    w.FNomeArquivo = "grande.iso";
    w.FTamanhoArquivo = 5'000'000'000LL;
    w.FBaixandoArquivo = true;
    w.FIdFTPWork(w.FIdFTP.get(), TClienteFTP::wmRead, 2'500'000'000LL);
    EXPECT_EQ(w.lblDownload->text(), "Baixando grande.iso: 2500000000 de 5000000000");
    EXPECT_EQ(w.pbDownload->value() * 2, w.pbDownload->maximum());
    w.FIdFTPWork(w.FIdFTP.get(), TClienteFTP::wmRead, 6'000'000'000LL);  // kept within the range
    EXPECT_EQ(w.lblDownload->text(), "Baixando grande.iso: 5000000000 de 5000000000");
    EXPECT_EQ(w.pbDownload->value(), w.pbDownload->maximum());
}

} // namespace

// The run's record of where the time went: phases summed by kind in a fixed order,
// downloads and runs item by item, kinds without a phase left out.
TEST(FasesInstalacao, SummaryByKind) {
    TFasesInstalacao f;
    f.Adicionar(TFasesInstalacao::Download, "instalacao/7za.exe", 250'000'000, 1048576);
    f.Adicionar(TFasesInstalacao::Listagem, "versões", 30'000'000);
    f.Adicionar(TFasesInstalacao::Download, "20.24.10.01/DorventaERP.exe", 750'000'000, 3 * 1048576);
    f.Adicionar(TFasesInstalacao::Listagem, "20.24.10.01", 20'000'000);
    f.Adicionar(TFasesInstalacao::Execucao, "C:\\D\\instalacao.bat", 1'500'000'000);
    f.Adicionar(TFasesInstalacao::Copia, "DorventaERP.exe", 170'000'000);
    EXPECT_EQ(f.Resumo(), (QStringList{"Tempos da instalação: total 0,00 s",
                                       "  listagens 0,05 s (2)",
                                       "  downloads 1,00 s, 4,0 MiB (4 MiB/s)",
                                       "    instalacao/7za.exe 0,25 s, 1,0 MiB",
                                       "    20.24.10.01/DorventaERP.exe 0,75 s, 3,0 MiB",
                                       "  programas e arquivos de lote executados 1,50 s",
                                       "    C:\\D\\instalacao.bat 1,50 s",
                                       "  cópias em exe\\util 0,17 s"}));

    // With the run's clock, the time no phase accounts for closes the summary.
    QElapsedTimer desde;
    desde.start();
    TFasesInstalacao g;
    g.Iniciar(desde);
    { TFasesInstalacao::Medida m(g, TFasesInstalacao::Atalhos, QString()); }
    const QStringList r = g.Resumo();
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r[1].startsWith("  atalhos 0,0")) << r[1].toStdString();
    EXPECT_TRUE(r[2].startsWith("  outros 0,0")) << r[2].toStdString();
}
