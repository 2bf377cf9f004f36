#pragma once
// The busy notice's window as TCarregar drives it: library/dialogs installs the Qt
// window, a test may install its own. The implementation keeps the single window.
#include <QImage>
#include <QString>

#include <functional>

class IJanelaCarregar {
public:
    virtual ~IJanelaCarregar() = default;
    virtual bool Existe() const = 0;
    // Creates the window when there is none: hidden, animation running, no print request.
    virtual void Garantir() = 0;
    virtual QString Mensagem() const = 0;
    // Message, timer off, animation visible, Esc runs pProc; shown without waiting.
    virtual void Processar(const QString& pMensagem, std::function<void()> pProc) = 0;
    // Shown modally until its timer, set to pSegundos, closes it.
    virtual void ProcessarPorTempo(int pSegundos, const QString& pMsg) = 0;
    virtual void LimparQRCode() = 0;
    // Enlarged with the picture (a null image leaves it empty), centred, shown without waiting.
    virtual void MostrarQRCode(const QImage& pImagem) = 0;
    // Small again, without the picture, shown without waiting.
    virtual void FecharQrCode() = 0;
    // Without the picture, small, closed and freed.
    virtual void Terminar() = 0;
    // The print request since the last call; reading clears it.
    virtual bool LerImprimirQrCode() = 0;
};

// Without a window implementation TCarregar shows nothing.
void set_JanelaCarregar(IJanelaCarregar* pJanela);
IJanelaCarregar* JanelaCarregar();
