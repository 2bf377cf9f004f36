// The installer window's FTP transfer (TfrmPrincipal::BaixarArquivo, its progress bar
// repainted while the data moves) against the curl command line fetching the same file,
// in alternate rounds, on the local FTP service; reports both throughputs (medians).
// With --capturas DIR it also saves, at a few points of the first transfer, the window
// as Qt draws it and the whole screen as the X server shows it (ImageMagick's import),
// to look at the bar moving under Xvfb.
// usage: bench_instalador_ftp [rounds (3)] [--capturas DIR]   (needs `scripts/services/ftp.sh env`)
#include "ExecucaoMedida.h"
#include "Platform.h"
#include "fmPrincipal.h"
#include "uArmazenamento.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The release catalogue is not used here.
class TArmazenamentoVazio : public TArmazenamento {
public:
    QStringList FolderList() override { return {}; }
    QStringList FileList(const QString&) override { return {}; }
    void DownloadObject(const QString&, const QString&, const TProgresso&) override {}
};

QString Senha() {
    QFile f(qEnvironmentVariable("QEL_FTP_PASSWORD_FILE"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().trimmed()) : QString();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString capturas;
    if (const qsizetype i = args.indexOf(QStringLiteral("--capturas")); i > 0 && i + 1 < args.size()) {
        capturas = args[i + 1];
        args.remove(i, 2);
        QDir().mkpath(capturas);
    }
    if (qEnvironmentVariableIsEmpty("QEL_FTP_HOST")) {
        std::fprintf(stderr, "run `eval \"$(bash scripts/services/ftp.sh env)\"` first\n");
        return 2;
    }
    const int rodadas = args.size() > 1 ? args[1].toInt() : 3;
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/.config")).toUtf8());
    QDir().mkpath(dir.filePath(QStringLiteral("Desktop")));
    const QString destino = dir.filePath(QStringLiteral("grande.bin"));
    const QString destinoWindows = QString::fromStdString(platform::current().windowsPath(destino.toStdString()));
    const qint64 tamanho = QFileInfo(qEnvironmentVariable("QEL_FTP_ROOT") + QStringLiteral("/pub/grande.bin")).size();
    const double mib = tamanho / 1048576.0;

    TArmazenamentoVazio vazio;
    setArmazenamentoInstalado(&vazio);
    TfrmPrincipal janela;
    janela.pgcPrincipal->showPage(janela.tbsInstalando);
    janela.show();
    janela.FIdFTP->Host = qEnvironmentVariable("QEL_FTP_HOST");
    janela.FIdFTP->Porta = qEnvironmentVariableIntValue("QEL_FTP_PORT");
    janela.FIdFTP->Usuario = qEnvironmentVariable("QEL_FTP_USER");
    janela.FIdFTP->setSenha(Senha());
    janela.FNomeArquivo = QStringLiteral("grande.bin");
    int eventos = 0, proximaCaptura = 1;
    janela.FIdFTP->OnWork = [&](TClienteFTP::TModoTrabalho modo, qint64 n) {
        janela.FIdFTPWork(janela.FIdFTP.get(), modo, n);
        if (!janela.FBaixandoArquivo) return;
        ++eventos;
        // four pictures, at about 20, 40, 60 and 80 per cent of the first transfer
        if (capturas.isEmpty() || proximaCaptura > 4 || n * 5 < tamanho * proximaCaptura) return;
        const QString base = capturas + QStringLiteral("/progresso-%1").arg(proximaCaptura++);
        janela.grab().save(base + QStringLiteral("-janela.png"));
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), base + QStringLiteral("-tela.png")});
    };

    const std::string url = "ftp://" + qEnvironmentVariable("QEL_FTP_HOST").toStdString() + ':' +
                            qEnvironmentVariable("QEL_FTP_PORT").toStdString() + "/pub/grande.bin";
    const std::vector<std::string> curl = {"curl", "-sS", "--fail", "-K", "-", "-o", destino.toStdString(), url};
    const std::string configCurl =
        "user = \"" + qEnvironmentVariable("QEL_FTP_USER").toStdString() + ':' + Senha().toStdString() + "\"\n";

    std::printf("file: %.0f MiB, %d rounds\n", mib, rodadas);
    std::vector<double> tJanela, tCurl;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        for (int vez = 0; vez < 2; ++vez) {
            const bool deCurl = (vez == 0) == (rodada % 2 == 0);
            QFile::remove(destino);
            double segundos = 0;
            if (deCurl) {
                const Execucao e = Rodar(curl, configCurl);
                if (e.codigo != 0) return std::fprintf(stderr, "curl failed (%d)\n", e.codigo), 1;
                segundos = e.segundos;
            } else {
                eventos = 0;
                janela.FIdFTP->Desconectar();  // each round logs in, as curl does
                QElapsedTimer t;
                t.start();
                try {
                    janela.BaixarArquivo(QStringLiteral("grande.bin"), destinoWindows, QStringLiteral("pub"));
                } catch (const Exception& e) {
                    return std::fprintf(stderr, "%s\n", e.what()), 1;
                }
                segundos = t.nsecsElapsed() / 1e9;
            }
            if (QFileInfo(destino).size() != tamanho) return std::fprintf(stderr, "short file\n"), 1;
            (deCurl ? tCurl : tJanela).push_back(segundos);
            std::printf("round %d: %-6s %.3f s", rodada + 1, deCurl ? "curl" : "window", segundos);
            if (!deCurl) std::printf(" (%d progress events)", eventos);
            std::printf("\n");
        }
    }
    const double mbJanela = mib / Mediana(tJanela), mbCurl = mib / Mediana(tCurl);
    std::printf("median: curl %.0f MiB/s, window %.0f MiB/s, ratio %.3f\n", mbCurl, mbJanela, mbJanela / mbCurl);
    setArmazenamentoInstalado(nullptr);
    return 0;
}
