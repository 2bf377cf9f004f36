/*
 * One window serves both a menu choice and a value entry. If the list has items when the window is
 * shown, the list is shown and focused at row 0; if it is empty, edtCampo is shown instead.
 * TExibidorEntradaQt::Exibir sets the title, prompt, Voltar, touch keyboard, height and password
 * echo from a TDialogoEntrada, runs exec(), and returns the result with the field's text. OK,
 * Cancelar and Voltar end with mrOk, mrCancel and mrRetry. done() refuses mrOk while the enabled
 * field is shorter than TamanhoMinimo.
 */
#include "uFrmMenuTEF.h"

#include "uTSistema.h"
#include "uTecladoToque.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QFont Fonte(const QString& familia, int pixels, bool negrito = false) {
    QFont f(familia);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

// Every list row is given this height in showEvent.
constexpr int kAlturaItem = 24;

} // namespace

TfrmMenuTEF::TfrmMenuTEF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMenuTEF"));
    setWindowTitle(QStringLiteral("Menu TEF"));
    setFont(Fonte(QStringLiteral("Tahoma"), 11));
    // Only a title and a close box are shown; there are no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);

    pnlTitulo = new QLabel(QStringLiteral("pnlTitulo"), this);
    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    pnlTitulo->setAlignment(Qt::AlignCenter);
    pnlTitulo->setWordWrap(true);
    pnlTitulo->setFont(Fonte(QStringLiteral("Tahoma"), 24));
    pnlTitulo->setFixedHeight(57);
    auto* margemTitulo = new QVBoxLayout;
    // A 3-pixel margin surrounds the title.
    margemTitulo->setContentsMargins(3, 3, 3, 3);
    margemTitulo->addWidget(pnlTitulo);
    principal->addLayout(margemTitulo);

    // the middle takes what title, keyboard and buttons leave
    auto* meio = new QWidget(this);
    auto* layoutMeio = new QVBoxLayout(meio);
    layoutMeio->setContentsMargins(0, 0, 0, 0);
    principal->addWidget(meio, 1);

    lstLIsta = new QListWidget(meio);
    lstLIsta->setObjectName(QStringLiteral("lstLIsta"));
    lstLIsta->setFrameShape(QFrame::NoFrame);
    lstLIsta->setFont(Fonte(QStringLiteral("MS Sans Serif"), 19, true));
    lstLIsta->setUniformItemSizes(true);
    // the caller's client height rules, however short
    lstLIsta->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    lstLIsta->installEventFilter(this);
    layoutMeio->addWidget(lstLIsta);

    // over the list's area, at a fixed place, as wide as the window allows
    edtCampo = new QLineEdit(this);
    edtCampo->setObjectName(QStringLiteral("edtCampo"));
    edtCampo->setFont(Fonte(QStringLiteral("Tahoma"), 20));
    edtCampo->installEventFilter(this);

    teclado = new TTecladoToque(this);
    // The keyboard is hidden by default, so it takes no height until Exibir shows it.
    teclado->setFixedHeight(227);
    teclado->hide();
    principal->addWidget(teclado);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(50);
    principal->addWidget(Panel2);
    // Buttons sit at fixed x positions in Panel2 and carry the style's standard icons.
    auto botao = [this](const char* nome, const QString& caption, QStyle::StandardPixmap glifo, int x, int largura) {
        auto* b = new QPushButton(style()->standardIcon(glifo), caption, Panel2);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGeometry(x, 9, largura, 35);
        return b;
    };
    btnOK = botao("btnOK", QStringLiteral("&OK"), QStyle::SP_DialogOkButton, 84, 70);
    btnCancela = botao("btnCancela", QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton, 201, 102);
    btnVoltar = botao("btnVoltar", QStringLiteral("Voltar"), QStyle::SP_BrowserReload, 350, 102);
    // As the default button, OK answers Enter pressed in the field.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnVoltar, &QPushButton::clicked, this, [this] { done(mrRetry); });

    resize(550, 411);
}

// Qt's resize sets the client size with the frame excluded, so the value is the client height.
void TfrmMenuTEF::set_ClientHeight(int pAltura) { resize(width(), pAltura); }

