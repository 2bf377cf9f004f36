// The confirmation window on real Qt windows, through TSistema::QELConfirmacao.
#include "JanelaModal.h"
#include "uFrmDialogoConfirmacao.h"
#include "uTSistema.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture that installs the Qt confirmation displayer before each test and sets it back to null
// afterwards, so the displayer from one test does not carry into the next.
class ConfirmacaoTeste : public ::testing::Test {
protected:
    void SetUp() override { InstalarExibidorConfirmacaoQt(); }
    void TearDown() override { set_ExibidorConfirmacao(nullptr); }
};

// Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros can only be used in functions
// returning void; on a failed cast the failure is recorded and null is returned.
TfrmDialogoConfirmacao* Janela(QWidget* w) {
    auto* j = qobject_cast<TfrmDialogoConfirmacao*>(w);
    EXPECT_NE(j, nullptr);
    return j;
}

// Always opens the box titled "Excluir venda" with the given text and countdown flag; `agir`
// receives the widget that ComJanelaModal hands over, cast to the confirmation window, and the
// returned bool is compared with the expected answer.
bool Confirmar(const QString& texto, bool timer, const std::function<void(TfrmDialogoConfirmacao*)>& agir) {
    return ComJanelaModal([&] { return TSistema::QELConfirmacao(QStringLiteral("Excluir venda"), texto, timer); },
                          [agir](QWidget* w) { agir(Janela(w)); });
}

// With no countdown, Confirmar is enabled from the start; Return and keypad Enter confirm (true),
// and Escape cancels (false).
TEST_F(ConfirmacaoTeste, TeclasSemContagem) {
    struct Caso {
        Qt::Key tecla;
        bool confirmado;
    };
    for (const Caso c : {Caso{Qt::Key_Return, true}, Caso{Qt::Key_Enter, true}, Caso{Qt::Key_Escape, false}}) {
        // Tags any failure with the key code of the case being run.
        SCOPED_TRACE(c.tecla);
        bool habilitado = false;
        const bool r = Confirmar(QStringLiteral("Confirma?"), false, [&](TfrmDialogoConfirmacao* j) {
            habilitado = j->btnConfirmar->isEnabled();
            QTest::keyClick(j, c.tecla);
        });
        EXPECT_TRUE(habilitado);
        EXPECT_EQ(r, c.confirmado);
    }
}

