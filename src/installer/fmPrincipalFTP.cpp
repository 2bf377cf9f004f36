// FTP transfer with progress on the last page.
#include "fmPrincipal.h"

#include "Exceptions.h"
#include "Platform.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

void TfrmPrincipal::criarClienteFTP() {
    FIdFTP = std::make_unique<TClienteFTP>();
    FIdFTP->TempoConexaoMs = 0;
    FIdFTP->Passivo = true;
    FIdFTP->OnWork = [this](TClienteFTP::TModoTrabalho modo, qint64 contagem) { FIdFTPWork(FIdFTP.get(), modo, contagem); };
}

void TfrmPrincipal::limparProgressoFTP() {
    FTamanhoArquivo = 0;
    esconderProgresso();
}

void TfrmPrincipal::BaixarArquivo(const QString& pOrigem, const QString& pDestino, const QString& pUrl) {
    try {
        verificarCaminho(pDestino);
        if (!FIdFTP->Conectado()) FIdFTP->Conectar();
        FIdFTP->MudarPasta(pUrl);
        FIdFTP->Listar();  // the listing is not used; its progress events find FBaixandoArquivo false
        // a server that does not tell the size (-1) gets a bar without a maximum
        FTamanhoArquivo = std::max<qint64>(FIdFTP->Tamanho(pOrigem), 0);
        mostrarProgresso(FNomeArquivo, 0, FTamanhoArquivo);
        FBaixandoArquivo = true;
        FIdFTP->Baixar(pOrigem, QString::fromStdString(platform::current().hostPath(pDestino.toStdString())), pDestino);
        FBaixandoArquivo = false;
        limparProgressoFTP();
    } catch (const Exception&) {
        FBaixandoArquivo = false;
        limparProgressoFTP();
        throw Exception(QStringLiteral("Erro ao baixar ") + FNomeArquivo);
    }
}

void TfrmPrincipal::FIdFTPWork(TClienteFTP*, TClienteFTP::TModoTrabalho, std::int64_t AWorkCount) {
    if (!FBaixandoArquivo) return;
    // The bar keeps the position within its range; the label shows it in bytes (the
    // bar counts in larger units past 2 GiB).
    mostrarProgresso(FNomeArquivo, std::clamp<std::int64_t>(AWorkCount, 0, FTamanhoArquivo), FTamanhoArquivo);
}
