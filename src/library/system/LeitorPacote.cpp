#include "LeitorPacote.h"

#include "Platform.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qsizetype kEntrada = 256 * 1024;
constexpr qint32 kMaiorNome = 2 * 255;   // a Windows file name has at most 255 UTF-16 units

class TDescompressor {
public:
    TDescompressor(QIODevice& pOrigem, const QString& pNome)
        : FOrigem(pOrigem), FNome(pNome), FEntrada(new char[kEntrada]) {
        if (inflateInit(&FZ) != Z_OK) throw Exception(QStringLiteral("Sem memória para descompactar \"%1\".").arg(pNome));
    }
    ~TDescompressor() { inflateEnd(&FZ); }
    TDescompressor(const TDescompressor&) = delete;
    TDescompressor& operator=(const TDescompressor&) = delete;

    // Up to pTamanho bytes; fewer only where the stream ends.
    qsizetype Ler(char* pDestino, qsizetype pTamanho) {
        FZ.next_out = reinterpret_cast<Bytef*>(pDestino);
        FZ.avail_out = static_cast<uInt>(pTamanho);
        while (FZ.avail_out > 0 && !FFim) {
            if (FZ.avail_in == 0) {
                const qint64 n = FOrigem.read(FEntrada.get(), kEntrada);
                if (n < 0)
                    throw EInOutError(QStringLiteral("Erro de leitura no arquivo \"%1\". %2").arg(FNome, FOrigem.errorString()));
                if (n == 0) throw Exception(QStringLiteral("Arquivo compactado \"%1\" incompleto: o fluxo compactado termina antes do fim.").arg(FNome));
                FZ.next_in = reinterpret_cast<Bytef*>(FEntrada.get());
                FZ.avail_in = static_cast<uInt>(n);
            }
            const int r = inflate(&FZ, Z_NO_FLUSH);
            if (r == Z_STREAM_END) FFim = true;
            else if (r == Z_NEED_DICT || r == Z_DATA_ERROR)
                throw Exception(QStringLiteral("Arquivo compactado \"%1\" corrompido: %2")
                                    .arg(FNome, QString::fromLatin1(FZ.msg ? FZ.msg : "dados inválidos")));
            else if (r == Z_MEM_ERROR) throw Exception(QStringLiteral("Sem memória para descompactar \"%1\".").arg(FNome));
        }
        return pTamanho - static_cast<qsizetype>(FZ.avail_out);
    }

    // Exactly pTamanho bytes, or an error saying what was cut short.
    void LerTudo(char* pDestino, qsizetype pTamanho, const QString& pOQue) {
        if (Ler(pDestino, pTamanho) != pTamanho)
            throw Exception(QStringLiteral("Arquivo compactado \"%1\" incompleto: os dados terminam antes %2.").arg(FNome, pOQue));
    }

    // Reads on to the end of the stream, so that its checksum is verified: damage that
    // still decodes shows only there.
    void ConferirFim(char* pDescarte, qsizetype pTamanho) {
        while (Ler(pDescarte, pTamanho) == pTamanho) {}
    }

    qint32 Inteiro(const QString& pOQue) {
        unsigned char b[4];
        LerTudo(reinterpret_cast<char*>(b), 4, pOQue);
        return static_cast<qint32>(static_cast<quint32>(b[0]) | (static_cast<quint32>(b[1]) << 8) |
                                   (static_cast<quint32>(b[2]) << 16) | (static_cast<quint32>(b[3]) << 24));
    }

private:
    QIODevice& FOrigem;
    const QString& FNome;
    std::unique_ptr<char[]> FEntrada;
    z_stream FZ{};
    bool FFim = false;
};

bool NomeAceito(const QString& pNome) {
    if (pNome.contains(u'\\') || pNome.contains(u'/') || pNome.contains(u':') || pNome == u"." || pNome == u"..")
        return false;
    return pNome.isValidUtf16() && platform::isValidWindowsName(pNome.toStdString());
}

} // namespace

void LerPacote(QIODevice& pOrigem, const QString& pNome, TDestinoPacote& pDestino) {
    TDescompressor z(pOrigem, pNome);
    const qint32 total = z.Inteiro(QStringLiteral("do número de entradas"));
    if (total < 0)
        throw Exception(QStringLiteral("Arquivo compactado \"%1\" inválido: número de entradas negativo (%2).").arg(pNome, QString::number(total)));
    std::unique_ptr<char[]> pedaco;
    for (qint32 i = 1; i <= total; ++i) {
        const QString qual = QStringLiteral("da entrada %1 de %2").arg(QString::number(i), QString::number(total));
        const qint32 n = z.Inteiro(QStringLiteral("do tamanho do nome ") + qual);
        if (n < 0 || n > kMaiorNome || n % 2 != 0)
            throw Exception(QStringLiteral("Arquivo compactado \"%1\" inválido: tamanho de nome %2 na entrada %3.")
                                .arg(pNome, QString::number(n), QString::number(i)));
        char bytes[kMaiorNome];
        z.LerTudo(bytes, n, QStringLiteral("do fim do nome ") + qual);
        QString nome(n / 2, Qt::Uninitialized);
        for (qint32 k = 0; k < n / 2; ++k)
            nome[k] = QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                                  (static_cast<unsigned char>(bytes[2 * k + 1]) << 8)));
        if (!NomeAceito(nome))
            throw Exception(QStringLiteral("Arquivo compactado \"%1\": nome de arquivo inválido \"%2\" na entrada %3.")
                                .arg(pNome, nome, QString::number(i)));
        const qint32 tamanho = z.Inteiro(QStringLiteral("do tamanho de \"%1\"").arg(nome));
        if (tamanho < 0)
            throw Exception(QStringLiteral("Arquivo compactado \"%1\" inválido: tamanho negativo (%2) de \"%3\".")
                                .arg(pNome, QString::number(tamanho), nome));
        if (!pedaco && tamanho > 0) pedaco.reset(new char[kPedacoPacote]);
        pDestino.Iniciar(nome, tamanho);
        try {
            for (qint64 falta = tamanho; falta > 0;) {
                const qsizetype parte = static_cast<qsizetype>(std::min<qint64>(falta, kPedacoPacote));
                z.LerTudo(pedaco.get(), parte, QStringLiteral("do fim do conteúdo de \"%1\" (%2 bytes)").arg(nome, QString::number(tamanho)));
                pDestino.Escrever(pedaco.get(), parte);
                falta -= parte;
            }
            pDestino.Concluir();
        } catch (...) {
            pDestino.Abandonar();
            throw;
        }
        char separador;
        z.LerTudo(&separador, 1, QStringLiteral("do separador após \"%1\"").arg(nome));
    }
    char descarte[4096];
    z.ConferirFim(descarte, sizeof descarte);
}
