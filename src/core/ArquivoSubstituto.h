#pragma once
// A file written whole or not at all: the data goes to a temporary file beside the
// destination, which replaces it (flushed to disk and renamed over it) only on
// Concluir. Until then, and after a failure or Abandonar, the destination keeps
// what it had and no temporary file stays behind.
#include <QFileDevice>
#include <QString>

#include <memory>

class QSaveFile;

class TArquivoSubstituto {
public:
    // pNome names the file in messages (the caller's form of the path); pHostPath is
    // where it is written. Raises EFCreateError when the temporary file cannot be made.
    TArquivoSubstituto(const QString& pNome, const QString& pHostPath);
    ~TArquivoSubstituto();
    TArquivoSubstituto(const TArquivoSubstituto&) = delete;
    TArquivoSubstituto& operator=(const TArquivoSubstituto&) = delete;

    // For writers that take a device (unbuffered: a short write reports the reason).
    QFileDevice& Dispositivo();
    // Raises EInOutError with the system's reason.
    void Escrever(const char* pDados, qint64 pTamanho);
    // Puts the file in place; raises EInOutError (the destination unchanged).
    void Concluir();
    void Abandonar() noexcept;

private:
    QString FNome;
    std::unique_ptr<QSaveFile> FArquivo;
};
