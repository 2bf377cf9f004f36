// The library's message box on real Qt windows.
#include "uFrmMensagem.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Snapshot of the open box: its title, the text of the label named "Message", each button as
// "objectName=text" in findChildren order, and the objectName of the focused button (empty if
// none).
struct TVisto {
    QString titulo;
    QString texto;
    QStringList botoes;
    QString focado;
};

// Shows the box; once it is on screen, records what it shows and lets `agir` press something.
int Mostrar(const std::function<int()>& mostrar, TVisto& visto, const std::function<void(QDialog*)>& agir) {
    // The zero-delay timer can fire before mostrar() has opened the box, so the lambda re-arms
    // itself every 10 ms until a modal QDialog is active. It captures itself by reference, which
    // works because the timers fire inside mostrar() while Mostrar's frame is still alive.
    std::function<void()> quandoAberto = [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(10, quandoAberto);
            return;
        }
        visto.titulo = d->windowTitle();
        for (QPushButton* b : d->findChildren<QPushButton*>()) visto.botoes << b->objectName() + QLatin1Char('=') + b->text();
        if (auto* f = qobject_cast<QPushButton*>(d->focusWidget())) visto.focado = f->objectName();
        // If several labels are named "Message", the last one found wins.
        for (QLabel* l : d->findChildren<QLabel*>(QStringLiteral("Message"))) visto.texto = l->text();
        agir(d);
    };
    QTimer::singleShot(0, quandoAberto);
    return mostrar();
}

// Presses a button by objectName; the ASSERT aborts only this helper when the button is missing.
void Clicar(QDialog* d, const char* nome) {
    auto* b = d->findChild<QPushButton*>(QString::fromLatin1(nome));
    ASSERT_NE(b, nullptr) << nome;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Fixture that installs the Qt message displayer before each test and clears it afterwards.
class MensagemTeste : public ::testing::Test {
protected:
    void SetUp() override { InstalarExibidorMensagemQt(); }
    void TearDown() override { set_ExibidorMensagem(nullptr); }
};

TEST_F(MensagemTeste, InformacaoComOk) {
    TVisto v;
    // The last argument true selects Portuguese captions, and a single OK button keeps the caption
    // "OK".
    const int r = Mostrar([] { return TSistema::QELMensagem(QStringLiteral("Gravado!"), TMsgDlgType::mtInformation, mbOK, 0, 0, true); },
                          v, [](QDialog* d) { Clicar(d, "OK"); });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(v.titulo, QStringLiteral("Informacao"));
    EXPECT_EQ(v.texto, QStringLiteral("Gravado!"));
    EXPECT_EQ(v.botoes, QStringList{QStringLiteral("OK=OK")});
}

TEST_F(MensagemTeste, SimNaoComFocoNoNao) {
    TVisto v;
    const int r = Mostrar(
        [] { return TSistema::QELMensagem(QStringLiteral("Excluir?"), TMsgDlgType::mtConfirmation, mbYes | mbNo, 0, mrNo, true); },
        v, [](QDialog* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Space); });   // press the focused button
    EXPECT_EQ(v.titulo, QStringLiteral("Confirmacao"));
    EXPECT_EQ(v.botoes, (QStringList{QStringLiteral("Yes=&Sim"), QStringLiteral("No=&Nao")}));
    EXPECT_EQ(v.focado, QStringLiteral("No"));
    EXPECT_EQ(r, mrNo);
}

