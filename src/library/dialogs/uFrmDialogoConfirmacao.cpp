/*
 * The confirmation window is three white panels inside a 3-pixel blue border: the title, the text,
 * and a button bar with the labels Esc and Enter under the buttons. TExibidorConfirmacaoQt::Exibir
 * sets the title, the text and both heights from a TDialogoConfirmacao. It starts the one-second
 * timer when UsarTimer asks for it, and returns exec()'s result. While the timer runs, Confirmar
 * is disabled and shows a countdown, and Enter is ignored. An event filter on the panels and
 * labels turns a left-button press into a window drag, because the frameless window has no title
 * bar.
 */
#include "uFrmDialogoConfirmacao.h"

#include "uTSistema.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Each font is built from a pixel size, so text keeps its size whatever the screen's DPI setting.
QFont Arial(int pixels, bool negrito = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QWidget* PainelBranco(QWidget* parent, const char* nome) {
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(nome));
    // Without its own white fill, a panel would show the dialog's blue background through it.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    return p;
}

// A flat panel button: the same colours in every state.
QPushButton* BotaoPlano(QWidget* parent, const char* nome, const QString& caption, const QString& dica, const QColor& cor) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    // With no focus on the buttons, Enter and Esc always reach keyPressEvent instead of pressing a
    // focused button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(Arial(20, true));
    const QString estilo = QStringLiteral("background-color: %1; color: white; border: none;").arg(cor.name());
    // One rule for every state keeps hover, press and disabled looking the same; kAzul's name() is
    // "#005ebb".
    b->setStyleSheet(QStringLiteral("QPushButton, QPushButton:disabled, QPushButton:hover, QPushButton:pressed { %1 }").arg(estilo));
    return b;
}

const QColor kAzul(0, 94, 187);
const QColor kVermelho(255, 85, 85);
constexpr int kSegundos = 5;

} // namespace

