// The pack reader on arbitrary bytes: it either raises Exception or hands over entries
// whose names are plain Windows file names, each in pieces of at most 1 MiB adding up to
// exactly its size, started and ended in order.
#include "LeitorPacote.h"

#include "Platform.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {
void Exigir(bool ok) {
    if (!ok) std::abort();
}

class TConferencia : public TDestinoPacote {
public:
    void Iniciar(const QString& pNome, qint64 pTamanho) override {
        Exigir(!FAberta && pTamanho >= 0);
        Exigir(!pNome.contains(u'\\') && !pNome.contains(u'/') && !pNome.contains(u':'));
        Exigir(platform::isValidWindowsName(pNome.toStdString()));
        FAberta = true;
        FTamanho = pTamanho;
        FRecebido = 0;
    }
    void Escrever(const char*, qsizetype pTamanho) override {
        Exigir(FAberta && pTamanho > 0 && pTamanho <= kPedacoPacote);
        FRecebido += pTamanho;
        Exigir(FRecebido <= FTamanho);
    }
    void Concluir() override {
        Exigir(FAberta && FRecebido == FTamanho);
        FAberta = false;
    }
    void Abandonar() noexcept override {
        Exigir(FAberta);
        FAberta = false;
    }
    bool FAberta = false;

private:
    qint64 FTamanho = 0, FRecebido = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer origem(&bytes);
    origem.open(QIODevice::ReadOnly);
    TConferencia destino;
    try {
        LerPacote(origem, QStringLiteral("pacote"), destino);
    } catch (const Exception&) {
    }
    Exigir(!destino.FAberta);
    return 0;
}
