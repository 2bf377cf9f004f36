// The wizard window: start-up, the Próximo/Voltar state machine, the summary,
// the folder edit's keys and chooser, the architecture test.
#include "PosixPlatform.h"
#include "TMemTable.h"
#include "fmPrincipal.h"
#include "uAplicacao.h"
#include "uArmazenamento.h"

#include "Exceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>
#include <qpa/qplatformwindow.h>

#include <deque>
#include <filesystem>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The real POSIX layer in a temporary prefix, with a desktop that can fail and
// an architecture that can be chosen.
class TestPlatform : public platform::posix::PosixPlatform {
public:
    bool desktopFails = false;
    std::uint16_t arch = platform::ArchAmd64;
    std::optional<std::string> specialFolder(platform::SpecialFolder k) override {
        if (k == platform::SpecialFolder::Desktop && desktopFails) return std::nullopt;
        return PosixPlatform::specialFolder(k);
    }
    std::uint16_t nativeProcessorArchitecture() override { return arch; }
};

// The title the platform gives a window (some append the application's display name).
struct PlatformTitle : QPlatformWindow {
    using QPlatformWindow::formatWindowTitle;
};

// A bucket whose folder listing fails a number of times; every download runs a
// hook (a user acting during the run) and then fails, which ends the run.
struct StorageDouble : TArmazenamento {
    int folderFailures = 0;
    std::function<void()> duringDownload;
    QStringList FolderList() override {
        if (folderFailures > 0) {
            --folderFailures;
            throw Exception("Erro ao Carregar Lista!\r\nCould not connect to server");
        }
        return {"20.24.10.01", "instalacao"};
    }
    QStringList FileList(const QString& d) override { return {d + "/DorventaERP.exe", d + "/PDV.exe"}; }
    void DownloadObject(const QString&, const QString& arquivo, const TProgresso&) override {
        if (duringDownload) duringDownload();
        throw Exception("Error Message404 NoSuchKey: " + arquivo);
    }
};

struct ScriptedInteraction : TInteracao {
    QStringList shown;
    QString chosen;            // what the chooser answers; empty = cancelled
    QStringList chooserNames;  // file names the chooser was opened with
    QStringList chooserFolders;  // folders it was opened at
    std::deque<bool> retryAnswers;  // answers to the error box with a retry; then "Cancel"
    bool erroTentarNovamente(const QString& t) override {
        shown << "tentar:" + t;
        if (retryAnswers.empty()) return false;
        const bool a = retryAnswers.front();
        retryAnswers.pop_front();
        return a;
    }
    void erro(const QString& t) override { shown << "erro:" + t; }
    void aviso(const QString& t) override { shown << "aviso:" + t; }
    void mensagem(const QString& t) override { shown << "mensagem:" + t; }
    bool perguntaErroSimNao(const QString& t) override {
        shown << "pergunta:" + t;
        return false;
    }
    QString escolherArquivo(QWidget*, const QString& nome, const QString& pasta) override {
        chooserNames << nome;
        chooserFolders << pasta;
        return chosen;
    }
};

