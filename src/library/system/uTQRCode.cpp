#include "uTQRCode.h"

#include "Exceptions.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

QImage GerarImagemQRCode(const QString& pTexto, int pMargem) {
    const QByteArray dados = pTexto.toUtf8();
    if (dados.isEmpty()) throw Exception(QStringLiteral("Texto vazio para o QR code"));
    errno = 0;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> codigo(
        QRcode_encodeString(dados.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!codigo) {
        const int erro = errno;
        throw Exception(erro == ERANGE ? QStringLiteral("Texto longo demais para um QR code (%1 bytes)").arg(dados.size())
                                       : QStringLiteral("QR code não gerado: %1").arg(QString::fromLocal8Bit(std::strerror(erro))));
    }
    const int lado = codigo->width;
    QImage imagem(lado + 2 * pMargem, lado + 2 * pMargem, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    for (int y = 0; y < lado; ++y)
        for (int x = 0; x < lado; ++x)
            if (codigo->data[y * lado + x] & 1) imagem.setPixel(x + pMargem, y + pMargem, qRgb(0, 0, 0));
    return imagem;
}
