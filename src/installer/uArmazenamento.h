#pragma once
// What the installer needs from the release-storage module: the folder and file
// listings and the download of one object into a local file. The running program
// uses the S3 module TdmAmazon; tests install a double with
// setArmazenamentoInstalado before creating the window.
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class TArmazenamento {
public:
    // Bytes received so far and the object's size (0 while unknown), 64-bit.
    using TProgresso = std::function<void(std::int64_t recebidos, std::int64_t total)>;

    virtual ~TArmazenamento() = default;
    virtual QStringList FolderList() = 0;
    virtual QStringList FileList(const QString& pDiretorio) = 0;
    // Downloads pFolder + "/" + the file-name part of pFileName (a Windows-form
    // local path) into that file. Any failure raises an Exception.
    virtual void DownloadObject(const QString& pFolder, const QString& pFileName, const TProgresso& pProgresso) = 0;

    // The file-name part of a Windows-form path: the text after its last backslash or colon.
    static QString NomeArquivo(const QString& pCaminho);
};

// A storage the windows use instead of the S3 module, or nullptr (the default).
TArmazenamento* ArmazenamentoInstalado();
void setArmazenamentoInstalado(TArmazenamento* pArmazenamento);

// The S3 module's single instance (created owned by pDono when there is none), seen
// through this interface. Raises when its settings are missing.
std::unique_ptr<TArmazenamento> criarArmazenamentoAmazon(QObject* pDono);