TEST_F(MensagemTeste, LegendasPorTipoEBotoes) {
    const TMsgDlgButtons todos = mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll | mbNoToAll |
                                 mbYesToAll | mbHelp | mbClose;
    TVisto v;
    int r = Mostrar([&] { return TSistema::QELMensagem(QStringLiteral("x"), TMsgDlgType::mtError, todos, 0, mrRetry, true); },
                    v, [](QDialog* d) { Clicar(d, "Retry"); });
    EXPECT_EQ(r, mrRetry);
    EXPECT_EQ(v.titulo, QStringLiteral("Erro"));
    EXPECT_EQ(v.focado, QStringLiteral("Retry"));
    // Buttons appear in this fixed order, whatever order the flags were OR'ed in; three captions
    // stay in English (No to All, Yes to All, Close).
    EXPECT_EQ(v.botoes, (QStringList{"Yes=&Sim", "No=&Nao", "OK=OK", "Cancel=&Cancelar", "Abort=&Abortar",
                                     "Retry=&Repetir", "Ignore=&Ignorar", "All=&Todos", "NoToAll=N&o to All",
                                     "YesToAll=Yes to &All", "Help=A&juda", "Close=&Close"}));

    v = {};
    // The result 99 matches no button, so nothing gets focus; with Cancel present, Escape gives
    // mrCancel.
    r = Mostrar([] { return TSistema::QELMensagem(QStringLiteral("x"), TMsgDlgType::mtWarning, mbOK | mbCancel, 0, 99, true); },
                v, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(v.titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(v.focado, QString());   // no button has that result
    EXPECT_EQ(r, mrCancel);

    // without Portuguese: the platform's captions
    v = {};
    // With false, the box uses the platform's captions and title ("Warning", "&Yes").
    r = Mostrar([] { return TSistema::QELMensagem(QStringLiteral("x"), TMsgDlgType::mtWarning, mbYes | mbNo, 0, 0, false); },
                v, [](QDialog* d) { Clicar(d, "Yes"); });
    EXPECT_EQ(r, mrYes);
    EXPECT_EQ(v.titulo, QStringLiteral("Warning"));
    EXPECT_EQ(v.botoes, (QStringList{"Yes=&Yes", "No=&No"}));
}

TEST_F(MensagemTeste, EnterPressionaOBotaoComFocoSenaoOPadrao) {
    struct Caso {
        TMsgDlgButtons botoes;
        int padrao;
        int esperado;
    };
    // Enter presses the button whose result was passed. When that result matches no button, the
    // default is OK or Yes, and otherwise Retry.
    const Caso casos[] = {
        {mbYes | mbNo, mrNo, mrNo},
        {mbYes | mbNo, mrYes, mrYes},
        {mbYes | mbNo, 99, mrYes},
        {mbOK | mbCancel, mrCancel, mrCancel},
        {mbOK | mbCancel, 99, mrOk},
        {mbAbort | mbRetry | mbIgnore, mrIgnore, mrIgnore},
        {mbAbort | mbRetry | mbIgnore, 99, mrRetry},   // neither OK nor Yes: Retry is the default
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.botoes << " " << c.padrao);
        TVisto v;
        const int r = Mostrar(
            [&c] { return TSistema::QELMensagem(QStringLiteral("x"), TMsgDlgType::mtConfirmation, c.botoes, 0, c.padrao, true); },
            v, [](QDialog* d) {
                // The key goes to the focused button, or to the dialog if nothing has focus. If
                // the box is still open afterwards, done(-1) ends it, so r becomes -1 and the
                // check fails instead of the test hanging.
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
                if (d->isVisible()) d->done(-1);   // Enter pressed nothing
            });
        EXPECT_EQ(r, c.esperado);
    }
}

TEST_F(MensagemTeste, HelpNaoFechaECustomMantemTitulo) {
    // With mtCustom, the title is the application name set here.
    QApplication::setApplicationName(QStringLiteral("DorventaERP"));
    TVisto v;
    const int r = Mostrar(
        [] { return TSistema::QELMensagem(QStringLiteral("x"), TMsgDlgType::mtCustom, mbHelp | mbOK, 7, 0, true); }, v,
        [](QDialog* d) {
            // Help does not close the box, so OK is still needed to get mrOk.
            Clicar(d, "Help");
            EXPECT_TRUE(d->isVisible());
            Clicar(d, "OK");
        });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(v.titulo, QStringLiteral("DorventaERP"));
    EXPECT_EQ(v.focado, QStringLiteral("Help"));   // DefButtons 0 is the Help button's result
}

// With no displayer installed, nothing is shown and the result is mrNone.
TEST(MensagemSemExibidor, NaoMostraNadaENaoFalha) {
    set_ExibidorMensagem(nullptr);
    EXPECT_EQ(TSistema::QELMensagem(QStringLiteral("x"), TMsgDlgType::mtError, mbOK, 0, 0, true), mrNone);
}

} // namespace
