#include "uArmazenamento.h"

namespace {
TArmazenamento*& instancia() {
    static TArmazenamento* p = nullptr;
    return p;
}
} // namespace

TArmazenamento* ArmazenamentoInstalado() { return instancia(); }
void setArmazenamentoInstalado(TArmazenamento* p) { instancia() = p; }

QString TArmazenamento::NomeArquivo(const QString& pCaminho) {
    const qsizetype i = std::max(pCaminho.lastIndexOf(u'\\'), pCaminho.lastIndexOf(u':'));
    return pCaminho.mid(i + 1);
}
