#pragma once
// The confirmation window as TSistema::QELConfirmacao describes it to the installed
// displayer (the Qt window of library/dialogs, or a test's).
#include <QString>

// The window's designed height; each line break of the text adds kAlturaPorLinha.
constexpr int kLarguraConfirmacao = 510;
constexpr int kAlturaConfirmacao = 196;
constexpr int kAlturaPorLinha = 25;
// Title, button bar and frame: the text label gets the rest of the window.
constexpr int kAlturaForaDoTexto = 131;

struct TDialogoConfirmacao {
    QString Titulo;
    QString Texto;
    int Altura = kAlturaConfirmacao;
    int AlturaTexto = kAlturaConfirmacao - kAlturaForaDoTexto;
    bool UsarTimer = false;   // hold Confirmar back for the five-second countdown
};

class IExibidorConfirmacao {
public:
    virtual ~IExibidorConfirmacao() = default;
    // Shows the window modally; the modal result (mrOk for Confirmar, mrCancel for Cancelar).
    virtual int Exibir(const TDialogoConfirmacao& pDialogo) = 0;
};

// Without a displayer QELConfirmacao shows nothing and answers false.
void set_ExibidorConfirmacao(IExibidorConfirmacao* pExibidor);
IExibidorConfirmacao* ExibidorConfirmacao();

TDialogoConfirmacao MontarDialogoConfirmacao(const QString& pTitulo, const QString& pTexto, bool pUsarTimerConfirmar);
