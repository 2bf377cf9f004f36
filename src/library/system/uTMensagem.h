#pragma once
// The message box of the library: TSistema::QELMensagem builds the dialog's
// description here and hands it to the installed displayer (the Qt one of
// library/dialogs, or a test's).
#include "uTSistema.h"

#include <QString>

#include <vector>

struct TBotaoMensagem {
    QString Nome;      // component name: "Yes", "No", "OK", "Cancel", ...
    QString Caption;
    int ModalResult;   // 0 for Help, which does not close the dialog
};

struct TDialogoMensagem {
    QString Caption;
    QString Msg;
    TMsgDlgType AType = TMsgDlgType::mtInformation;
    int IndiceHelp = 0;
    std::vector<TBotaoMensagem> Botoes;   // in the platform's order
    int BotaoAtivo = -1;      // index of the button that gets the focus, -1 for none
    int BotaoPadrao = -1;     // the button Enter presses
    int BotaoCancelar = -1;   // the button Esc presses
};

class IExibidorMensagem {
public:
    virtual ~IExibidorMensagem() = default;
    // Shows the dialog modally and returns the modal result of the button pressed.
    virtual int Exibir(const TDialogoMensagem& pDialogo) = 0;
};

// The displayer QELMensagem uses; the caller keeps ownership. Without one,
// QELMensagem shows nothing and answers mrNone.
void set_ExibidorMensagem(IExibidorMensagem* pExibidor);
IExibidorMensagem* ExibidorMensagem();

// The dialog QELMensagem shows for these arguments.
TDialogoMensagem MontarDialogoMensagem(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                                       int IndiceHelp, int DefButtons, bool Portugues);
