#include "uTQRCode.h"

#include "Exceptions.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

QImage GerarImagemQRCode(const QString& pTexto, int pMargem) {
    const QByteArray dados = pTexto.toUtf8();
    if (dados.isEmpty()) throw Exception(QStringLiteral("Texto vazio para o QR code"));
    // the encoder reads a C string: a NUL would cut the payload short
    if (dados.contains('\0')) throw Exception(QStringLiteral("Texto do QR code com caractere nulo"));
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

namespace {

int ValorHex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Two digits per byte; an odd last digit is left out.
QByteArray DecodificarHex(const QString& pDigitos) {
    QByteArray bytes;
    bytes.reserve(pDigitos.size() / 2);
    for (qsizetype i = 0; i + 1 < pDigitos.size(); i += 2) {
        const int alto = ValorHex(pDigitos[i]);
        const int baixo = ValorHex(pDigitos[i + 1]);
        if (alto < 0 || baixo < 0)
            throw EConvertError(QStringLiteral("Caractere não hexadecimal na posição %1 da imagem do QR code").arg(i + (alto < 0 ? 1 : 2)));
        bytes.append(static_cast<char>(alto * 16 + baixo));
    }
    return bytes;
}

} // namespace

TTextoQRCode LerTextoQRCode(const QString& pTexto, const QString& pHostGateway) {
    TTextoQRCode r;
    if (pTexto.contains(QStringLiteral("QRCODE\";\""))) {
        QString digitos = pTexto;
        digitos.remove(QLatin1Char('"')).remove(QStringLiteral("QRCODE;")).remove(QStringLiteral("\r\n"));
        const qsizetype fim = digitos.indexOf(QLatin1Char(';'));
        if (fim >= 0) digitos.truncate(fim);
        r.Origem = TTextoQRCode::tqImagemPng;
        r.Png = DecodificarHex(digitos);
    } else if (!pHostGateway.isEmpty() && pTexto.contains(pHostGateway)) {
        r.Origem = TTextoQRCode::tqEndereco;
        r.Texto = pTexto;
    } else {
        r.Texto = QString(pTexto).remove(QStringLiteral("QRCODE=")).trimmed();
    }
    return r;
}
