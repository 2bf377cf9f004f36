#pragma once
// The library's confirmation window: borderless, always on top, a title, a text and
// two large buttons answered with Enter (Confirmar) and Esc (Cancelar). With its
// countdown, Confirmar is held back for five seconds. Dragging the title, the text or
// the button bar moves the window.
#include "uTConfirmacao.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

class TfrmDialogoConfirmacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDialogoConfirmacao(QWidget* parent = nullptr);

    QWidget* pnlTitulo;
    QLabel* lblTitulo;
    QWidget* pnlCenter;
    QLabel* lblTexto;
    QWidget* pnl;
    QPushButton* btnCancelar;
    QPushButton* btnConfirmar;
    QLabel* lbl1;
    QLabel* lbl2;
    QTimer* tmr;

    int Contador() const { return FContador; }
    // One countdown tick (the timer's handler).
    void tmrTimer();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void btnConfirmarClick();
    void btnCancelarClick();

    int FContador = 0;
    // the drag in progress when the window system cannot move the window itself
    bool FArrastando = false;
    QPoint FInicioArraste;
};

// QELConfirmacao's window.
class TExibidorConfirmacaoQt : public IExibidorConfirmacao {
public:
    int Exibir(const TDialogoConfirmacao& pDialogo) override;
};

void InstalarExibidorConfirmacaoQt();
