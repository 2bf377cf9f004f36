#pragma once
// QR codes (ISO/IEC 18004) with libqrencode.
#include <QImage>
#include <QString>

// The symbol of pTexto (UTF-8, modes chosen automatically, level L) with a quiet zone of
// pMargem modules, one pixel per module, black on white. Exception when it does not fit.
QImage GerarImagemQRCode(const QString& pTexto, int pMargem = 4);

// What a payment text carries: a PNG in a hexadecimal record (QRCODE";"<digits>;…),
// the address of a ready image on the payment gateway pHostGateway (never when that is
// empty), or the payload itself without "QRCODE=" and surrounding blanks.
struct TTextoQRCode {
    enum TOrigem { tqImagemPng, tqEndereco, tqPayload };
    TOrigem Origem = tqPayload;
    QByteArray Png;   // tqImagemPng: the decoded bytes, two digits each (an odd last digit is left out)
    QString Texto;    // tqEndereco: the address; tqPayload: the payload
};
// EConvertError when a record's digits are not hexadecimal.
TTextoQRCode LerTextoQRCode(const QString& pTexto, const QString& pHostGateway);
