// A large download through the release module (TdmAmazon::DownloadObject) against
// other clients fetching the same object from the local S3 service, over https and
// http, in interleaved rounds:
//   curl               the curl command line, nothing more (data left unflushed)
//   curl+fsync         the same, then the file flushed (the module's durability)
//   curl+md5+fsync     the stream also hashed (md5sum through tee), then flushed
//                      (the module's work: it checks the MD5 against the ETag)
//   awscli             `aws s3 cp` (Debian's awscli: parallel ranged requests, no
//                      flush, no check of the whole object's MD5); left out when
//                      /usr/bin/aws is missing
//   DownloadObject     the module, in a process of its own
// Every contender runs as a child process: its wall time, CPU time (user + system of
// the whole child tree) and peak resident memory are taken from wait4. The page cache
// is written back (sync) between runs, untimed, so that no run pays for the last.
// Reports medians and the ratios of the goals.
// usage: bench_storage_download [MiB (1024)] [rounds (5)] [protocols (https,http)]
//        (needs `eval "$(bash scripts/services/s3.sh env)"`)
#include "uDmAmazon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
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

struct Concorrente {
    std::string nome;
    std::vector<std::string> argv;
    std::vector<std::string> ambiente;  // NAME=value added to the child's environment
    std::string entrada;                // its standard input
};

