// The installer's view of the S3 release-storage module.
#include "uArmazenamento.h"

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
