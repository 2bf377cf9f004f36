#pragma once
// The busy notice's window: an always-on-top tool window with a message and a running
// animation, enlarged to show a payment QR code. TCarregar drives it through
// TJanelaCarregarQt; the window keeps the single-instance reference frmCarregar.
#include "uFrmBaseNormal.h"
#include "uTJanelaCarregar.h"

#include <functional>

class QLabel;
class QTimer;

class TfrmCarregar : public TfmBaseNormal {
    Q_OBJECT
public:
    explicit TfrmCarregar(QWidget* parent = nullptr);
    ~TfrmCarregar() override;

    QLabel* lblMsg;
    QWidget* imgGif;
    QLabel* imgQRCode;
    QTimer* Timer;

    // The window's outer height in the designed frame (210 small, 510 with the QR code):
    // the client area is 38 pixels less.
    void set_Altura(int pAltura);
    int Altura() const;

    void set_Procedure(std::function<void()> pProc) { FProcedure = std::move(pProc); }
    bool ImprimirQrcode() const { return FImprimirQrcode; }
    void set_ImprimirQrcode(bool v) { FImprimirQrcode = v; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> FProcedure;
    bool FImprimirQrcode = false;
    bool FPosicionada = false;
};

// The single window, or nullptr when none exists.
TfrmCarregar* frmCarregar();

constexpr int kAlturaCarregar = 210;
constexpr int kAlturaCarregarQRCode = 510;

class TJanelaCarregarQt : public IJanelaCarregar {
public:
    bool Existe() const override;
    void Garantir() override;
    QString Mensagem() const override;
    void Processar(const QString& pMensagem, std::function<void()> pProc) override;
    void ProcessarPorTempo(int pSegundos, const QString& pMsg) override;
    void LimparQRCode() override;
    void MostrarQRCode(const QImage& pImagem) override;
    void FecharQrCode() override;
    void Terminar() override;
    bool LerImprimirQrCode() override;
};

// Installs the Qt window as the busy notice's window (process-wide instance).
void InstalarJanelaCarregarQt();
