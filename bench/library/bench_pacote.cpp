// Unpacks a pack file of N MiB (default 200) with TSistema::DescompactarArquivoZIP and
// decompresses the same stream with `zlib-flate -uncompress`, in interleaved rounds (each
// round starting with the other one), both writing to files in the same folder; reports
// their median throughput, its ratio, the load average and this process's memory growth.
// usage: bench_pacote [MiB] [rounds]
#include "Platform.h"
#include "uTSistema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak resident set of this process so far. As a high-water mark it never decreases, so a later
// difference shows only growth past the earlier peak.
long PicoKiB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

// Little-endian whatever the host byte order: 4 becomes the bytes 04 00 00 00.
QByteArray Int32(qint32 v) {
    const auto u = static_cast<quint32>(v);
    const char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
    return QByteArray(b, 4);
}

// Writes the pack as it goes: four entries of a quarter each, text of a ledger (about
// 3:1 in deflate), never whole in memory.
bool GerarPacote(const QString& pHost, qint64 pBytes) {
    QFile f(pHost);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // The whole pack is one deflate stream; each 1 MiB output chunk goes to the file as soon as
    // deflate produces it.
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    QByteArray saida(1 << 20, '\0');
    const auto enviar = [&](const QByteArray& dados, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
        z.avail_in = static_cast<uInt>(dados.size());
        // Repeats while deflate fills the whole output buffer, since a full buffer can mean more
        // output is pending; with Z_FINISH this drains the tail of the stream.
        do {
            z.next_out = reinterpret_cast<Bytef*>(saida.data());
            z.avail_out = static_cast<uInt>(saida.size());
            deflate(&z, flush);
            f.write(saida.constData(), saida.size() - static_cast<qsizetype>(z.avail_out));
        } while (z.avail_out == 0);
    };
    // Fixed seed, so every run writes the same content.
    QRandomGenerator g(7);
    const int entradas = 4;
    // Layout: the entry count, then for each entry a name length in bytes, the name with a zero
    // after each character, the entry size, its data and a newline.
    enviar(Int32(entradas), Z_NO_FLUSH);
    for (int e = 0; e < entradas; ++e) {
        const QString nome = QStringLiteral("parte%1.dat").arg(e);
        // The length counts two bytes per character: "parte0.dat" has 10 characters, so it gives
        // 20.
        QByteArray cabeca = Int32(static_cast<qint32>(nome.size() * 2));
        for (const QChar c : nome) cabeca.append(static_cast<char>(c.unicode())).append('\0');
        const qint64 tamanho = pBytes / entradas;
        enviar(cabeca + Int32(static_cast<qint32>(tamanho)), Z_NO_FLUSH);
        for (qint64 feito = 0; feito < tamanho;) {
            QByteArray bloco;
            // Ledger lines are appended until the block reaches 64 KiB. The block is then cut so
            // that the entry ends at exactly tamanho bytes.
            while (bloco.size() < 65536)
                bloco += "2026-12-15;caixa " + QByteArray::number(g.bounded(100)) + ";venda " +
                         QByteArray::number(g.bounded(1000000)) + ";R$ " + QByteArray::number(g.bounded(100000) / 100.0, 'f', 2) + "\r\n";
            bloco.truncate(static_cast<qsizetype>(std::min<qint64>(bloco.size(), tamanho - feito)));
            enviar(bloco, Z_NO_FLUSH);
            feito += bloco.size();
        }
        enviar(QByteArray(1, '\n'), Z_NO_FLUSH);
    }
    // Empty input with Z_FINISH flushes what deflate still holds and closes the stream.
    enviar(QByteArray(), Z_FINISH);
    deflateEnd(&z);
    return f.error() == QFile::NoError;
}

// Returns the child's wall time in seconds, fork and exec included, or -1 if the child ended
// abnormally or exited non-zero; 127 is its exit code when exec fails.
double ZlibFlate(const QString& pEntrada, const QString& pSaida) {
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(QFile::encodeName(pEntrada).constData(), O_RDONLY);
        const int out = open(QFile::encodeName(pSaida).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child reads the pack on standard input and writes the inflated stream to standard
        // output.
        dup2(in, 0);
        dup2(out, 1);
        execlp("zlib-flate", "zlib-flate", "-uncompress", static_cast<char*>(nullptr));
        _exit(127);
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return -1;
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to 200 MiB and five rounds.
    const qint64 mib = argc > 1 ? std::atoll(argv[1]) : 200;
    const int rodadas = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString pacote = dir.filePath(QStringLiteral("pacote.bin"));
    if (!GerarPacote(pacote, mib * 1024 * 1024)) {
        std::fprintf(stderr, "cannot write the pack\n");
        return 1;
    }
    // Content counted as four entries of a quarter each, as GerarPacote writes them; the headers
    // and the newline after each entry are not counted.
    const qint64 bytes = (mib * 1024 * 1024 / 4) * 4;
    std::printf("pack: %lld MiB of content, %.1f MiB compressed\n", static_cast<long long>(mib),
                QFile(pacote).size() / 1048576.0);
    // The unpack takes a Windows-style path of the temporary folder with a trailing backslash, and
    // that folder is also its destination.
    const QString win = QString::fromStdString(platform::current().windowsPath(dir.path().toStdString())) + u'\\';
    // Taken after the pack is written, so that generation's buffers are not counted as growth from
    // unpacking.
    const long antes = PicoKiB();
    std::vector<double> tNosso, tFlate;
    for (int r = 0; r < rodadas; ++r) {
        double nosso = 0, flate = 0;
        const auto oNosso = [&] {
            QElapsedTimer t;
            t.start();
            TSistema::DescompactarArquivoZIP(win + QStringLiteral("pacote.bin"), win);
            nosso = t.nsecsElapsed() / 1e9;
        };
        const auto oFlate = [&] { flate = ZlibFlate(pacote, dir.filePath(QStringLiteral("flate.out"))); };
        // Even rounds start with DescompactarArquivoZIP and odd rounds with zlib-flate, so neither
        // one always runs first.
        if (r % 2 == 0) {
            oNosso();
            oFlate();
        } else {
            oFlate();
            oNosso();
        }
        if (flate < 0) {
            std::fprintf(stderr, "zlib-flate failed (Debian package qpdf)\n");
            return 1;
        }
        tNosso.push_back(nosso);
        tFlate.push_back(flate);
        // Both rates divide the same content size by each one's time; at 200 MiB, 2 s gives 100
        // MiB/s.
        std::printf("round %d: DescompactarArquivoZIP %.0f MiB/s, zlib-flate %.0f MiB/s\n", r + 1,
                    bytes / 1048576.0 / nosso, bytes / 1048576.0 / flate);
    }
    const auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double nosso = mediana(tNosso), flate = mediana(tFlate);
    // The ratio divides zlib-flate's time by ours, which equals our throughput over zlib-flate's:
    // 1.8 s against 2 s gives 0.90.
    std::printf("median: DescompactarArquivoZIP %.0f MiB/s, zlib-flate %.0f MiB/s, ratio %.2f (goal >= 0.9)\n",
                bytes / 1048576.0 / nosso, bytes / 1048576.0 / flate, flate / nosso);
    // getloadavg returns how many averages it filled; they are printed only when all three are
    // filled.
    if (double carga[3]; getloadavg(carga, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", carga[0], carga[1], carga[2]);
    std::printf("peak memory: %ld KiB before unpacking, %ld KiB after (growth %ld KiB)\n", antes, PicoKiB(), PicoKiB() - antes);
    return 0;
}
