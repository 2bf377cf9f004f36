#include "uTCarregar.h"

#include "uTBaixarUrl.h"
#include "uTConfiguracaoSistema.h"
#include "uTExibidor.h"
#include "uTJanelaCarregar.h"
#include "uTQRCode.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>

void set_JanelaCarregar(IJanelaCarregar* pJanela) { TExibidorInstalado<IJanelaCarregar>::Instalar(pJanela); }
IJanelaCarregar* JanelaCarregar() { return TExibidorInstalado<IJanelaCarregar>::Atual(); }

namespace {

const QString kArquivoQRCode = QStringLiteral("qrcode_pix.png");

IJanelaCarregar* JanelaCriada() {
    IJanelaCarregar* janela = JanelaCarregar();
    if (janela) janela->Garantir();
    return janela;
}

IJanelaCarregar* JanelaExistente() {
    IJanelaCarregar* janela = JanelaCarregar();
    return janela && janela->Existe() ? janela : nullptr;
}

void GravarArquivo(const QString& pCaminho, const QByteArray& pDados) {
    QFile arquivo(pCaminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pDados) != pDados.size() || !arquivo.flush())
        throw EFCreateError(QStringLiteral("Não foi possível gravar %1: %2").arg(pCaminho, arquivo.errorString()));
}

// Produces the picture file from the text; returns the format it is in.
const char* ProduzirArquivo(const QString& pTexto, const QString& pCaminho) {
    const TTextoQRCode lido = LerTextoQRCode(pTexto, ConfiguracaoSistema().pix_host_gateway().trimmed());
    switch (lido.Origem) {
    case TTextoQRCode::tqImagemPng:
        GravarArquivo(pCaminho, lido.Png);
        return "PNG";
    case TTextoQRCode::tqEndereco:
        // as with the system's URL download, the outcome is not examined: no file, no picture
        BaixarUrlParaArquivo(lido.Texto, pCaminho);
        return "PNG";
    case TTextoQRCode::tqPayload:
        break;
    }
    const QImage imagem = GerarImagemQRCode(lido.Texto, 4);
    // a Windows bitmap under the .png name, as the payment screens expect to find it
    if (!imagem.save(pCaminho, "BMP"))
        throw EFCreateError(QStringLiteral("Não foi possível gravar %1").arg(pCaminho));
    return "BMP";
}

QImage CarregarImagem(const QString& pCaminho, const char* pFormato) {
    QImage imagem;
    if (!QFile::exists(pCaminho)) return imagem;
    if (!imagem.load(pCaminho, pFormato))
        throw Exception(QStringLiteral("A imagem %1 não pôde ser lida como %2").arg(pCaminho, QString::fromLatin1(pFormato)));
    return imagem;
}

} // namespace

void TCarregar::Processar(const QString& pMensagem, std::function<void()> pProc) {
    if (IJanelaCarregar* janela = JanelaCriada()) janela->Processar(pMensagem, std::move(pProc));
}

void TCarregar::ProcessarPorTempo(int pSegundos, const QString& pMsg) {
    if (IJanelaCarregar* janela = JanelaCriada()) janela->ProcessarPorTempo(pSegundos, pMsg);
}

void TCarregar::MostrarQRCode(const QString& pString) {
    IJanelaCarregar* janela = JanelaCriada();
    if (!janela) return;
    QImage imagem;
    try {
        janela->LimparQRCode();
        const QString caminho = QDir::current().filePath(kArquivoQRCode);
        if (QFile::exists(caminho) && !QFile::remove(caminho))
            throw EFCreateError(QStringLiteral("Não foi possível apagar %1").arg(caminho));
        const char* formato = ProduzirArquivo(pString, caminho);
        imagem = CarregarImagem(caminho, formato);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Erro ao gerar qrcode do pix, \r\n") + e.Message());
    }
    janela->MostrarQRCode(imagem);
}

void TCarregar::FecharQrCode() {
    if (IJanelaCarregar* janela = JanelaCriada()) janela->FecharQrCode();
}

void TCarregar::TerminarProcessamento() {
    if (IJanelaCarregar* janela = JanelaExistente()) janela->Terminar();
}

bool TCarregar::EmProcesso() { return JanelaExistente() != nullptr; }

QString TCarregar::GetMensagem() {
    IJanelaCarregar* janela = JanelaExistente();
    return janela ? janela->Mensagem() : QString();
}

bool TCarregar::GetImprimirQrCode() {
    IJanelaCarregar* janela = JanelaExistente();
    return janela && janela->LerImprimirQrCode();
}