class WizardTest : public ::testing::Test {
protected:
    // The application as the installer sets it up: fonts, translations, name.
    static void SetUpTestSuite() { ConfigurarAplicacao(); }
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FOldPrefix = qgetenv("WINEPREFIX");
        FOldHome = qgetenv("HOME");
        // The window creates its storage module; these tests never reach a bucket,
        // so every connection is sent to a closed port.
        for (const char* v : {"DORVENTA_S3_ACCESS_KEY_ID", "DORVENTA_S3_SECRET_ACCESS_KEY", "DORVENTA_S3_PROTOCOL",
                              "DORVENTA_S3_CONNECT_TO", "DORVENTA_S3_ENDPOINT", "DORVENTA_S3_CA_FILE"}) {
            FOldEnv.emplace_back(v, qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
            qunsetenv(v);
        }
        qputenv("DORVENTA_S3_ACCESS_KEY_ID", "AKIDTESTE");
        qputenv("DORVENTA_S3_SECRET_ACCESS_KEY", "teste");
        qputenv("DORVENTA_S3_PROTOCOL", "http");
        qputenv("DORVENTA_S3_CONNECT_TO", "::127.0.0.1:1");
        qputenv("WINEPREFIX", (FDir.path() + "/prefix").toUtf8());
        qputenv("HOME", (FDir.path() + "/home").toUtf8());
        std::filesystem::create_directories((FDir.path() + "/prefix/drive_c/windows").toStdString());
        std::filesystem::create_directories((FDir.path() + "/home/Desktop").toStdString());
        auto p = std::make_unique<TestPlatform>();
        FPlatform = p.get();
        FScope = std::make_unique<platform::ScopedPlatform>(std::move(p));
    }
    void TearDown() override {
        FForm.reset();
        setArmazenamentoInstalado(nullptr);
        FScope.reset();
        qputenv("WINEPREFIX", FOldPrefix);
        qputenv("HOME", FOldHome);
        for (const auto& [k, v] : FOldEnv) {
            if (v) qputenv(k, *v);
            else qunsetenv(k);
        }
    }
    TfrmPrincipal& form() {
        if (!FForm) FForm = std::make_unique<TfrmPrincipal>(nullptr, &FUi);
        return *FForm;
    }
    // The window on screen and active, with the bucket double behind it.
    TfrmPrincipal& shownForm() {
        setArmazenamentoInstalado(&FStorage);
        auto& f = form();
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    QString hostOf(const QString& winPath) {
        return QString::fromStdString(FPlatform->hostPath(winPath.toStdString()));
    }

    QTemporaryDir FDir;
    QByteArray FOldPrefix, FOldHome;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> FOldEnv;
    TestPlatform* FPlatform = nullptr;
    std::unique_ptr<platform::ScopedPlatform> FScope;
    ScriptedInteraction FUi;
    StorageDouble FStorage;
    std::unique_ptr<TfrmPrincipal> FForm;
};

// A key pressed by the user: it goes to whatever has the focus.
void press(TfrmPrincipal& f, Qt::Key key) { QTest::keyClick(f.windowHandle(), key); }

// Visible state of the wizard: current page, tab caption, Voltar/Próximo/Instalar shown.
std::string state(TfrmPrincipal& f) {
    auto shown = [&](QWidget* w) { return w->isVisibleTo(&f) ? '1' : '0'; };
    return f.pgcPrincipal->activePage()->objectName().toStdString() + "|" +
           f.pgcPrincipal->tabCaption().toStdString() + "|" + shown(f.btnVoltar) + shown(f.btnProximo) +
           shown(f.btnInstalar);
}

TEST_F(WizardTest, StartsOnTheFirstPageWithItsControls) {
    auto& f = form();
    EXPECT_TRUE(FUi.shown.isEmpty()) << FUi.shown.join("\n").toStdString();
    EXPECT_EQ(f.objectName(), "frmPrincipal");
    EXPECT_EQ(f.windowTitle(), "Instalador 01/10/2024 novo s3");
    EXPECT_EQ(f.size(), QSize(470, 378));
    EXPECT_EQ(state(f), "tbsPasso1|Padroes|010");
    EXPECT_TRUE(f.btnFechar->isVisibleTo(&f));
    EXPECT_EQ(f.btnFechar->text(), "Fechar");
    EXPECT_EQ(f.edtDiretorioSistema->text(), "C:\\Dorventa\\");
    EXPECT_EQ(f.cbbComponentes->currentIndex(), 0);
    EXPECT_EQ(f.cbbComponentes->itemText(2), "Instalação Personalizada");
    for (auto* c : {f.chkFirebird, f.chkIbExpert, f.chkScript, f.chkCapicom}) EXPECT_FALSE(c->isChecked());
    const struct {
        const char* name;
        QRect geometry;
    } places[] = {
        {"btnVoltar", {9, 2, 75, 25}},      {"btnProximo", {90, 2, 75, 25}},
        {"btnInstalar", {226, 2, 75, 25}},  {"btnFechar", {307, 2, 75, 25}},
        {"edtDiretorioSistema", {3, 29, 367, 21}}, {"cbbComponentes", {3, 88, 367, 21}},
        {"cbbVersao", {3, 136, 367, 21}},   {"mmPronto", {3, 32, 401, 195}},
        {"pbDownload", {24, 89, 561, 24}},  {"Panel2", {0, 340, 470, 38}},
        {"pgcPrincipal", {0, 0, 470, 340}},
    };
    for (const auto& p : places) {
        auto* w = f.findChild<QWidget*>(p.name);
        ASSERT_TRUE(w) << p.name;
        EXPECT_EQ(w->geometry(), p.geometry) << p.name;
    }
    EXPECT_EQ(f.findChild<QWidget*>("chkCapicom")->pos(), QPoint(10, 151));
    EXPECT_EQ(f.DirDesktop, QString::fromStdString(FPlatform->windowsPath((FDir.path() + "/home/Desktop").toStdString())));
}

TEST_F(WizardTest, DesktopFailureIsReportedWithItsText) {
    FPlatform->desktopFails = true;
    auto& f = form();
    EXPECT_EQ(FUi.shown, QStringList{"erro:Não foi possível obter o local dos  Meus Documentos."});
    EXPECT_EQ(state(f), "tbsPasso1|Padroes|010");  // the window still stands, orderly
}

TEST_F(WizardTest, NextAndBackFollowTheInstallationType) {
    // Each step: an action, then the state it must lead to.
    const struct {
        int type;
        std::vector<std::pair<char, std::string>> steps;  // 'N' Próximo, 'B' Voltar
    } table[] = {
        {0, {{'N', "tbsTarefas|Tarefas Adicionais|110"}, {'N', "tbsPronto|Pronto para Instalar|101"},
             {'B', "tbsTarefas|Tarefas Adicionais|110"}, {'B', "tbsPasso1|Padroes|010"}}},
        {1, {{'N', "tbsTarefas|Tarefas Adicionais|110"}, {'N', "tbsPronto|Pronto para Instalar|101"},
             {'N', "tbsPronto|Pronto para Instalar|101"}}},
        {2, {{'N', "tbsTarefas|Tarefas Adicionais|110"}, {'N', "tbsExecutaveis|Executaveis|110"},
             {'N', "tbsPronto|Pronto para Instalar|101"}, {'B', "tbsExecutaveis|Executaveis|110"},
             {'B', "tbsTarefas|Tarefas Adicionais|110"}, {'N', "tbsExecutaveis|Executaveis|110"}}},
    };
    for (const auto& row : table) {
        FForm.reset();
        auto& f = form();
        f.cbbComponentes->setCurrentIndex(row.type);
        for (const auto& [action, expected] : row.steps) {
            (action == 'N' ? f.btnProximo : f.btnVoltar)->click();
            EXPECT_EQ(state(f), expected) << "type " << row.type << " after " << action;
        }
    }
}

TEST_F(WizardTest, FolderTextDecidesTheFirstStep) {
    auto& f = form();
    f.edtDiretorioSistema->setText(QString());
    f.chkFirebird->setChecked(true);
    f.btnProximo->click();
    EXPECT_EQ(state(f), "tbsPasso1|Padroes|010");
    EXPECT_TRUE(f.mmPronto->toPlainText().contains("Instalar Firebird 3.0"));  // summary rewritten anyway

    // A blank folder text is not empty: the wizard moves on and tries to create it.
    f.edtDiretorioSistema->setText("   ");
    f.btnProximo->click();
    EXPECT_EQ(state(f), "tbsTarefas|Tarefas Adicionais|110");

    // The folder is created one level deep; a missing parent is ignored.
    f.btnVoltar->click();
    f.edtDiretorioSistema->setText("C:\\Dorventa\\");
    f.btnProximo->click();
    EXPECT_TRUE(QFileInfo(hostOf("C:\\Dorventa")).isDir());
    f.btnVoltar->click();
    f.edtDiretorioSistema->setText("C:\\Falta\\Pasta\\");
    f.btnProximo->click();
    EXPECT_EQ(state(f), "tbsTarefas|Tarefas Adicionais|110");
    EXPECT_FALSE(QFileInfo(hostOf("C:\\Falta")).exists());
}

TEST_F(WizardTest, ChoicesSurviveGoingBackAndTheTypeCanChange) {
    auto& f = form();
    f.cbbComponentes->setCurrentIndex(2);
    f.mmtExecutaveis->Append(false, "PDV.exe");
    f.btnProximo->click();
    f.chkScript->setChecked(true);
    f.btnProximo->click();
    f.mmtExecutaveis->SetCheckbox(0, true);
    f.btnProximo->click();
    EXPECT_EQ(state(f), "tbsPronto|Pronto para Instalar|101");
    for (int i = 0; i < 3; ++i) f.btnVoltar->click();
    EXPECT_EQ(state(f), "tbsPasso1|Padroes|010");
    EXPECT_TRUE(f.chkScript->isChecked());
    EXPECT_TRUE(f.mmtExecutaveis->Checkbox(0));
    // Now compact: the executables page is skipped both ways.
    f.cbbComponentes->setCurrentIndex(0);
    f.btnProximo->click();
    f.btnProximo->click();
    EXPECT_EQ(state(f), "tbsPronto|Pronto para Instalar|101");
    EXPECT_TRUE(f.mmPronto->toPlainText().contains("    Instalação Compacta"));
    f.btnVoltar->click();
    EXPECT_EQ(state(f), "tbsTarefas|Tarefas Adicionais|110");
}

TEST_F(WizardTest, SummaryLinesForEveryTickCombination) {
    auto& f = form();
    const QStringList head{"", "Tipo de instalação:", "    Instalação Completa", "", "Tarefas adicionais:",
                           "    Banco de Dados"};
    const QString fb = "       Instalar Firebird 3.0 ";
    const QString cert = "    Biblioteca de Certificados ";
    const QString cap = "       Instalar Capicom";
    f.cbbComponentes->setCurrentIndex(1);
    for (int mask = 0; mask < 16; ++mask) {
        f.chkFirebird->setChecked(mask & 1);
        f.chkCapicom->setChecked(mask & 2);
        f.chkIbExpert->setChecked(mask & 4);  // never in the summary
        f.chkScript->setChecked(mask & 8);    // never in the summary
        f.btnProximo->click();
        QStringList expected = head;
        if (mask & 1) expected << fb;
        expected << cert;
        if (mask & 2) expected << cap;
        expected << "";
        EXPECT_EQ(f.mmPronto->toPlainText().split('\n'), expected) << "mask " << mask;
        EXPECT_FALSE(f.mmPronto->isEnabled());
    }
}

TEST_F(WizardTest, KeysOfTheFolderEdit) {
    auto& f = form();
    auto* edt = f.edtDiretorioSistema;
    edt->setText("C:\\Dorventa\\");
    edt->setSelection(0, 2);
    QTest::keyClick(edt, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(edt->text(), "");
    edt->setText("C:\\Dorventa\\");
    QTest::keyClick(edt, Qt::Key_Delete);
    EXPECT_EQ(edt->text(), "");

    edt->setText("C:\\Dorventa\\");
    FUi.chosen = FDir.path() + "/prefix/drive_c/Outra/Caminho da Insatalacao";
    QTest::keyClick(edt, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);  // not the chooser
    QTest::keyClick(edt, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(FUi.chooserNames.isEmpty());
    EXPECT_EQ(edt->text(), "C:\\Dorventa\\");
    QTest::keyClick(edt, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(FUi.chooserNames, QStringList{"Caminho da Insatalacao"});
    EXPECT_EQ(edt->text(), "C:\\Outra\\");
    QTest::keyClick(edt, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(FUi.chooserNames.size(), 2);

    // Cancel leaves the text as it was.
    FUi.chosen.clear();
    f.edtDiretorioSistemaRightButtonClick();
    EXPECT_EQ(edt->text(), "C:\\Outra\\");
}

// The real dialog: opened at the folder given, in Portuguese, confirmed and cancelled.
TEST_F(WizardTest, TheRealFolderChooserConfirmedAndCancelled) {
    auto real = criarInteracaoJanelas(nullptr);
    const QString start = FDir.path() + "/prefix/drive_c";
    auto drive = [&](bool accept, const QString& file) {
        QTimer::singleShot(50, [=] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->objectName(), "SaveDialog");
            EXPECT_EQ(QFileInfo(dlg->directory().path()).canonicalFilePath(), QFileInfo(start).canonicalFilePath());
            EXPECT_EQ(dlg->windowTitle(), "Salvar como");
            auto* buttons = dlg->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Cancelar");
            EXPECT_EQ(dlg->findChild<QLabel*>("lookInLabel")->text(), "Procurar em:");
            if (accept) {
                dlg->selectFile(file);
                static_cast<QDialog*>(dlg)->accept();
            } else {
                dlg->reject();
            }
        });
    };
    const QString target = FDir.path() + "/prefix/drive_c/Escolhida/qualquer nome.txt";
    std::filesystem::create_directories((FDir.path() + "/prefix/drive_c/Escolhida").toStdString());
    drive(true, target);
    const QString answer = real->escolherArquivo(nullptr, "Caminho da Insatalacao", start);
    EXPECT_EQ(QFileInfo(answer).absolutePath(), QFileInfo(target).absolutePath());
    drive(false, {});
    EXPECT_EQ(real->escolherArquivo(nullptr, "Caminho da Insatalacao", start), QString());
}

// The boxes of the running program: icon, caption, text and buttons of each kind.
TEST_F(WizardTest, MessageBoxesOfTheRunningProgram) {
    auto real = criarInteracaoJanelas(nullptr);
    const QString app = QApplication::applicationDisplayName();
    QStringList seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen << QStringLiteral("%1|%2|%3|%4")
                    .arg(int(box->icon()))
                    .arg(box->windowTitle(), box->text())
                    .arg(int(box->standardButtons()));
        QAbstractButton* b = box->button(QMessageBox::No);
        if (!b) b = box->button(QMessageBox::Cancel);
        if (!b) b = box->button(QMessageBox::Ok);
        QTest::mouseClick(b, Qt::LeftButton);
    });
    answer.start(20);
    const struct {
        const char* kind;
        std::function<void()> show;
        QMessageBox::Icon icon;
        QString title, text;
        QMessageBox::StandardButtons buttons;
    } table[] = {
        {"plain", [&] { real->mensagem("Sistema Instalado com Sucesso!"); }, QMessageBox::NoIcon, app,
         "Sistema Instalado com Sucesso!", QMessageBox::Ok},
        {"warning with its caption", [&] { real->avisoTitulo("falhou", "Erro ao baixar arquivos..."); },
         QMessageBox::Warning, "Erro ao baixar arquivos...", "falhou", QMessageBox::Ok},
        {"error display", [&] { real->erro("Erro ao Carregar Lista!\r\nx"); }, QMessageBox::Critical, app,
         "Erro ao Carregar Lista!\r\nx", QMessageBox::Ok},
        {"error question, answered No",
         [&] { EXPECT_FALSE(real->perguntaErroSimNao("Erro ao Instalar Sistema, Deseja apagar todas informacoes?")); },
         QMessageBox::Critical, app, "Erro ao Instalar Sistema, Deseja apagar todas informacoes?",
         QMessageBox::Yes | QMessageBox::No},
        {"error with a retry, cancelled",
         [&] { EXPECT_FALSE(real->erroTentarNovamente("Erro ao Carregar Lista!\r\nx")); }, QMessageBox::Critical,
         app, "Erro ao Carregar Lista!\r\nx", QMessageBox::Retry | QMessageBox::Cancel},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.kind);
        seen.clear();
        r.show();
        EXPECT_EQ(seen, QStringList{QStringLiteral("%1|%2|%3|%4")
                                        .arg(int(r.icon))
                                        .arg(r.title, r.text)
                                        .arg(int(r.buttons))});
    }
}

