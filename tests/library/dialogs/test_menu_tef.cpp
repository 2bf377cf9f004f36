// The field-entry and menu window on real Qt windows, alone and through QELImputBox.
#include "JanelaModal.h"
#include "uFrmMenuTEF.h"
#include "uTMensagem.h"
#include "uTSistema.h"
#include "uTecladoToque.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Types on the keyboard: the key goes to whatever has the focus.
void Teclar(QWidget* janela, Qt::Key tecla) {
    // Keys go to QApplication's focus widget, as with a real keyboard, and to the window only when
    // nothing has focus.
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : janela, tecla);
}

void Digitar(QWidget* janela, const QString& texto) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClicks(foco ? foco : janela, texto);
}

// The window belongs to the caller and is run with exec(), so its state can still be checked after
// it closes; `agir` gets the modal widget cast back to TfrmMenuTEF.
int Mostrar(TfrmMenuTEF& janela, const std::function<void(TfrmMenuTEF*)>& agir) {
    return ComJanelaModal([&] { return janela.exec(); }, [agir](QWidget* w) { agir(qobject_cast<TfrmMenuTEF*>(w)); });
}

TEST(MenuTEF, ListaSoPeloTeclado) {
    struct Caso {
        std::vector<Qt::Key> teclas;
        bool voltarVisivel;
        int resultado;
        int linha;
    };
    // Down, Down, Up ends on row 1 and Return gives mrOk. Escape gives mrCancel and leaves the row
    // where it was. Backspace gives mrRetry even while btnVoltar is hidden.
    const Caso casos[] = {
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, true, mrOk, 1},
        {{Qt::Key_Down, Qt::Key_Escape}, true, mrCancel, 1},
        {{Qt::Key_Backspace}, false, mrRetry, 0},   // even with Voltar hidden
    };
    for (const Caso& c : casos) {
        TfrmMenuTEF janela;
        janela.pnlTitulo->setText(QStringLiteral("Selecione a forma de pagamento"));
        janela.lstLIsta->addItems({QStringLiteral("1 - Crédito"), QStringLiteral("2 - Débito"), QStringLiteral("3 - Voucher")});
        janela.btnVoltar->setVisible(c.voltarVisivel);
        bool campoOculto = false;
        int linhaInicial = -1;
        QWidget* foco = nullptr;
        const int r = Mostrar(janela, [&](TfrmMenuTEF* j) {
            // With items in the list, the entry field is both hidden and disabled, row 0 is
            // current, and the list has the focus.
            campoOculto = !j->edtCampo->isVisible() && !j->edtCampo->isEnabled();
            linhaInicial = j->lstLIsta->currentRow();
            foco = QApplication::focusWidget();
            for (Qt::Key t : c.teclas) Teclar(j, t);
        });
        EXPECT_EQ(r, c.resultado);
        EXPECT_TRUE(campoOculto);
        EXPECT_EQ(linhaInicial, 0);
        EXPECT_EQ(foco, janela.lstLIsta);
        EXPECT_EQ(janela.lstLIsta->currentRow(), c.linha);
    }
}

TEST(MenuTEF, CampoDoubleComecaEmZeroComFoco) {
    TfrmMenuTEF janela;
    // A tcDouble field starts as "0,00" with a comma decimal and has the focus while the list is
    // hidden; Return accepts it with mrOk.
    janela.Operacao = TACBrTEFDCliSiTefOperacaoCampo::tcDouble;
    QString texto;
    QWidget* foco = nullptr;
    bool listaOculta = false;
    const int r = Mostrar(janela, [&](TfrmMenuTEF* j) {
        texto = j->edtCampo->text();
        foco = QApplication::focusWidget();
        listaOculta = !j->lstLIsta->isVisible();
        Teclar(j, Qt::Key_Return);
    });
    EXPECT_EQ(texto, QStringLiteral("0,00"));
    EXPECT_EQ(foco, janela.edtCampo);
    EXPECT_TRUE(listaOculta);
    EXPECT_EQ(r, mrOk);
}

