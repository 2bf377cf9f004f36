#pragma once
// Where AtualizarVersaoExecutavel gets the copy of the running program published for
// its version. The system services do not reach the release storage: the program
// installs a source here (the storage module's, TFonteAtualizacaoAmazon), as it installs
// the message displayer.
#include <QString>

class IFonteAtualizacao {
public:
    virtual ~IFonteAtualizacao() = default;
    // Writes the copy of the program pExecutavel (a file name) published for pVersao
    // into the local file pDestino, whole and checked; raises Exception with the reason
    // otherwise, pDestino then as it was.
    virtual void Baixar(const QString& pVersao, const QString& pExecutavel, const QString& pDestino) = 0;
};

// The source the self-update uses; the caller keeps ownership. None by default.
void set_FonteAtualizacao(IFonteAtualizacao* pFonte);
IFonteAtualizacao* FonteAtualizacao();