TEST_F(WizardTest, ArchitectureDecidesF64) {
    const struct {
        std::uint16_t arch;
        bool is64;
    } table[] = {{platform::ArchAmd64, true}, {platform::ArchIA64, true}, {platform::ArchIntel, false},
                 {platform::ArchArm, false},  {platform::ArchArm64, false}, {platform::ArchUnknown, false}};
    for (const auto& r : table) {
        FPlatform->arch = r.arch;
        EXPECT_EQ(TfrmPrincipal::Sistema64Bits(), r.is64) << r.arch;
    }
}

// Renders each of the five pages; with QEL_SCREENSHOT_DIR set the pictures are kept for a look.
TEST_F(WizardTest, RendersEveryPage) {
    auto& f = form();
    f.setAttribute(Qt::WA_DontShowOnScreen);
    f.show();
    f.cbbComponentes->setCurrentIndex(2);
    f.mmtExecutaveis->Append(true, "DorventaPDV.exe");
    f.mmtExecutaveis->Append(false, "DorventaNFe.exe");
    f.chkFirebird->setChecked(true);
    f.chkCapicom->setChecked(true);
    const QString dir = qEnvironmentVariable("QEL_SCREENSHOT_DIR");
    QStringList pages;
    auto shot = [&] {
        QApplication::processEvents();
        const QImage img = f.grab().toImage();
        EXPECT_EQ(img.size(), QSize(470, 378) * img.devicePixelRatio());
        pages << f.pgcPrincipal->activePage()->objectName();
        if (!dir.isEmpty()) img.save(dir + "/" + QString::number(pages.size()) + "-" + pages.last() + ".png");
    };
    shot();
    for (int i = 0; i < 3; ++i) {
        f.btnProximo->click();
        shot();
    }
    // The last page as the run shows it.
    f.btnInstalar->setEnabled(false);
    f.btnVoltar->setEnabled(false);
    f.btnProximo->setEnabled(false);
    f.pgcPrincipal->setActivePage(f.tbsInstalando);
    f.pgcPrincipal->hidePage(f.tbsPronto);
    f.pgcPrincipal->showPage(f.tbsInstalando);
    shot();
    EXPECT_EQ(pages, (QStringList{"tbsPasso1", "tbsTarefas", "tbsExecutaveis", "tbsPronto", "tbsInstalando"}));
    EXPECT_EQ(f.pgcPrincipal->tabCaption(), "Instalando...");
}

