#pragma once
// The product's pack files: one zlib stream holding a count, then per entry the name's
// length, the name (UTF-16LE), the content's length, the content and one separator byte
// (integers 32-bit little-endian, signed). Read as a stream, never whole in memory.
#include "Exceptions.h"

#include <QIODevice>
#include <QString>

// Where the entries go. Each entry is Iniciar, Escrever in pieces, then Concluir; when
// the entry fails after Iniciar, Abandonar instead of Concluir.
class TDestinoPacote {
public:
    virtual ~TDestinoPacote() = default;
    virtual void Iniciar(const QString& pNome, qint64 pTamanho) = 0;
    virtual void Escrever(const char* pDados, qsizetype pTamanho) = 0;
    virtual void Concluir() = 0;
    virtual void Abandonar() noexcept = 0;
};

// The largest piece of content handed to Escrever at once.
inline constexpr qsizetype kPedacoPacote = 1 << 20;

// Reads the pack from pOrigem (already open) into pDestino, then on to the stream's end
// to verify its checksum. Entry names are checked
// before Iniciar: a plain Windows file name (no "\", "/", ":", not "." or "..", none of
// the names or characters Windows refuses). Raises Exception on a damaged or truncated
// pack or a refused name; pNome names the pack in the messages.
void LerPacote(QIODevice& pOrigem, const QString& pNome, TDestinoPacote& pDestino);