// Records each message as "Caption|Msg" and always answers mrOk, so no window opens.
class GravadorMensagem : public IExibidorMensagem {
public:
    int Exibir(const TDialogoMensagem& d) override {
        vistas << d.Caption + QLatin1Char('|') + d.Msg;
        return mrOk;
    }
    QStringList vistas;
};

// "123" has 3 characters, fewer than the minimum of 4, so OK shows one message and leaves the
// window open with focus back on the field. Cancelar still closes it with mrCancel and leaves the
// text as typed.
TEST(MenuTEF, TamanhoMinimoSeguraOOkMasNaoOCancelar) {
    GravadorMensagem mensagens;
    set_ExibidorMensagem(&mensagens);
    TfrmMenuTEF janela;
    janela.TamanhoMinimo = 4;
    bool abertaAposOk = false;
    QWidget* foco = nullptr;
    const int r = Mostrar(janela, [&](TfrmMenuTEF* j) {
        Digitar(j, QStringLiteral("123"));
        // Focus is moved to OK first, so the focus found afterwards on the field must come from
        // the window's own handling.
        j->btnOK->setFocus();
        QTest::mouseClick(j->btnOK, Qt::LeftButton);
        abertaAposOk = j->isVisible();
        foco = QApplication::focusWidget();
        QTest::mouseClick(j->btnCancela, Qt::LeftButton);
    });
    // Cleared right after the window closes, so the recorder, which lives on this test's stack,
    // does not stay installed.
    set_ExibidorMensagem(nullptr);
    EXPECT_TRUE(abertaAposOk);
    EXPECT_EQ(foco, janela.edtCampo);
    EXPECT_EQ(mensagens.vistas, QStringList{QStringLiteral("Informacao|O Tamanho Mínimo para este campo é: 4")});
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(janela.edtCampo->text(), QStringLiteral("123"));
}

// A maximum of 6 cuts "12345678" to "123456". With Voltar shown, Backspace closes the window with
// mrRetry and leaves the text. With Voltar hidden, Backspace deletes one character ("12345") and
// Return then gives mrOk.
TEST(MenuTEF, TamanhoMaximoEBackspaceNoCampo) {
    struct Caso {
        bool voltarVisivel;
        int resultado;
        QString texto;
    };
    // with Voltar shown Backspace goes back; hidden, it edits the field
    for (const Caso& c : {Caso{true, mrRetry, QStringLiteral("123456")}, Caso{false, mrOk, QStringLiteral("12345")}}) {
        TfrmMenuTEF janela;
        janela.TamanhoMaximo = 6;
        janela.btnVoltar->setVisible(c.voltarVisivel);
        const int r = Mostrar(janela, [&](TfrmMenuTEF* j) {
            Digitar(j, QStringLiteral("12345678"));
            Teclar(j, Qt::Key_Backspace);
            // Return is sent only if Backspace did not already close the window.
            if (j->isVisible()) Teclar(j, Qt::Key_Return);
        });
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(janela.edtCampo->text(), c.texto);
    }
}

// Fixture that installs the Qt input displayer before each test and clears it afterwards.
class ImputBoxTeste : public ::testing::Test {
protected:
    void SetUp() override { InstalarExibidorEntradaQt(); }
    void TearDown() override { set_ExibidorEntrada(nullptr); }
};

