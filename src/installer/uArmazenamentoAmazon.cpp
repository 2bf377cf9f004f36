// The installer's view of the S3 release-storage module.
#include "uArmazenamento.h"

#include "Exceptions.h"

#if __has_include("uDmAmazon.h")
#include "uDmAmazon.h"

namespace {

class TArmazenamentoAmazon : public TArmazenamento {
public:
    explicit TArmazenamentoAmazon(TdmAmazon& dm) : FDm(dm) {}
    QStringList FolderList() override { return FDm.FolderList(); }
    QStringList FileList(const QString& pDiretorio) override { return FDm.FileList(pDiretorio); }
    void DownloadObject(const QString& pFolder, const QString& pFileName, const TProgresso& pProgresso) override {
        FDm.DownloadObject(pFolder, pFileName, [&pProgresso](qint64 recebidos, qint64 total) {
            if (pProgresso) pProgresso(recebidos, total);
        });
    }

private:
    TdmAmazon& FDm;
};

} // namespace

std::unique_ptr<TArmazenamento> criarArmazenamentoAmazon(QObject* pDono) {
    TdmAmazon* dm = TdmAmazon::Instancia();
    if (!dm) dm = &TdmAmazon::CriarInstancia(pDono);
    return std::make_unique<TArmazenamentoAmazon>(*dm);
}
#else
// Builds without the storage module (it is being brought in) still link; every
// operation then fails.
namespace {
class TSemArmazenamento : public TArmazenamento {
    [[noreturn]] static void falhar() {
        throw Exception(QStringLiteral("O módulo de armazenamento S3 não faz parte desta compilação."));
    }
    QStringList FolderList() override { falhar(); }
    QStringList FileList(const QString&) override { falhar(); }
    void DownloadObject(const QString&, const QString&, const TProgresso&) override { falhar(); }
};
} // namespace
std::unique_ptr<TArmazenamento> criarArmazenamentoAmazon(QObject*) { return std::make_unique<TSemArmazenamento>(); }
#endif
