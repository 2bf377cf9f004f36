// A large download through the release module (TdmAmazon::DownloadObject) and with
// the curl command line, alternately, against the local S3 service; reports the
// throughput of both and the peak resident memory of the module's process.
// usage: bench_storage_download [MiB]   (default 1024; needs `scripts/services/s3.sh env`)
#include "uDmAmazon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct Execucao {
    double segundos = 0;
    double cpu = 0;  // user + system seconds
    long picoKiB = 0;
    int codigo = -1;
};

// Runs a program, optionally feeding its standard input; times it and reads its peak memory.
Execucao Rodar(const std::vector<std::string>& argv, const std::string& entrada = std::string()) {
    int canal[2];
    if (::pipe(canal) != 0) return {};
    QElapsedTimer relogio;
    relogio.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(canal[0], 0);
        ::close(canal[0]);
        ::close(canal[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(canal[0]);
    if (!entrada.empty()) (void)!::write(canal[1], entrada.data(), entrada.size());
    ::close(canal[1]);
    int status = 0;
    rusage uso{};
    ::wait4(pid, &status, 0, &uso);
    Execucao e;
    e.segundos = relogio.nsecsElapsed() / 1e9;
    e.picoKiB = uso.ru_maxrss;
    e.cpu = uso.ru_utime.tv_sec + uso.ru_stime.tv_sec + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    e.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return e;
}

int Filho(const QString& balde, const QString& chave, const QString& destino) {
    try {
        TdmAmazon dm(nullptr);
        dm.FBucketName = balde;
        const qsizetype barra = chave.indexOf(u'/');
        dm.DownloadObject(chave.left(barra), destino);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

int Medir(const QStringList& args);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--download")) return Filho(args[2], args[3], args[4]);
    try {
        return Medir(args);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

int Medir(const QStringList& args) {
    if (qEnvironmentVariableIsEmpty("DORVENTA_S3_ACCESS_KEY_ID")) {
        std::fprintf(stderr, "run `eval \"$(bash scripts/services/s3.sh env)\"` first\n");
        return 2;
    }
    const qint64 mib = args.size() > 1 ? args[1].toLongLong() : 1024;
    const qint64 tamanho = mib * 1024 * 1024;
    const QString balde = QStringLiteral("bench-%1").arg(QCoreApplication::applicationPid());
    const QString chave = QStringLiteral("instalacao/grande.bin");

    TdmAmazon dm(nullptr);
    dm.FBucketName = balde;
    {
        QStringList h = dm.S3->InitHeaders(balde);
        if (dm.S3->SendPut(dm.Amc->StorageURL(balde) + u'/', nullptr, &h, nullptr)->ResponseCode() != 200) {
            std::fprintf(stderr, "bucket not created\n");
            return 1;
        }
        QByteArray conteudo(tamanho, Qt::Uninitialized);
        for (qint64 i = 0; i < tamanho; i += 8) {
            const quint64 v = static_cast<quint64>(i) * 0x9E3779B97F4A7C15ULL;
            std::memcpy(conteudo.data() + i, &v, std::min<qint64>(8, tamanho - i));
        }
        QElapsedTimer t;
        t.start();
        TCloudResponseInfo info;
        if (!dm.S3->UploadObject(balde, chave, conteudo, false, nullptr, nullptr, amzbaPrivate, &info)) {
            std::fprintf(stderr, "upload failed: %d %s\n", info.StatusCode(), qPrintable(info.StatusMessage()));
            return 1;
        }
        std::printf("upload of %lld MiB: %.1f s\n", static_cast<long long>(mib), t.nsecsElapsed() / 1e9);
    }

    QTemporaryDir dir;
    const std::string destino = dir.filePath(QStringLiteral("grande.bin")).toStdString();
    const std::string url = (dm.Amc->StorageURL(balde) + u'/' + chave).toStdString();
    std::vector<std::string> curl = {"curl", "-sS", "-o", destino, "-K", "-", "--aws-sigv4", "aws:amz:sa-east-1:s3",
                                     "-H", std::string("x-amz-content-sha256: ") + kEmpty};
    if (!dm.Amc->CAFile().isEmpty()) curl.insert(curl.end(), {"--cacert", dm.Amc->CAFile().toStdString()});
    for (const QString& c : dm.Amc->ConnectTo().split(u',', Qt::SkipEmptyParts))
        curl.insert(curl.end(), {"--connect-to", c.trimmed().toStdString()});
    curl.push_back(url);
    // The credentials reach curl on its standard input, not on its command line.
    const std::string configCurl = "user = \"" + dm.FAcountName.toStdString() + ":" + dm.FAcountKey.toStdString() + "\"\n";
    const std::vector<std::string> nosso = {QCoreApplication::applicationFilePath().toStdString(), "--download",
                                            balde.toStdString(), chave.toStdString(), destino};

    std::vector<double> tNosso, tCurl;
    long pico = 0;
    for (int rodada = 0; rodada < 3; ++rodada) {
        ::unlink(destino.c_str());
        const Execucao c = Rodar(curl, configCurl);
        if (c.codigo != 0 || QFile(QString::fromStdString(destino)).size() != tamanho) {
            std::fprintf(stderr, "curl failed (%d)\n", c.codigo);
            return 1;
        }
        ::unlink(destino.c_str());
        const Execucao n = Rodar(nosso);
        if (n.codigo != 0 || QFile(QString::fromStdString(destino)).size() != tamanho) {
            std::fprintf(stderr, "DownloadObject failed (%d)\n", n.codigo);
            return 1;
        }
        tCurl.push_back(c.segundos);
        tNosso.push_back(n.segundos);
        pico = std::max(pico, n.picoKiB);
        std::printf("round %d: curl %.2f s (cpu %.2f s), DownloadObject %.2f s (cpu %.2f s, peak %.1f MiB)\n", rodada + 1,
                    c.segundos, c.cpu, n.segundos, n.cpu, n.picoKiB / 1024.0);
    }
    std::sort(tNosso.begin(), tNosso.end());
    std::sort(tCurl.begin(), tCurl.end());
    const double mbNosso = mib / tNosso[1], mbCurl = mib / tCurl[1];  // medians
    std::printf("median: curl %.0f MiB/s, DownloadObject %.0f MiB/s, ratio %.3f (goal >= 0.95)\n", mbCurl, mbNosso,
                mbNosso / mbCurl);
    std::printf("peak resident memory of DownloadObject: %.1f MiB (goal <= 32 MiB)\n", pico / 1024.0);

    dm.S3->DeleteObject(balde, chave);
    QStringList h = dm.S3->InitHeaders(balde);
    dm.S3->SendDelete(dm.Amc->StorageURL(balde) + u'/', &h, nullptr);
    return 0;
}