TEST_F(WizardTest, FecharClosesTheWindow) {
    auto& f = form();
    f.setAttribute(Qt::WA_DontShowOnScreen);
    f.show();
    ASSERT_TRUE(f.isVisible());
    QTest::mouseClick(f.btnFechar, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
}

// The keyboard alone, Space or Enter on the focused button: the focus follows the
// buttons that hide or disable themselves and never lands on Fechar by surprise.
TEST_F(WizardTest, KeyboardWalksToTheRunWithoutReachingFechar) {
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Enter");
        FForm.reset();
        FUi.shown.clear();
        auto& f = shownForm();
        f.btnProximo->setFocus();
        press(f, key);
        EXPECT_EQ(state(f), "tbsTarefas|Tarefas Adicionais|110");
        f.btnVoltar->setFocus();
        press(f, key);  // Voltar hides itself
        EXPECT_EQ(state(f), "tbsPasso1|Padroes|010");
        EXPECT_EQ(QApplication::focusWidget(), f.btnProximo);
        press(f, key);
        press(f, key);  // Próximo hides itself on the ready page
        EXPECT_EQ(state(f), "tbsPronto|Pronto para Instalar|101");
        EXPECT_EQ(QApplication::focusWidget(), f.btnInstalar);

        QWidget* focusDuringRun = nullptr;
        FStorage.duringDownload = [&] {
            focusDuringRun = QApplication::focusWidget();
            press(f, key);
            press(f, key);
        };
        press(f, key);  // Instalar: the run, whose first download fails
        EXPECT_TRUE(focusDuringRun && focusDuringRun != f.btnFechar);
        EXPECT_TRUE(FUi.shown.contains("pergunta:Erro ao Instalar Sistema, Deseja apagar todas informacoes?"));
        EXPECT_TRUE(f.isVisible()) << "the keys pressed during the run closed the window";
        EXPECT_FALSE(f.lblFechamento->isVisibleTo(&f));
        EXPECT_EQ(QApplication::focusWidget(), f.btnFechar);  // the one button left, pressed on purpose
        press(f, key);
        EXPECT_FALSE(f.isVisible());
    }
}