// Runs a program; times it and reads its peak memory.
Execucao Rodar(const Concorrente& c) {
    int canal[2];
    if (::pipe(canal) != 0) return {};
    QElapsedTimer relogio;
    relogio.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(canal[0], 0);
        ::close(canal[0]);
        ::close(canal[1]);
        for (const auto& a : c.ambiente) ::putenv(const_cast<char*>(a.c_str()));
        std::vector<char*> args;
        for (const auto& a : c.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(canal[0]);
    if (!c.entrada.empty()) (void)!::write(canal[1], c.entrada.data(), c.entrada.size());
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

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Sh(const std::string& s) {
    std::string o = "'";
    for (char c : s) o += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return o + "'";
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
    const int rodadas = args.size() > 2 ? args[2].toInt() : 5;
    const QStringList protocolos = (args.size() > 3 ? args[3] : QStringLiteral("https,http")).split(u',');
    const qint64 tamanho = mib * 1024 * 1024;
    const QString balde = QStringLiteral("bench-%1").arg(QCoreApplication::applicationPid());
    const QString chave = QStringLiteral("instalacao/grande.bin");

    std::unique_ptr<TdmAmazon> dm = std::make_unique<TdmAmazon>(nullptr);
    dm->FBucketName = balde;
    {
        QStringList h = dm->S3->InitHeaders(balde);
        if (dm->S3->SendPut(dm->Amc->StorageURL(balde) + u'/', nullptr, &h, nullptr)->ResponseCode() != 200) {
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
        // One PUT: the ETag is the MD5 of the content, which the module checks.
        if (!dm->S3->UploadObject(balde, chave, conteudo, false, nullptr, nullptr, amzbaPrivate, &info)) {
            std::fprintf(stderr, "upload failed: %d %s\n", info.StatusCode(), qPrintable(info.StatusMessage()));
            return 1;
        }
        std::printf("upload of %lld MiB: %.1f s\n", static_cast<long long>(mib), t.nsecsElapsed() / 1e9);
    }
    const QString chaveSecreta = dm->FAcountKey, idChave = dm->FAcountName;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-download-XXXXXX"));  // on disk, not tmpfs
    const std::string destino = dir.filePath(QStringLiteral("grande.bin")).toStdString();
    const bool temAws = QFile::exists(QStringLiteral("/usr/bin/aws"));
    if (!temAws) std::printf("awscli left out: /usr/bin/aws missing (Debian package awscli)\n");

    std::map<std::string, std::map<std::string, std::vector<Execucao>>> resultados;  // protocol, contender
    std::vector<std::string> ordem;
    for (const QString& protocolo : protocolos) {
        qputenv("DORVENTA_S3_PROTOCOL", protocolo.toUtf8());
        dm = std::make_unique<TdmAmazon>(nullptr);
        const std::string url = (dm->Amc->StorageURL(balde) + u'/' + chave).toStdString();
        std::string curl = "curl -sS --fail -K - --aws-sigv4 aws:amz:sa-east-1:s3 -H " +
                           Sh(std::string("x-amz-content-sha256: ") + kEmpty);
        if (!dm->Amc->CAFile().isEmpty()) curl += " --cacert " + Sh(dm->Amc->CAFile().toStdString());
        for (const QString& c : dm->Amc->ConnectTo().split(u',', Qt::SkipEmptyParts))
            curl += " --connect-to " + Sh(c.trimmed().toStdString());
        curl += " " + Sh(url);
        // The credentials reach curl on its standard input, not on its command line.
        const std::string configCurl = "user = \"" + idChave.toStdString() + ":" + chaveSecreta.toStdString() + "\"\n";
        const std::string d = Sh(destino);
        std::vector<Concorrente> concorrentes = {
            {"curl", {"sh", "-c", curl + " -o " + d}, {}, configCurl},
            {"curl+fsync", {"sh", "-c", curl + " -o " + d + " && sync " + d}, {}, configCurl},
            {"curl+md5+fsync", {"bash", "-c", "set -o pipefail; " + curl + " | tee " + d + " | md5sum >/dev/null && sync " + d},
             {}, configCurl},
        };
        if (temAws) {
            const QByteArray porta = qgetenv(protocolo == QLatin1String("https") ? "QEL_S3_HTTPS_PORT" : "QEL_S3_HTTP_PORT");
            const QString config = dir.filePath(QStringLiteral("aws-config"));
            QFile f(config);
            if (f.open(QIODevice::WriteOnly)) f.write("[default]\nregion = sa-east-1\ns3 =\n    addressing_style = path\n");
            // Its endpoint is the service's address: it has no connection override, so the
            // certificate (made for the storage host names) is not checked; TLS runs all the same.
            concorrentes.push_back({"awscli",
                                    {"/usr/bin/aws", "s3", "cp", "--only-show-errors", "--no-verify-ssl", "--endpoint-url",
                                     protocolo.toStdString() + "://127.0.0.1:" + porta.toStdString(),
                                     "s3://" + balde.toStdString() + "/" + chave.toStdString(), destino},
                                    {"AWS_ACCESS_KEY_ID=" + idChave.toStdString(),
                                     "AWS_SECRET_ACCESS_KEY=" + chaveSecreta.toStdString(),
                                     "AWS_CONFIG_FILE=" + config.toStdString(), "AWS_SHARED_CREDENTIALS_FILE=/dev/null",
                                     "PYTHONWARNINGS=ignore"},
                                    {}});
        }
        concorrentes.push_back({"DownloadObject",
                                {QCoreApplication::applicationFilePath().toStdString(), "--download", balde.toStdString(),
                                 chave.toStdString(), destino},
                                {"DORVENTA_S3_PROTOCOL=" + protocolo.toStdString()},
                                {}});
        ordem.clear();
        for (const auto& c : concorrentes) ordem.push_back(c.nome);

        for (int r = 0; r < rodadas; ++r) {
            std::printf("%s round %d:", protocolo.toUtf8().constData(), r + 1);
            // Each round starts with another contender, so that none always follows the same one.
            for (size_t i = 0; i < concorrentes.size(); ++i) {
                const Concorrente& c = concorrentes[(i + static_cast<size_t>(r)) % concorrentes.size()];
                ::unlink(destino.c_str());
                ::sync();
                const Execucao e = Rodar(c);
                if (e.codigo != 0 || QFile(QString::fromStdString(destino)).size() != tamanho) {
                    std::fprintf(stderr, "\n%s failed (%d)\n", c.nome.c_str(), e.codigo);
                    return 1;
                }
                resultados[protocolo.toStdString()][c.nome].push_back(e);
                std::printf(" %s %.2f s (cpu %.2f s, %.0f MiB);", c.nome.c_str(), e.segundos, e.cpu, e.picoKiB / 1024.0);
                std::fflush(stdout);
            }
            std::printf("\n");
        }
        ::unlink(destino.c_str());
    }

    const double gib = tamanho / 1073741824.0;
    std::printf("\nmedians of %d rounds, %lld MiB; load average at the end: ", rodadas, static_cast<long long>(mib));
    if (double carga[3]; ::getloadavg(carga, 3) == 3) std::printf("%.2f %.2f %.2f\n", carga[0], carga[1], carga[2]);
    for (const auto& [protocolo, porConcorrente] : resultados) {
        std::map<std::string, double> tempo, cpu;
        std::printf("\n%-6s %-16s %9s %9s %11s %11s %9s\n", protocolo.c_str(), "contender", "MiB/s", "vs curl",
                    "vs +fsync", "CPU s/GiB", "peak MiB");
        std::map<std::string, long> pico;
        for (const std::string& nome : ordem) {
            const auto it = porConcorrente.find(nome);
            if (it == porConcorrente.end()) continue;
            std::vector<double> t, c;
            for (const Execucao& e : it->second) {
                t.push_back(e.segundos);
                c.push_back(e.cpu);
                pico[nome] = std::max(pico[nome], e.picoKiB);
            }
            tempo[nome] = Mediana(t);
            cpu[nome] = Mediana(c) / gib;
        }
        for (const std::string& nome : ordem)
            if (tempo.count(nome))
                std::printf("%-6s %-16s %9.0f %9.3f %11.3f %11.2f %9.1f\n", "", nome.c_str(), mib / tempo[nome],
                            tempo["curl"] / tempo[nome], tempo["curl+fsync"] / tempo[nome], cpu[nome], pico[nome] / 1024.0);
        const double nosso = tempo["DownloadObject"];
        std::printf("goals (%s): vs curl+fsync %.3f (>= 1.0)", protocolo.c_str(), tempo["curl+fsync"] / nosso);
        if (tempo.count("awscli")) std::printf(", vs awscli %.3f (>= 1.0)", tempo["awscli"] / nosso);
        std::printf(", CPU vs curl+md5+fsync %.3f (<= 0.7)\n", cpu["DownloadObject"] / cpu["curl+md5+fsync"]);
    }

    dm->S3->DeleteObject(balde, chave);
    QStringList h = dm->S3->InitHeaders(balde);
    dm->S3->SendDelete(dm->Amc->StorageURL(balde) + u'/', &h, nullptr);
    return 0;
}
