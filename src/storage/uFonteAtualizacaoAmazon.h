#pragma once
// The release bucket as the source of the running program's published copies: the
// object "<version>/<file name>", downloaded and checked by the release storage module
// (its settings name the bucket's endpoint). The program installs it with
// set_FonteAtualizacao.
#include "uDmAmazon.h"
#include "uTFonteAtualizacao.h"

class TFonteAtualizacaoAmazon : public IFonteAtualizacao {
public:
    explicit TFonteAtualizacaoAmazon(TdmAmazon& pDm) : FDm(pDm) {}
    void Baixar(const QString& pVersao, const QString& pExecutavel, const QString& pDestino) override {
        FDm.BaixarObjeto(pVersao + u'/' + pExecutavel, pDestino);
    }

private:
    TdmAmazon& FDm;
};
