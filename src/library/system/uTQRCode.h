#pragma once
// QR codes (ISO/IEC 18004) with libqrencode.
#include <QImage>
#include <QString>

// The symbol of pTexto (UTF-8, modes chosen automatically, level L) with a quiet zone of
// pMargem modules, one pixel per module, black on white. Exception when it does not fit.
QImage GerarImagemQRCode(const QString& pTexto, int pMargem = 4);
