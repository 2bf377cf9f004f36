#pragma once
// The field-entry and menu window of card-payment prompts: a title and either a list
// of options or one field, driven by the keyboard (arrows, Enter, Esc, Backspace as
// "back"), with an optional touch keyboard. Results: mrOk, mrCancel, mrRetry (back).
#include "uTEntrada.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class TTecladoToque;

// The kind of value asked for.
enum class TACBrTEFDCliSiTefOperacaoCampo { tcString, tcDouble, tcCMC7, tcBarCode, tcStringMask };

class TfrmMenuTEF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMenuTEF(QWidget* parent = nullptr);

    // Set by the caller before showing.
    int TipoCampo = 0;   // the caller's field type code; not read here
    TACBrTEFDCliSiTefOperacaoCampo Operacao = TACBrTEFDCliSiTefOperacaoCampo::tcString;
    int TamanhoMinimo = 0;   // checked on OK; 0: no minimum
    int TamanhoMaximo = 0;   // 0: no limit

    QLabel* pnlTitulo;
    QListWidget* lstLIsta;
    QLineEdit* edtCampo;
    TTecladoToque* teclado;
    QWidget* Panel2;
    QPushButton* btnOK;
    QPushButton* btnCancela;
    QPushButton* btnVoltar;

    // The client height the caller asks for (the window keeps it while shown).
    void set_ClientHeight(int pAltura);

    void done(int r) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
};

// QELImputBox's window.
class TExibidorEntradaQt : public IExibidorEntrada {
public:
    TRespostaEntrada Exibir(const TDialogoEntrada& pDialogo) override;
};

// Installs the Qt field-entry window as the library's input box (process-wide instance).
void InstalarExibidorEntradaQt();
