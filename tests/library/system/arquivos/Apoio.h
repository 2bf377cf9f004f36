#pragma once
// Support for the toolbox's file tests: a temporary folder seen in Windows form, and
// pack files built byte by byte.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh folder; `win` is its Windows-form path ending with "\".
class TPasta {
public:
    TPasta();
    QString win;
    QString host(const QString& pNome = QString()) const;
    void Gravar(const QString& pNome, const QByteArray& pBytes) const;
    QByteArray Ler(const QString& pNome) const;
    bool Existe(const QString& pNome) const;
    // Names in the folder, sorted.
    QStringList Nomes(const QString& pSubpasta = QString()) const;

private:
    QTemporaryDir FDir;
};

// The pieces of a pack's decompressed content.
QByteArray Int32(qint32 pValor);
QByteArray Nome(const QString& pNome);   // its length, then UTF-16LE
QByteArray Entrada(const QString& pNome, const QByteArray& pConteudo);   // name, size, content, separator
// One zlib stream (RFC 1950).
QByteArray Zlib(const QByteArray& pDados);
// A zlib stream whose first pPosicao bytes decode, followed by a block deflate refuses.
QByteArray ZlibComBlocoInvalido(const QByteArray& pDados, qsizetype pPosicao);

// Windows-form path of a sample program of the Windows build.
QString ProgramaDeExemplo(const QString& pNome);