void TfrmMenuTEF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // An empty list means entry mode.
    if (lstLIsta->count() == 0) {
        edtCampo->setVisible(true);
        edtCampo->setEnabled(true);
        lstLIsta->setVisible(false);
        lstLIsta->setEnabled(false);
        // The text is replaced by "0,00" on every show, after Exibir has already set Valor.
        if (Operacao == TACBrTEFDCliSiTefOperacaoCampo::tcDouble) edtCampo->setText(QStringLiteral("0,00"));
        edtCampo->setFocus(Qt::OtherFocusReason);
    } else {
        lstLIsta->setVisible(true);
        lstLIsta->setEnabled(true);
        edtCampo->setVisible(false);
        edtCampo->setEnabled(false);
        for (int i = 0; i < lstLIsta->count(); ++i) lstLIsta->item(i)->setSizeHint(QSize(0, kAlturaItem));
        lstLIsta->setFocus(Qt::OtherFocusReason);
        lstLIsta->setCurrentRow(0);
    }
    // Only a positive TamanhoMaximo limits the field; 0 keeps Qt's default length.
    if (TamanhoMaximo > 0) edtCampo->setMaxLength(TamanhoMaximo);
    edtCampo->raise();
}

void TfrmMenuTEF::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The field follows the width: a 550-pixel window gives a field 465 pixels wide at (32,72).
    edtCampo->setGeometry(32, 72, width() - 85, 32);
}

// Esc and the window's close box answer Cancel, as the Cancelar button does.
void TfrmMenuTEF::reject() { done(mrCancel); }

void TfrmMenuTEF::done(int r) {
    // A disabled field, as in list mode, skips the check. For example, TamanhoMinimo 4 with text
    // "12" shows the message, puts focus back in the field and leaves the window open; Cancelar
    // and Voltar are never checked.
    if (r == mrOk && edtCampo->isEnabled() && TamanhoMinimo > 0 && edtCampo->text().size() < TamanhoMinimo) {
        TSistema::QELMensagem(QStringLiteral("O Tamanho Mínimo para este campo é: ") + QString::number(TamanhoMinimo),
                              TMsgDlgType::mtInformation, mbOK, 0, mrOk, true);
        edtCampo->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::done(r);
}

// Backspace is "back": always in the list, in the field only while Voltar is shown.
bool TfrmMenuTEF::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        // In the field, Backspace deletes as usual when Voltar is hidden.
        if (obj == lstLIsta || (obj == edtCampo && !btnVoltar->isHidden())) {
            // click() runs Voltar's handler, so Backspace ends the window with mrRetry.
            btnVoltar->click();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

TRespostaEntrada TExibidorEntradaQt::Exibir(const TDialogoEntrada& pDialogo) {
    TfrmMenuTEF janela;
    janela.setWindowTitle(pDialogo.Caption);
    janela.pnlTitulo->setText(pDialogo.Label);
    janela.TipoCampo = pDialogo.TipoCampo;
    janela.btnVoltar->setVisible(pDialogo.VoltarVisivel);
    janela.teclado->setVisible(pDialogo.TecladoVisivel);
    janela.teclado->set_Layout(pDialogo.LayoutTeclado);
    // The title, keyboard and button bar have fixed heights, and the list's Ignored policy gives
    // it whatever remains.
    janela.set_ClientHeight(pDialogo.AlturaCliente);
    if (pDialogo.Senha) {
        janela.edtCampo->setEchoMode(QLineEdit::Password);
        janela.edtCampo->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    }
    // Valor fills the field before exec(); for tcDouble, showEvent then replaces it.
    janela.edtCampo->setText(pDialogo.Valor);
    TRespostaEntrada r;
    r.ModalResult = janela.exec();
    // The text is read whatever the result, so the caller must check ModalResult first.
    r.Texto = janela.edtCampo->text();
    return r;
}

void InstalarExibidorEntradaQt() {
    // The static displayer outlives every call, so the registered address stays valid.
    static TExibidorEntradaQt exibidor;
    set_ExibidorEntrada(&exibidor);
}