// Closing during the run (Fechar, or the title bar and Alt+F4, which send the close
// event) says that the window waits for the run, and it closes when the run ends.
TEST_F(WizardTest, ClosingDuringTheRunIsShownAndDoneAtItsEnd) {
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Fechar" : "close event");
        FForm.reset();
        auto& f = shownForm();
        f.btnProximo->click();
        f.btnProximo->click();
        bool shownDuringRun = false;
        FStorage.duringDownload = [&] {
            if (byButton) QTest::mouseClick(f.btnFechar, Qt::LeftButton);
            else f.close();
            QApplication::processEvents();
            shownDuringRun = f.isVisible() && f.lblFechamento->isVisibleTo(&f);
        };
        f.btnInstalar->click();
        EXPECT_TRUE(shownDuringRun);
        EXPECT_EQ(f.lblFechamento->text(), "A janela será fechada quando a instalação terminar.");
        EXPECT_FALSE(f.isVisible());
    }
}

// Without a connection at start the error box offers a retry that fills the lists;
// given up, the button beside the version box tries again later.
TEST_F(WizardTest, NoConnectionAtStartCanBeRetried) {
    const QString error = "tentar:Erro ao Carregar Lista!\r\nCould not connect to server";
    const struct {
        const char* name;
        int failures;
        std::deque<bool> answers;
        QStringList shown;
        int versions, rows;
    } table[] = {
        {"retried until it works", 2, {true, true}, {error, error}, 1, 1},
        {"given up", 1, {false}, {error}, 0, 0},
        {"no failure, no box", 0, {}, {}, 1, 1},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.name);
        FForm.reset();
        FUi.shown.clear();
        FStorage.folderFailures = r.failures;
        FUi.retryAnswers = r.answers;
        auto& f = shownForm();
        EXPECT_EQ(FUi.shown, r.shown);
        EXPECT_EQ(f.cbbVersao->count(), r.versions);
        EXPECT_EQ(f.mmtExecutaveis->RecordCount(), r.rows);
        EXPECT_EQ(f.btnRecarregar->isVisible(), r.versions == 0);
        if (r.versions > 0) continue;
        FUi.shown.clear();
        f.btnRecarregar->setFocus();
        press(f, Qt::Key_Return);  // the connection is back
        EXPECT_EQ(FUi.shown, QStringList());
        EXPECT_EQ(f.cbbVersao->count(), 1);
        EXPECT_EQ(f.mmtExecutaveis->RecordCount(), 1);
        EXPECT_FALSE(f.btnRecarregar->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), f.cbbVersao);
    }
}

