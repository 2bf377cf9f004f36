/*
 * Installs the Qt displayers for message box, confirmation, input box and busy notice, one call
 * each.
 */
#include "uDialogosQt.h"

#include "uFrmCarregar.h"
#include "uFrmDialogoConfirmacao.h"
#include "uFrmMensagem.h"
#include "uFrmMenuTEF.h"

void InstalarDialogosQt() {
    InstalarExibidorMensagemQt();
    InstalarExibidorConfirmacaoQt();
    InstalarExibidorEntradaQt();
    InstalarJanelaCarregarQt();
}
