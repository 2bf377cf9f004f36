// A large FTP download through the toolbox (TSistema::BaixarArquivo, over the FTP client
// the installer window shares) and with the curl command line, in alternate rounds,
// against the local FTP service; reports both throughputs (medians), their ratio and
// the peak resident memory of the toolbox's process. Each contender is timed twice:
// as a whole process, and from its connection to the file in place (curl's own
// time_total; the child's time around BaixarArquivo), which leaves out process start-up
// (large for a sanitizer build).
// usage: bench_ftp [rounds]   (default 5; needs `scripts/services/ftp.sh env`)
#include "ExecucaoMedida.h"
#include "Platform.h"
#include "uTConfiguracaoSistema.h"
#include "uTSistema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QString Senha() {
    QFile f(qEnvironmentVariable("QEL_FTP_PASSWORD_FILE"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().trimmed()) : QString();
}

int Filho(const QString& pDestino) {
    try {
        TConfiguracaoSistema& c = ConfiguracaoSistema();
        c.set_ftp_servidor(qEnvironmentVariable("QEL_FTP_HOST"));
        c.set_ftp_porta(qEnvironmentVariableIntValue("QEL_FTP_PORT"));
        c.set_ftp_usuario(qEnvironmentVariable("QEL_FTP_USER"));
        c.set_ftp_senha(Senha());
        const QString destino = QString::fromStdString(platform::current().windowsPath(pDestino.toStdString()));
        QElapsedTimer t;
        t.start();
        TSistema::BaixarArquivo(QStringLiteral("grande.bin"), destino, QStringLiteral("pub"));
        QFile tempo(pDestino + QStringLiteral(".tempo"));
        if (tempo.open(QIODevice::WriteOnly)) tempo.write(QByteArray::number(t.nsecsElapsed() / 1e9));
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--baixar")) return Filho(args[2]);
    if (qEnvironmentVariableIsEmpty("QEL_FTP_HOST")) {
        std::fprintf(stderr, "run `eval \"$(bash scripts/services/ftp.sh env)\"` first\n");
        return 2;
    }
    const int rodadas = args.size() > 1 ? args[1].toInt() : 5;
    const qint64 tamanho = QFileInfo(qEnvironmentVariable("QEL_FTP_ROOT") + QStringLiteral("/pub/grande.bin")).size();
    const double mib = tamanho / 1048576.0;
    QTemporaryDir dir;
    const std::string destino = dir.filePath(QStringLiteral("grande.bin")).toStdString();
    const std::string url = "ftp://" + qEnvironmentVariable("QEL_FTP_HOST").toStdString() + ':' +
                            qEnvironmentVariable("QEL_FTP_PORT").toStdString() + "/pub/grande.bin";
    const std::string tempo = destino + ".tempo";
    const std::vector<std::string> curl = {"curl", "-sS", "--fail", "-K", "-", "-o", destino, "-w", "%{time_total}",
                                           "--stderr", "-", url};
    // The login reaches curl on its standard input, not on its command line.
    const std::string configCurl =
        "user = \"" + qEnvironmentVariable("QEL_FTP_USER").toStdString() + ':' + Senha().toStdString() + "\"\n";
    const std::vector<std::string> nosso = {QCoreApplication::applicationFilePath().toStdString(), "--baixar", destino};

    std::printf("file: %.0f MiB, %d rounds\n", mib, rodadas);
    std::vector<double> tNosso, tCurl, sNosso, sCurl;  // whole process; connection to file in place
    long pico = 0;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        // alternate which one goes first, so that neither always meets a cold or warm cache
        for (int vez = 0; vez < 2; ++vez) {
            const bool deCurl = (vez == 0) == (rodada % 2 == 0);
            ::unlink(destino.c_str());
            ::unlink(tempo.c_str());
            const Execucao e = deCurl ? Rodar(curl, configCurl, tempo) : Rodar(nosso);
            if (e.codigo != 0 || QFileInfo(QString::fromStdString(destino)).size() != tamanho) {
                std::fprintf(stderr, "%s failed (%d)\n", deCurl ? "curl" : "BaixarArquivo", e.codigo);
                return 1;
            }
            QFile t(QString::fromStdString(tempo));
            const double transferencia = t.open(QIODevice::ReadOnly) ? t.readAll().trimmed().toDouble() : 0;
            (deCurl ? tCurl : tNosso).push_back(e.segundos);
            (deCurl ? sCurl : sNosso).push_back(transferencia);
            if (!deCurl) pico = std::max(pico, e.picoKiB);
            std::printf("round %d: %-13s %.3f s, connection to file %.3f s (cpu %.2f s)\n", rodada + 1,
                        deCurl ? "curl" : "BaixarArquivo", e.segundos, transferencia, e.cpu);
        }
    }
    const double mbNosso = mib / Mediana(tNosso), mbCurl = mib / Mediana(tCurl);
    std::printf("median, whole process: curl %.0f MiB/s, BaixarArquivo %.0f MiB/s, ratio %.3f\n", mbCurl, mbNosso,
                mbNosso / mbCurl);
    const double snNosso = mib / Mediana(sNosso), snCurl = mib / Mediana(sCurl);
    std::printf("median, connection to file: curl %.0f MiB/s, BaixarArquivo %.0f MiB/s, ratio %.3f (goal >= 0.95)\n",
                snCurl, snNosso, snNosso / snCurl);
    std::printf("peak resident memory of BaixarArquivo: %.1f MiB\n", pico / 1024.0);
    return 0;
}
