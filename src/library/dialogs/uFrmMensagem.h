#pragma once
// The message box window: shows a TDialogoMensagem modally.
#include "uTMensagem.h"

class TExibidorMensagemQt : public IExibidorMensagem {
public:
    int Exibir(const TDialogoMensagem& pDialogo) override;
};

// Installs the Qt message box as the library's displayer (process-wide instance).
void InstalarExibidorMensagemQt();