// The window height is 196 for one line and grows by 25 for each "\r\n": two CRLFs give 196 + 2*25
// = 246, and the text label is always the window height minus 131 (65, then 115).
TEST_F(ConfirmacaoTeste, AlturaCresceVinteECincoPorQuebraDeLinha) {
    struct Caso {
        QString texto;
        int altura;
    };
    // The third case shows that a bare LF or a lone CR does not count as a line break, so it stays
    // at 196.
    const Caso casos[] = {
        {QStringLiteral("uma linha"), 196},
        {QStringLiteral("linha 1\r\nlinha 2\r\nlinha 3"), 246},
        {QStringLiteral("só LF\nnão conta\r"), 196},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        int altura = 0, alturaTexto = 0;
        QString titulo, texto, legenda;
        Confirmar(c.texto, false, [&](TfrmDialogoConfirmacao* j) {
            altura = j->height();
            alturaTexto = j->lblTexto->height();
            titulo = j->lblTitulo->text();
            texto = j->lblTexto->text();
            legenda = j->windowTitle();
            // Cancelar only closes the window here; the returned answer is not checked in this
            // test.
            j->btnCancelar->click();
        });
        EXPECT_EQ(altura, c.altura);
        EXPECT_EQ(alturaTexto, c.altura - 131);
        EXPECT_EQ(titulo, QStringLiteral("Excluir venda"));
        // The label shows each CRLF turned into LF, while any other LF or CR is left as is.
        EXPECT_EQ(texto, QString(c.texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_EQ(legenda, QStringLiteral("Mensagem de Confirmação"));
    }
}

// The countdown is driven tick by tick: Confirmar stays held back (Enter and clicks do
// nothing) through "(5)" to "(1)" and is given back at the sixth tick.
TEST_F(ConfirmacaoTeste, ContagemSeguraConfirmarCincoSegundos) {
    // Each entry is the Confirmar caption with "+" when enabled and "-" when disabled, taken once
    // before the first tick and once after each tick.
    QStringList legendas;
    const bool r = Confirmar(QStringLiteral("Cancelar o cupom?"), true, [&](TfrmDialogoConfirmacao* j) {
        EXPECT_TRUE(j->tmr->isActive());
        EXPECT_EQ(j->tmr->interval(), 1000);
        legendas << j->btnConfirmar->text() + (j->btnConfirmar->isEnabled() ? "+" : "-");
        // Every pass first tries Return and a mouse click on Confirmar, which must leave the
        // window open, then fires one tick by calling tmrTimer directly, without waiting for the
        // real timer.
        for (int tique = 1; tique <= 6; ++tique) {
            QTest::keyClick(j, Qt::Key_Return);
            QTest::mouseClick(j->btnConfirmar, Qt::LeftButton);
            // An ASSERT failure here only leaves the lambda, so the remaining ticks and the final
            // Return are skipped.
            ASSERT_TRUE(j->isVisible()) << "closed before tick " << tique;
            j->tmrTimer();
            legendas << j->btnConfirmar->text() + (j->btnConfirmar->isEnabled() ? "+" : "-");
        }
        EXPECT_FALSE(j->tmr->isActive());
        // After the sixth tick the timer has stopped and Confirmar is enabled again, so this
        // Return confirms and r becomes true.
        QTest::keyClick(j, Qt::Key_Return);
    });
    EXPECT_EQ(legendas, (QStringList{"Confirmar-", "(5) Confirmar-", "(4) Confirmar-", "(3) Confirmar-", "(2) Confirmar-",
                                     "(1) Confirmar-", "Confirmar+"}));
    EXPECT_TRUE(r);
}

// After one tick, Escape still cancels (false) and the timer is no longer active afterwards.
TEST_F(ConfirmacaoTeste, EscDuranteAContagemCancelaEPara) {
    bool ativo = true;
    const bool r = Confirmar(QStringLiteral("x"), true, [&](TfrmDialogoConfirmacao* j) {
        j->tmrTimer();
        QTest::keyClick(j, Qt::Key_Escape);
        ativo = j->tmr->isActive();
    });
    EXPECT_FALSE(r);
    EXPECT_FALSE(ativo);
}

// The real timer, once: the first tick comes after a second.
TEST_F(ConfirmacaoTeste, TimerRealAvancaAContagem) {
    QString legenda;
    Confirmar(QStringLiteral("x"), true, [&](TfrmDialogoConfirmacao* j) {
        // qWaitFor processes events for up to 3000 ms until one real tick has run; Contador() == 1
        // matches the "(5) Confirmar" caption that the tick-by-tick test shows after the first
        // tick.
        EXPECT_TRUE(QTest::qWaitFor([j] { return j->Contador() == 1; }, 3000));
        legenda = j->btnConfirmar->text();
        QTest::keyClick(j, Qt::Key_Escape);
    });
    EXPECT_EQ(legenda, QStringLiteral("(5) Confirmar"));
}

TEST_F(ConfirmacaoTeste, ArrastarTituloOuTextoMoveAJanela) {
    // Each pass drags from a different child, found by objectName; a 40 by 30 mouse drag must move
    // the window by exactly that offset.
    for (const char* onde : {"lblTitulo", "lblTexto", "pnl"}) {
        SCOPED_TRACE(onde);
        QPoint antes, depois;
        Confirmar(QStringLiteral("x"), false, [&](TfrmDialogoConfirmacao* j) {
            auto* alvo = j->findChild<QWidget*>(QString::fromLatin1(onde));
            ASSERT_NE(alvo, nullptr);
            antes = j->pos();
            const QPoint inicio(5, 5);
            QTest::mousePress(alvo, Qt::LeftButton, {}, inicio);
            QTest::mouseMove(alvo, inicio + QPoint(40, 30));
            QTest::mouseRelease(alvo, Qt::LeftButton, {}, inicio + QPoint(40, 30));
            depois = j->pos();
            j->btnCancelar->click();
        });
        EXPECT_EQ(depois - antes, QPoint(40, 30));
    }
}

// The flat buttons keep their colours while disabled; the frame shows the blue.
TEST_F(ConfirmacaoTeste, CoresDosBotoesEMoldura) {
    QImage imagem;
    QRect cancelar, confirmar;
    Confirmar(QStringLiteral("x"), true, [&](TfrmDialogoConfirmacao* j) {
        // grab renders the whole window, and each button rectangle is mapped into window
        // coordinates so it can be sampled in the image.
        imagem = j->grab().toImage();
        cancelar = QRect(j->btnCancelar->mapTo(j, QPoint(0, 0)), j->btnCancelar->size());
        confirmar = QRect(j->btnConfirmar->mapTo(j, QPoint(0, 0)), j->btnConfirmar->size());
        j->btnCancelar->click();
    });
    ASSERT_FALSE(imagem.isNull());
    // Scales logical points to image pixels on high-DPI screens: with a ratio of 2, the logical
    // point (3, 3) is read at pixel (6, 6).
    const qreal escala = imagem.devicePixelRatio();
    auto cor = [&](QPoint p) { return QColor(imagem.pixel((QPointF(p) * escala).toPoint())); };
    EXPECT_EQ(cor(cancelar.topLeft() + QPoint(3, 3)), QColor(255, 85, 85));
    EXPECT_EQ(cor(confirmar.topLeft() + QPoint(3, 3)), QColor(0, 94, 187));   // disabled during the countdown
    // x = 1 falls on the frame and x = 10 falls inside the white body, both at y = 100.
    EXPECT_EQ(cor(QPoint(1, 100)), QColor(0, 94, 187));
    EXPECT_EQ(cor(QPoint(10, 100)), QColor(Qt::white));
}

// Displayer that throws EOSError on every call, used to check how QELConfirmacao reports a failure
// to show the window.
class ExibidorQueFalha : public IExibidorConfirmacao {
public:
    int Exibir(const TDialogoConfirmacao&) override { throw EOSError(QStringLiteral("sem janela")); }
};

// Not a fixture test, so it installs and clears the displayer itself. The thrown error reaches the
// caller with "Erro na confirmação!\r\n" placed before the original message, and with no displayer
// the answer is false.
TEST(ConfirmacaoSemJanela, ErroEmbrulhadoESemExibidorNaoConfirma) {
    ExibidorQueFalha falha;
    set_ExibidorConfirmacao(&falha);
    try {
        TSistema::QELConfirmacao(QStringLiteral("t"), QStringLiteral("x"), false);
        // Reached only if QELConfirmacao returned normally instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erro na confirmação!\r\nsem janela"));
    }
    set_ExibidorConfirmacao(nullptr);
    EXPECT_FALSE(TSistema::QELConfirmacao(QStringLiteral("t"), QStringLiteral("x"), false));
}

} // namespace
