// The wizard window: start-up, the Próximo/Voltar state machine, the summary,
// the folder edit's keys and chooser, the architecture test.
#include "PosixPlatform.h"
#include "TMemTable.h"
#include "fmPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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

struct ScriptedInteraction : TInteracao {
    QStringList shown;
    QString chosen;            // what the chooser answers; empty = cancelled
    QStringList chooserNames;  // file names the chooser was opened with
    void erro(const QString& t) override { shown << "erro:" + t; }
    void aviso(const QString& t) override { shown << "aviso:" + t; }
    void mensagem(const QString& t) override { shown << "mensagem:" + t; }
    bool perguntaErroSimNao(const QString& t) override {
        shown << "pergunta:" + t;
        return false;
    }
    QString escolherArquivo(QWidget*, const QString& nome) override {
        chooserNames << nome;
        return chosen;
    }
};

class WizardTest : public ::testing::Test {
protected:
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
    QString hostOf(const QString& winPath) {
        return QString::fromStdString(FPlatform->hostPath(winPath.toStdString()));
    }

    QTemporaryDir FDir;
    QByteArray FOldPrefix, FOldHome;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> FOldEnv;
    TestPlatform* FPlatform = nullptr;
    std::unique_ptr<platform::ScopedPlatform> FScope;
    ScriptedInteraction FUi;
    std::unique_ptr<TfrmPrincipal> FForm;
};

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

TEST_F(WizardTest, TheRealFolderChooserConfirmedAndCancelled) {
    auto real = criarInteracaoJanelas(nullptr);
    auto drive = [](bool accept, const QString& file) {
        QTimer::singleShot(50, [=] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->objectName(), "SaveDialog");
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
    const QString answer = real->escolherArquivo(nullptr, "Caminho da Insatalacao");
    EXPECT_EQ(QFileInfo(answer).absolutePath(), QFileInfo(target).absolutePath());
    drive(false, {});
    EXPECT_EQ(real->escolherArquivo(nullptr, "Caminho da Insatalacao"), QString());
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
        QTest::mouseClick(box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->button(QMessageBox::Ok),
                          Qt::LeftButton);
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

} // namespace
