#pragma once
// The release storage module: the one way to the product's release bucket.
// Settings come from the environment:
//   DORVENTA_S3_ACCESS_KEY_ID      access key id (required)
//   DORVENTA_S3_SECRET_ACCESS_KEY  secret access key (required; never shown or logged)
//   DORVENTA_S3_PROTOCOL           "https" (default) or "http"
//   DORVENTA_S3_ENDPOINT           storage host[:port] (default s3-sa-east-1.amazonaws.com)
//   DORVENTA_S3_CONNECT_TO         connection override(s) "HOST:PORT:ADDRESS:PORT[,...]"
//   DORVENTA_S3_CA_FILE            extra certificate authorities (PEM)
//   DORVENTA_S3_TIMEOUT            seconds with no data received or sent before a request is
//                                  abandoned (default 60)
#include "AmazonAPI.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;

// Progress of a download: bytes received so far and the object's size (0 when unknown).
using TProgressoDownload = std::function<void(qint64 recebidos, qint64 total)>;

class TdmAmazon : public QObject {
public:
    // Loads the settings and creates the client; sends nothing. Raises when a
    // credential setting is missing.
    explicit TdmAmazon(QObject* AOwner);
    ~TdmAmazon() override;

    // The single instance: the current one, or null. CriarInstancia creates it,
    // owned by AOwner, when there is none, and returns it.
    static TdmAmazon* Instancia();
    static TdmAmazon& CriarInstancia(QObject* AOwner);

    std::unique_ptr<TAmazonStorageService> S3;
    TAmazonRegion S3Region = amzrSAEast1;
    QString FAcountName;
    QString FAcountKey;
    QString FBucketName;
    QString sNmContaArquivo;
    QString FStorageEndpoint;
    QString FRegion;
    TAmazonConnectionInfo* Amc = nullptr;  // owned (child object)

    void DataModuleCreate();
    void CarregarConfiguracoes();

    // Lists belong to the caller. Errors: "Erro ao Carregar Lista!\r\n" + cause.
    QStringList FolderList();
    QStringList FileList(const QString& pDiretorio);
    QStringList FileListSemPath(const QString& pDiretorio);

    // Downloads into a local file (Windows-form or host path). The object is written
    // to a temporary file beside the destination, checked, and only then put in its
    // place: a failed download leaves the destination as it was. Errors:
    // "Error Message" + cause. pProgresso, when given, follows the transfer.
    void DownloadObject(const QString& pFolder, const QString& pFileName,
                        const TProgressoDownload& pProgresso = TProgressoDownload());
    void DownloadObjectV2(const QString& pFolder, const QString& pFileName, const QString& pDestino,
                          const TProgressoDownload& pProgresso = TProgressoDownload());
    // The same for a whole key.
    void BaixarObjeto(const QString& pChave, const QString& pDestino,
                      const TProgressoDownload& pProgresso = TProgressoDownload());

    bool UploadObject(const QString& pFolder, const QString& pFileName);
    bool UploadObjectArquivo(const QString& pFolder, const QString& pFileName, const QString& pContaId);
    bool UploadTodasImagens(const QString& pFolder, const QString& pFileName, const QString& pContaId,
                            QIODevice* pFile);
    void DeleteObject(const QString& pFolder, const QString& pFileName);
    QString getFileName();

    // A host name (letters, digits, inner hyphens, dot-separated labels), with a
    // ":port" when pComPorta.
    static bool NomeDeHostValido(const QString& pNome, bool pComPorta);

    // Names of the settings.
    static constexpr const char* kVarAccessKeyId = "DORVENTA_S3_ACCESS_KEY_ID";
    static constexpr const char* kVarSecretAccessKey = "DORVENTA_S3_SECRET_ACCESS_KEY";
    static constexpr const char* kVarProtocol = "DORVENTA_S3_PROTOCOL";
    static constexpr const char* kVarEndpoint = "DORVENTA_S3_ENDPOINT";
    static constexpr const char* kVarConnectTo = "DORVENTA_S3_CONNECT_TO";
    static constexpr const char* kVarCAFile = "DORVENTA_S3_CA_FILE";
    static constexpr const char* kVarTimeout = "DORVENTA_S3_TIMEOUT";

private:
    QString GerarMD5(const QString& AStr);
    std::unique_ptr<TAmazonBucketResult> Listagem();
    bool Enviar(const QString& pChave, const QByteArray& pConteudo);
};

// The module's single instance, as TdmAmazon::Instancia().
TdmAmazon* dmAmazon();