// Space ticks the row the cursor is on, in either column, once per press; Tab
// leaves the grid instead of walking its cells.
TEST_F(WizardTest, SpaceTicksTheCurrentRowOfTheGrid) {
    auto& f = shownForm();
    f.cbbComponentes->setCurrentIndex(2);
    f.btnProximo->click();
    f.btnProximo->click();
    f.LimparCds(f.mmtExecutaveis);
    for (const char* n : {"PDV.exe", "Monitor NFe.exe", "atualizar.exe"}) f.mmtExecutaveis->Append(false, n);
    f.grdScript->setFocus();
    auto ticks = [&] {
        QString t;
        for (int r = 0; r < f.mmtExecutaveis->RecordCount(); ++r) t += f.mmtExecutaveis->Checkbox(r) ? '1' : '0';
        return t;
    };
    const struct {
        int row, column;
        const char* after;
    } presses[] = {{1, TMemTable::colNOME, "010"}, {1, TMemTable::colNOME, "000"},
                   {0, TMemTable::colCHECKBOX, "100"}, {2, TMemTable::colNOME, "101"}};
    for (const auto& p : presses) {
        f.grdScript->setCurrentIndex(f.mmtExecutaveis->index(p.row, p.column));
        press(f, Qt::Key_Space);
        EXPECT_EQ(ticks(), p.after) << "row " << p.row << " column " << p.column;
    }
    press(f, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), f.grdScript);
}

