#pragma once
// The busy notice: a small always-on-top window with a message and an animation,
// which can grow to show a payment QR code. Class operations only; the single window
// is created on demand by the installed window implementation (uTJanelaCarregar.h).
#include <QString>

#include <functional>

class TCarregar {
public:
    TCarregar() = delete;

    // Shows the window without waiting; Esc closes it and then runs pProc (may be empty).
    static void Processar(const QString& pMensagem, std::function<void()> pProc = {});
    // Shows the window modally for pSegundos seconds.
    static void ProcessarPorTempo(int pSegundos, const QString& pMsg);
    // Shows the window enlarged with the QR code of pString: a hexadecimal PNG record
    // (QRCODE";"…), the address of a ready image on the payment gateway, or the payment
    // payload itself. The picture passes through "qrcode_pix.png" in the current folder.
    static void MostrarQRCode(const QString& pString);
    static void FecharQrCode();
    static void TerminarProcessamento();
    static bool EmProcesso();
    static QString GetMensagem();
    // Whether the user pressed "I" on the window since the last call.
    static bool GetImprimirQrCode();
};
