#include "Apoio.h"

#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <stdexcept>

TPasta::TPasta() {
    if (!FDir.isValid()) throw std::runtime_error("no temporary folder");
    win = QString::fromStdString(platform::current().windowsPath(FDir.path().toStdString()));
    if (!win.endsWith(u'\\')) win += u'\\';
}

QString TPasta::host(const QString& pNome) const { return FDir.path() + u'/' + pNome; }

void TPasta::Gravar(const QString& pNome, const QByteArray& pBytes) const {
    QDir().mkpath(QFileInfo(host(pNome)).path());
    QFile f(host(pNome));
    if (!f.open(QIODevice::WriteOnly) || f.write(pBytes) != pBytes.size()) throw std::runtime_error("cannot write");
}

QByteArray TPasta::Ler(const QString& pNome) const {
    QFile f(host(pNome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TPasta::Existe(const QString& pNome) const { return QFile::exists(host(pNome)); }

QStringList TPasta::Nomes(const QString& pSubpasta) const {
    QStringList n = QDir(host(pSubpasta)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    n.sort();
    return n;
}

QByteArray Int32(qint32 pValor) {
    const auto v = static_cast<quint32>(pValor);
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    return QByteArray(b, 4);
}

QByteArray Nome(const QString& pNome) {
    QByteArray utf16;
    for (const QChar c : pNome) {
        utf16 += static_cast<char>(c.unicode() & 0xFF);
        utf16 += static_cast<char>(c.unicode() >> 8);
    }
    return Int32(static_cast<qint32>(utf16.size())) + utf16;
}

QByteArray Entrada(const QString& pNome, const QByteArray& pConteudo) {
    return Nome(pNome) + Int32(static_cast<qint32>(pConteudo.size())) + pConteudo + '\n';
}

QByteArray Zlib(const QByteArray& pDados) {
    uLongf n = compressBound(static_cast<uLong>(pDados.size()));
    QByteArray out(static_cast<qsizetype>(n), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(pDados.constData()),
                  static_cast<uLong>(pDados.size()), 6) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(static_cast<qsizetype>(n));
    return out;
}

QByteArray ZlibComBlocoInvalido(const QByteArray& pDados, qsizetype pPosicao) {
    z_stream z{};
    deflateInit(&z, 6);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(pPosicao))) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pDados.constData()));
    z.avail_in = static_cast<uInt>(pPosicao);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FULL_FLUSH);   // ends on a byte boundary
    out.resize(out.size() - static_cast<qsizetype>(z.avail_out));
    deflateEnd(&z);
    return out + '\x07' + QByteArray(64, '\0');   // final block of the reserved type 3
}

QString ProgramaDeExemplo(const QString& pNome) {
    return QString::fromStdString(platform::current().windowsPath(QStringLiteral(QEL_WINDOWS_DIR "/").toStdString() +
                                                                 pNome.toStdString()));
}
