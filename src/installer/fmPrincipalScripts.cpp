// Batch files, the runner that waits for a started file, CAPICOM and data resources.
#include "fmPrincipal.h"
#include "uRecursosPrograma.h"

#include "Exceptions.h"
#include "Platform.h"
#include "TextFiles.h"
#include "WriteAll.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const QString kErroPastaEspecial = QStringLiteral("Não foi possível obter o local dos  Meus Documentos.");

// Waits this long on the process between two rounds of event processing.
constexpr int kEsperaMs = 20;

} // namespace

void RegistrarRecursosPrograma() {
    platform::setResourceProvider([](const std::string& nome) -> std::optional<std::string> {
        QFile f(QStringLiteral(":/rcdata/") + QString::fromStdString(nome));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray dados = f.readAll();
        return std::string(dados.constData(), static_cast<std::size_t>(dados.size()));
    });
}

void TfrmPrincipal::gravarBat(const QString& pNome, const QStringList& pLinhas) {
    const QString caminho = Pasta() + pNome;
    TFasesInstalacao::Medida m(FFases, TFasesInstalacao::Lote, pNome);
    verificarCaminho(caminho);
    TextFiles::saveAnsiLines(QString::fromStdString(platform::current().hostPath(caminho.toStdString())), pLinhas);
}

bool TfrmPrincipal::ExecutarAguardar(const QString& pArquivo) {
    TFasesInstalacao::Medida m(FFases, TFasesInstalacao::Execucao, pArquivo);
    auto processo = platform::current().shellExecute(pArquivo.toStdString(), "Run As Administrator");
    if (!processo) {
        // Nothing is shown here, but what the file would have installed is missing.
        FNaoInstalados << pArquivo;
        return false;
    }
    // The window keeps repainting and answering while the process runs; between
    // rounds the thread sleeps on the process instead of spinning.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kEsperaMs);
    } while (!processo->waitFor(kEsperaMs));
    return true;
}

QString TfrmPrincipal::PastaWindows() {
    auto pasta = platform::current().specialFolder(platform::SpecialFolder::Windows);
    if (!pasta) throw Exception(kErroPastaEspecial);
    return QString::fromStdString(*pasta).left(261);
}

void TfrmPrincipal::InstalarCapicom() {
    const QString F = Pasta();
    const QString W = PastaWindows();
    const QString sistema = F64 ? QStringLiteral("SysWOW64") : QStringLiteral("System32");
    const QString destino = QStringLiteral("\"") + W + QStringLiteral("\\") + sistema + QStringLiteral("\\\"");
    // The first line of the 64-bit script has two blanks between its paths, all others three.
    // /Y: a reinstall replaces the files already there instead of asking, which
    // would wait for an answer nobody can give.
    const QString primeiroEspaco = F64 ? QStringLiteral("  ") : QStringLiteral("   ");
    const QString tres = QStringLiteral("   ");
    auto linha = [&](const QString& arquivo, const QString& espaco) {
        return QStringLiteral("xcopy \"") + F + QStringLiteral("util\\capicom\\") + arquivo + QStringLiteral("\"") +
               espaco + destino + QStringLiteral(" /Y");
    };
    const QStringList linhas{linha(QStringLiteral("msxml5r.dll"), primeiroEspaco),
                             linha(QStringLiteral("msxml5.dll"), tres), linha(QStringLiteral("capicom.dll"), tres),
                             linha(QStringLiteral("instala.bat"), tres)};
    gravarBat(QStringLiteral("copyfiles.bat"), linhas);
    ExecutarAguardar(F + QStringLiteral("copyfiles.bat"));
    ExecutarAguardar(W + QStringLiteral("\\") + sistema + QStringLiteral("\\instala.bat"));
}

void TfrmPrincipal::SalvarArquivo(const QString& pNomeArquivo, const QString& pExtensao) {
    auto recurso = platform::current().programResource(pNomeArquivo.toStdString());
    if (!recurso) throw EResNotFound(QStringLiteral("Resource %1 not found").arg(pNomeArquivo));
    const QString destino = Pasta() + pNomeArquivo + QStringLiteral(".") + pExtensao;
    FInteracao->mensagem(destino);
    verificarCaminho(destino);
    QFile f(QString::fromStdString(platform::current().hostPath(destino.toStdString())));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        !Files::writeAll(f, QByteArrayView(recurso->data(), static_cast<qsizetype>(recurso->size()))))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(destino, f.errorString()));
}