TfrmDialogoConfirmacao::TfrmDialogoConfirmacao(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDialogoConfirmacao"));
    setWindowTitle(QStringLiteral("Mensagem de Confirmação"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFont(Arial(15));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The blue window palette shows only in the 3-pixel margins of the main layout and so draws
    // the border.
    pal.setColor(QPalette::Window, kAzul);
    setPalette(pal);

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(3, 3, 3, 3);
    principal->setSpacing(0);

    pnlTitulo = PainelBranco(this, "pnlTitulo");
    pnlTitulo->setFixedHeight(57);
    auto* layoutTitulo = new QVBoxLayout(pnlTitulo);
    layoutTitulo->setContentsMargins(20, 0, 20, 0);
    lblTitulo = new QLabel(QStringLiteral("Título da mensagem aqui."), pnlTitulo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setFont(Arial(20, true));
    lblTitulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTitulo->setWordWrap(true);
    lblTitulo->setTextFormat(Qt::PlainText);
    layoutTitulo->addWidget(lblTitulo);
    principal->addWidget(pnlTitulo);

    pnlCenter = PainelBranco(this, "pnlCenter");
    lblTexto = new QLabel(pnlCenter);
    lblTexto->setObjectName(QStringLiteral("lblTexto"));
    lblTexto->setFont(Arial(20));
    lblTexto->setWordWrap(true);
    lblTexto->setTextFormat(Qt::PlainText);
    lblTexto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label is placed by hand, not by a layout; Exibir later sets its height from AlturaTexto.
    lblTexto->setGeometry(20, 0, 464, 67);
    // The stretch of 1 gives the centre panel whatever height the 57-pixel title and 60-pixel bar
    // leave.
    principal->addWidget(pnlCenter, 1);

    pnl = PainelBranco(this, "pnl");
    pnl->setFixedHeight(60);
    btnCancelar = BotaoPlano(pnl, "btnCancelar", QStringLiteral("Cancelar"), QStringLiteral("Pressione Esc para Cancelar"), kVermelho);
    btnCancelar->setGeometry(203, 12, 138, 38);
    btnConfirmar = BotaoPlano(pnl, "btnConfirmar", QStringLiteral("Confirmar"), QStringLiteral("Pressione Enter para Confirmar"), kAzul);
    btnConfirmar->setGeometry(355, 12, 138, 38);
    lbl1 = new QLabel(QStringLiteral("Esc"), pnl);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(Arial(11));
    lbl1->move(206, 48);
    lbl2 = new QLabel(QStringLiteral("Enter"), pnl);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->setFont(Arial(11));
    lbl2->move(355, 48);
    lbl1->adjustSize();
    lbl2->adjustSize();
    principal->addWidget(pnl);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmDialogoConfirmacao::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmDialogoConfirmacao::btnCancelarClick);

    tmr = new QTimer(this);
    tmr->setObjectName(QStringLiteral("tmr"));
    tmr->setInterval(1000);
    connect(tmr, &QTimer::timeout, this, &TfrmDialogoConfirmacao::tmrTimer);

    // Only these five widgets are filtered; the buttons are not, so their clicks are not taken as
    // drags.
    for (QWidget* w : {pnl, pnlTitulo, static_cast<QWidget*>(lblTitulo), pnlCenter, static_cast<QWidget*>(lblTexto)})
        w->installEventFilter(this);

    resize(kLarguraConfirmacao, kAlturaConfirmacao);
}

void TfrmDialogoConfirmacao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Exibir starts tmr before exec(), so a countdown that is running at show time keeps Confirmar
    // disabled.
    btnConfirmar->setEnabled(!tmr->isActive());
    // Unlike the base window, this dialog is centred again on every show.
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
}

void TfrmDialogoConfirmacao::tmrTimer() {
    // FContador starts at 0, so tick n shows "(6 − n) Confirmar". At the sixth tick, about 6 s in,
    // FContador is 5: the plain caption returns, the timer stops and Confirmar is enabled.
    btnConfirmar->setText(QStringLiteral("(%1) Confirmar").arg(kSegundos - FContador));
    if (FContador == kSegundos) {
        btnConfirmar->setText(QStringLiteral("Confirmar"));
        tmr->stop();
        btnConfirmar->setEnabled(true);
    }
    ++FContador;
}

void TfrmDialogoConfirmacao::btnConfirmarClick() { done(mrOk); }

void TfrmDialogoConfirmacao::btnCancelarClick() {
    // Stopping the timer keeps a tick from changing the button after the dialog has ended.
    tmr->stop();
    done(mrCancel);
}

// Esc and any other rejection give mrCancel, not QDialog's Rejected value.
void TfrmDialogoConfirmacao::reject() { btnCancelarClick(); }

void TfrmDialogoConfirmacao::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does nothing while the countdown is running.
        if (btnConfirmar->isEnabled()) btnConfirmarClick();
        return;
    case Qt::Key_Escape:
        btnCancelarClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Pressing on the title, the text or the button bar drags the window: the window system
// moves it where it can; otherwise the window follows the mouse itself.
bool TfrmDialogoConfirmacao::eventFilter(QObject* obj, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Other buttons fall through to the default handling.
        if (e->button() != Qt::LeftButton) break;
        if (windowHandle() && windowHandle()->startSystemMove()) return true;
        FArrastando = true;
        // The offset from the cursor to the window's corner keeps the window from jumping. A press
        // at (500,300) with the window at (400,250) stores (100,50); the cursor at (520,310) then
        // moves the window to (420,260).
        FInicioArraste = e->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove:
        if (FArrastando) {
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - FInicioArraste);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (FArrastando) {
            FArrastando = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(obj, event);
}

int TExibidorConfirmacaoQt::Exibir(const TDialogoConfirmacao& pDialogo) {
    TfrmDialogoConfirmacao janela;
    // a label breaks lines at LF
    janela.lblTitulo->setText(QString(pDialogo.Titulo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    janela.lblTexto->setText(QString(pDialogo.Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Only the heights come from the caller; the width stays as the constructor set it.
    janela.resize(janela.width(), pDialogo.Altura);
    janela.lblTexto->resize(janela.lblTexto->width(), pDialogo.AlturaTexto);
    // Starting the timer before exec() is what makes showEvent disable Confirmar.
    if (pDialogo.UsarTimer) janela.tmr->start();
    // The window lives on the stack, so it is destroyed when Exibir returns.
    return janela.exec();
}

void InstalarExibidorConfirmacaoQt() {
    // The static displayer outlives every call, so the registered address stays valid.
    static TExibidorConfirmacaoQt exibidor;
    set_ExibidorConfirmacao(&exibidor);
}
