// The payment text of the busy notice's QR code on arbitrary input: no crash; a
// record's bytes read back the same when written again as a record; an address only
// when the gateway is set and named; a payload is trimmed and either encodes to a
// symbol of a valid size or is refused with an error.
// Input: byte 0 picks the gateway, the rest is the text in UTF-8.
#include "uTQRCode.h"

#include "Exceptions.h"

#include <cstdint>
#include <cstdlib>

namespace {
void Exigir(bool ok) {
    if (!ok) std::abort();
}

const char* const kGateways[] = {"", "pix.exemplo.com.br", "127.0.0.1:8080", ";"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QString gateway = QString::fromLatin1(kGateways[data[0] % std::size(kGateways)]);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    TTextoQRCode lido;
    try {
        lido = LerTextoQRCode(texto, gateway);
    } catch (const EConvertError&) {
        return 0;
    }
    switch (lido.Origem) {
    case TTextoQRCode::tqImagemPng: {
        const QString registro = QStringLiteral("\"QRCODE\";\"") + QString::fromLatin1(lido.Png.toHex()) + QStringLiteral("\";\"x\"");
        Exigir(LerTextoQRCode(registro, gateway).Png == lido.Png);
        break;
    }
    case TTextoQRCode::tqEndereco:
        Exigir(!gateway.isEmpty() && texto.contains(gateway) && lido.Texto == texto);
        break;
    case TTextoQRCode::tqPayload: {
        Exigir(lido.Texto == lido.Texto.trimmed());
        try {
            const QImage imagem = GerarImagemQRCode(lido.Texto);
            const int modulos = imagem.width() - 8;
            Exigir(imagem.width() == imagem.height() && modulos >= 21 && modulos <= 177 && (modulos - 17) % 4 == 0);
        } catch (const Exception&) {
        }
        break;
    }
    }
    return 0;
}
