#include "ArquivoSubstituto.h"

#include "Exceptions.h"
#include "WriteAll.h"

#include <QSaveFile>

TArquivoSubstituto::TArquivoSubstituto(const QString& pNome, const QString& pHostPath)
    : FNome(pNome), FArquivo(std::make_unique<QSaveFile>(pHostPath)) {
    // never write into the destination itself, even where a rename cannot replace it
    FArquivo->setDirectWriteFallback(false);
    if (!FArquivo->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(FNome, FArquivo->errorString()));
}

TArquivoSubstituto::~TArquivoSubstituto() { Abandonar(); }

QFileDevice& TArquivoSubstituto::Dispositivo() { return *FArquivo; }

void TArquivoSubstituto::Escrever(const char* pDados, qint64 pTamanho) {
    if (!Files::writeAll(*FArquivo, QByteArrayView(pDados, pTamanho)))
        throw EInOutError(QStringLiteral("Erro de escrita no arquivo \"%1\". %2").arg(FNome, FArquivo->errorString()));
}

void TArquivoSubstituto::Concluir() {
    // commit flushes, syncs to disk and renames over the destination
    const bool ok = FArquivo->commit();
    const QString motivo = FArquivo->errorString();
    FArquivo.reset();
    if (!ok) throw EInOutError(QStringLiteral("Erro de escrita no arquivo \"%1\". %2").arg(FNome, motivo));
}

void TArquivoSubstituto::Abandonar() noexcept {
    if (FArquivo) FArquivo->cancelWriting();
    FArquivo.reset();
}