// The chooser opens at the folder typed in the box, its nearest existing parent, or C:\.
TEST_F(WizardTest, FolderChooserOpensWhereTheBoxPoints) {
    auto& f = form();
    std::filesystem::create_directories(hostOf("C:\\Dorventa\\exe").toStdString());
    const struct {
        QString typed, opensAt;
    } table[] = {
        {"C:\\Dorventa\\exe\\", "C:\\Dorventa\\exe"}, {"C:\\Dorventa", "C:\\Dorventa"},
        {"C:\\Dorventa\\Nova\\Sub\\", "C:\\Dorventa"}, {"", "C:\\"},
        {"relativa\\", "C:\\"},  {"Q:\\Sem\\Unidade\\", "C:\\"},
    };
    for (const auto& r : table) {
        FUi.chooserFolders.clear();
        f.edtDiretorioSistema->setText(r.typed);
        f.edtDiretorioSistemaRightButtonClick();
        ASSERT_EQ(FUi.chooserFolders.size(), 1);
        EXPECT_EQ(QFileInfo(FUi.chooserFolders[0]).canonicalFilePath(), QFileInfo(hostOf(r.opensAt)).canonicalFilePath())
            << r.typed.toStdString();
    }
}

// Titles as given (the platform adds nothing), the pages in Tahoma and every
// caption inside the window.
TEST_F(WizardTest, TitlesAndCaptionsAsDesigned) {
    for (const QString t : {"Instalador 01/10/2024 novo s3", "Erro ao baixar arquivos..."})
        EXPECT_EQ(PlatformTitle::formatWindowTitle(t, QStringLiteral(" \u2014 ")), t);
    auto& f = form();
    EXPECT_EQ(QFontInfo(f.Label6->font()).family(), "Tahoma");
    EXPECT_EQ(QFontInfo(f.Label6->font()).pixelSize(), 11);
    for (QWidget* page : {f.tbsPasso1, f.tbsTarefas, f.tbsPronto})
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w)) continue;
            EXPECT_LE(w->x() + w->sizeHint().width(), f.width()) << w->objectName().toStdString();
        }
}

// The summary is disabled but drawn dark enough to read, as Windows greys a memo.
TEST_F(WizardTest, DisabledSummaryTextIsReadable) {
    auto& f = form();
    f.setAttribute(Qt::WA_DontShowOnScreen);
    f.show();
    f.btnProximo->click();
    f.btnProximo->click();
    ASSERT_FALSE(f.mmPronto->isEnabled());
    QApplication::processEvents();
    const QImage img = f.mmPronto->viewport()->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) darkest = std::min(darkest, qGray(img.pixel(x, y)));
    EXPECT_GE(darkest, 0x60);  // still greyed, not black
    EXPECT_LE(darkest, 0x7a);  // about #6D6D6D
}

} // namespace