// Keys of the on-screen keyboard are QToolButtons named "tecla_" followed by the key's label.
void Clicar(QWidget* janela, const QString& tecla) {
    auto* b = janela->findChild<QToolButton*>(QStringLiteral("tecla_") + tecla);
    ASSERT_NE(b, nullptr) << tecla.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// The numeric pad by mouse into a masked field: the field shows "*", the caller gets
// the digits in clear.
TEST_F(ImputBoxTeste, SenhaPeloTecladoNumerico) {
    QString retorno = QStringLiteral("lixo");
    QString mostrado, layout, legenda, rotulo;
    int altura = 0;
    bool tecladoVisivel = false, voltarVisivel = true;
    // QELImputBox takes the caption, the label, the default value, the output string and three
    // flags; with all three true, it shows the NumPad keyboard in a 411-high window, masks the
    // field and hides Voltar. The initial "lixo" must be replaced.
    const bool ok = ComJanelaModal(
        [&] { return TSistema::QELImputBox(QStringLiteral("Senha"), QStringLiteral("Senha do gerente"), QString(), retorno, true, true, true); },
        [&](QWidget* w) {
            auto* j = qobject_cast<TfrmMenuTEF*>(w);
            altura = j->height();
            tecladoVisivel = j->teclado->isVisible();
            voltarVisivel = j->btnVoltar->isVisible();
            layout = j->teclado->Layout();
            legenda = j->windowTitle();
            rotulo = j->pnlTitulo->text();
            // The keys 9, 0, 1, 2 type "9012", Bksp removes the 2 and 7 is added: "9017", shown as
            // four asterisks.
            for (const char* t : {"9", "0", "1", "2", "Bksp", "7"}) Clicar(j, QString::fromLatin1(t));
            mostrado = j->edtCampo->displayText();
            Clicar(j, QStringLiteral("Enter"));
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(retorno, QStringLiteral("9017"));
    EXPECT_EQ(mostrado, QStringLiteral("****"));
    EXPECT_EQ(altura, 411);
    EXPECT_TRUE(tecladoVisivel);
    EXPECT_FALSE(voltarVisivel);
    EXPECT_EQ(layout, QStringLiteral("NumPad"));
    EXPECT_EQ(legenda, QStringLiteral("Senha"));
    EXPECT_EQ(rotulo, QStringLiteral("Senha do gerente"));
}

TEST_F(ImputBoxTeste, TecladoPadraoComShiftEValorInicial) {
    QString retorno, layout;
    const bool ok = ComJanelaModal(
        [&] { return TSistema::QELImputBox(QStringLiteral("Cliente"), QStringLiteral("Nome"), QStringLiteral("Jo"), retorno, true, false, false); },
        [&](QWidget* w) {
            auto* j = qobject_cast<TfrmMenuTEF*>(w);
            layout = j->teclado->Layout();
            // Moves the cursor past the "Jo" default so the keys add to it instead of replacing
            // it.
            j->edtCampo->end(false);
            // The keys ç and a give "Joça", then Space. Shift followed by d adds "D", which Bksp
            // removes, then Shift followed by s adds "S": "Joça S".
            for (const char* t : {"ç", "a", "Space", "Shift", "d", "Bksp", "Shift", "s"}) Clicar(j, QString::fromUtf8(t));
            Clicar(j, QStringLiteral("Enter"));
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(layout, QStringLiteral("Standard"));
    EXPECT_EQ(retorno, QStringLiteral("Joça S"));
}

// The default value comes selected, so typing replaces it.
TEST_F(ImputBoxTeste, SemTecladoCancelarDevolveOTexto) {
    QString retorno;
    int altura = 0;
    bool tecladoVisivel = true;
    const bool ok = ComJanelaModal(
        [&] { return TSistema::QELImputBox(QStringLiteral("Qtd"), QStringLiteral("Quantidade"), QStringLiteral("2"), retorno, false, true, false); },
        [&](QWidget* w) {
            auto* j = qobject_cast<TfrmMenuTEF*>(w);
            altura = j->height();
            tecladoVisivel = j->teclado->isVisible();
            Digitar(j, QStringLiteral("5"));
            // Escape makes the result false, but the output string still receives the typed "5";
            // without the keyboard the window is 175 high.
            Teclar(j, Qt::Key_Escape);
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(retorno, QStringLiteral("5"));
    EXPECT_EQ(altura, 175);
    EXPECT_FALSE(tecladoVisivel);
}

// With no displayer, the result is false and the output string is cleared to empty.
TEST(ImputBoxSemJanela, FalsoETextoVazio) {
    set_ExibidorEntrada(nullptr);
    QString retorno = QStringLiteral("antigo");
    EXPECT_FALSE(TSistema::QELImputBox(QStringLiteral("t"), QStringLiteral("l"), QStringLiteral("v"), retorno, false, false, false));
    EXPECT_EQ(retorno, QString());
}

} // namespace
