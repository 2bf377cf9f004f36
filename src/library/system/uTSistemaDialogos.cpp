// TSistema: the confirmation window and the input box.
#include "uTConfirmacao.h"
#include "uTEntrada.h"
#include "uTExibidor.h"
#include "uTSistema.h"

void set_ExibidorConfirmacao(IExibidorConfirmacao* pExibidor) { TExibidorInstalado<IExibidorConfirmacao>::Instalar(pExibidor); }
IExibidorConfirmacao* ExibidorConfirmacao() { return TExibidorInstalado<IExibidorConfirmacao>::Atual(); }
void set_ExibidorEntrada(IExibidorEntrada* pExibidor) { TExibidorInstalado<IExibidorEntrada>::Instalar(pExibidor); }
IExibidorEntrada* ExibidorEntrada() { return TExibidorInstalado<IExibidorEntrada>::Atual(); }

TDialogoConfirmacao MontarDialogoConfirmacao(const QString& pTitulo, const QString& pTexto, bool pUsarTimerConfirmar) {
    TDialogoConfirmacao d;
    d.Titulo = pTitulo;
    d.Texto = pTexto;
    d.Altura = kAlturaConfirmacao + kAlturaPorLinha * static_cast<int>(pTexto.count(QStringLiteral("\r\n")));
    d.AlturaTexto = d.Altura - kAlturaForaDoTexto;
    d.UsarTimer = pUsarTimerConfirmar;
    return d;
}

bool TSistema::QELConfirmacao(const QString& pTitulo, const QString& pTexto, bool pUsarTimerConfirmar) {
    try {
        IExibidorConfirmacao* exibidor = ExibidorConfirmacao();
        if (!exibidor) return false;
        return exibidor->Exibir(MontarDialogoConfirmacao(pTitulo, pTexto, pUsarTimerConfirmar)) == mrOk;
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Erro na confirmação!\r\n") + e.Message());
    }
}

TDialogoEntrada MontarDialogoEntrada(const QString& pTitulo, const QString& pLabel, const QString& pValorDefault,
                                     bool pTecladoNumerico, bool pPadraoNumPad, bool pSenha) {
    TDialogoEntrada d;
    d.Caption = pTitulo;
    d.Label = pLabel;
    d.TipoCampo = 0;
    d.VoltarVisivel = false;
    d.AlturaCliente = 175;
    d.TecladoVisivel = pTecladoNumerico;
    d.LayoutTeclado = QString::fromLatin1(pPadraoNumPad ? kLayoutNumPad : kLayoutStandard);
    if (pTecladoNumerico) d.AlturaCliente = 411;
    d.Senha = pSenha;
    d.Valor = pValorDefault;
    return d;
}

bool TSistema::QELImputBox(const QString& pTitulo, const QString& pLabel, const QString& pValorDefault,
                           QString& pValorRetorno, bool pTecladoNumerico, bool pPadraoNumPad, bool pSenha) {
    pValorRetorno.clear();
    IExibidorEntrada* exibidor = ExibidorEntrada();
    if (!exibidor) return false;
    const TRespostaEntrada r =
        exibidor->Exibir(MontarDialogoEntrada(pTitulo, pLabel, pValorDefault, pTecladoNumerico, pPadraoNumPad, pSenha));
    pValorRetorno = r.Texto;
    return r.ModalResult == mrOk;
}
