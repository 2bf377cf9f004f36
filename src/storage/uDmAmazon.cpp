#include "uDmAmazon.h"

#include "ArquivoSubstituto.h"
#include "Platform.h"
#include "WriteAll.h"
#include "uTSistema.h"

#include <QFile>
#include <QRegularExpression>
#include <pugixml.hpp>


namespace {

TdmAmazon* gInstancia = nullptr;

QString Ambiente(const char* nome) { return qEnvironmentVariable(nome).trimmed(); }

QString Host(const QString& caminho) { return QString::fromStdString(platform::current().hostPath(caminho.toStdString())); }

// The text after the last path delimiter.
QString NomeArquivo(const QString& caminho) {
    const qsizetype i = std::max({caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u':'), caminho.lastIndexOf(u'/')});
    return caminho.mid(i + 1);
}

// From the last "." of the file name on, the dot included; empty without one.
QString Extensao(const QString& caminho) {
    const QString nome = NomeArquivo(caminho);
    const qsizetype i = nome.lastIndexOf(u'.');
    return i < 0 ? QString() : nome.mid(i);
}

QByteArray LerArquivo(const QString& caminho) {
    QFile f(Host(caminho));
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(caminho, f.errorString()));
    QByteArray dados = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Erro de leitura do arquivo \"%1\". %2").arg(caminho, f.errorString()));
    return dados;
}

// "<status> <reason> - <message> (<code>)" from a response and its error document.
QString Causa(const TCloudResponseInfo& info, const QByteArray& corpo) {
    QString causa = QStringLiteral("HTTP %1").arg(info.StatusCode());
    if (!info.StatusMessage().isEmpty()) causa += u' ' + info.StatusMessage();
    pugi::xml_document doc;
    if (!corpo.isEmpty() && doc.load_buffer(corpo.constData(), static_cast<size_t>(corpo.size()))) {
        const pugi::xml_node raiz = doc.document_element();
        const QString mensagem = CloudUtf8(raiz.child("Message").text().get());
        const QString codigo = CloudUtf8(raiz.child("Code").text().get());
        if (!mensagem.isEmpty()) causa += QStringLiteral(" - ") + mensagem;
        if (!codigo.isEmpty()) causa += QStringLiteral(" (") + codigo + u')';
    }
    return causa;
}

// Passes the body on to the destination file while counting it, hashing it (MD5)
// and keeping its first bytes (the error document of a refusal). The hash runs on
// the transfer's own thread, on each block while it is still in the cache: a hash
// thread fed with copies cost more CPU (copies, hand-offs, heap trims) and found no
// free core while the transfer and the server had them. Blocks are written as they
// come (gathering them into larger writes cost more CPU than the calls it saved),
// and the file is written behind every kEscritaAntecipada bytes, so that the flush
// before the replace finds little left to write.
class TDestinoVerificado : public QIODevice {
public:
    explicit TDestinoVerificado(QFileDevice* destino) : FDestino(destino) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    qint64 Recebidos() const { return FRecebidos; }
    QString Md5Hex() { return QString::fromLatin1(FMd5.Result().toHex()); }
    const QByteArray& Inicio() const { return FInicio; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dados, qint64 tamanho) override {
        if (!Files::writeAll(*FDestino, QByteArrayView(dados, tamanho))) {
            setErrorString(FDestino->errorString());
            return -1;
        }
        FMd5.Add(dados, tamanho);
        if (FInicio.size() < kInicio) FInicio.append(dados, static_cast<qsizetype>(std::min(tamanho, kInicio - FInicio.size())));
        FRecebidos += tamanho;
        if (FRecebidos - FAntecipado >= kEscritaAntecipada) {
            // Starts this stretch and waits for the one before: at most two are unwritten.
            platform::writeBehind(FDestino->handle(), FAnterior, FAntecipado, FRecebidos - FAntecipado);
            FAnterior = FAntecipado;
            FAntecipado = FRecebidos;
        }
        return tamanho;
    }

private:
    static constexpr qint64 kInicio = 64 * 1024;
    static constexpr qint64 kEscritaAntecipada = 8 * 1024 * 1024;
    QFileDevice* FDestino;
    CloudHash::Incremental FMd5{CloudHash::Incremental::MD5};
    QByteArray FInicio;
    qint64 FRecebidos = 0;
    qint64 FAntecipado = 0;  // written behind up to here
    qint64 FAnterior = 0;    // and waited for up to here
};

} // namespace

bool TdmAmazon::NomeDeHostValido(const QString& pNome, bool pComPorta) {
    // Labels of letters, digits and inner hyphens, as the bucket becomes the first one.
    static const QRegularExpression host(QStringLiteral(
        "^(?=.{1,253}(:|$))[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
        "(:(?<porta>[0-9]{1,5}))?$"));
    const auto m = host.match(pNome);
    if (!m.hasMatch()) return false;
    if (!m.hasCaptured(QStringLiteral("porta"))) return true;
    const int porta = m.captured(QStringLiteral("porta")).toInt();
    return pComPorta && porta >= 1 && porta <= 65535;
}

TdmAmazon* dmAmazon() { return gInstancia; }

TdmAmazon* TdmAmazon::Instancia() { return gInstancia; }

TdmAmazon& TdmAmazon::CriarInstancia(QObject* AOwner) {
    if (!gInstancia) new TdmAmazon(AOwner);  // owned by AOwner
    return *gInstancia;
}

TdmAmazon::TdmAmazon(QObject* AOwner) : QObject(AOwner) {
    // The design-time connection component.
    Amc = new TAmazonConnectionInfo(this);
    Amc->setStorageEndpoint(AmazonHosts::DashRegional(QStringLiteral("sa-east-1")));
    Amc->setUseDefaultEndpoints(false);
    Amc->setProtocol(QStringLiteral("https"));
    Amc->setTableEndpoint(QString::fromLatin1(AmazonHosts::Table));
    Amc->setQueueEndpoint(QString::fromLatin1(AmazonHosts::Queue));
    DataModuleCreate();
    if (!gInstancia) gInstancia = this;
}

TdmAmazon::~TdmAmazon() {
    if (gInstancia == this) gInstancia = nullptr;
}

void TdmAmazon::DataModuleCreate() { CarregarConfiguracoes(); }

void TdmAmazon::CarregarConfiguracoes() {
    FBucketName = QStringLiteral("almecorinda-release");

    FAcountName = Ambiente(kVarAccessKeyId);
    FAcountKey = qEnvironmentVariable(kVarSecretAccessKey);
    for (const char* nome : {kVarAccessKeyId, kVarSecretAccessKey})
        if (Ambiente(nome).isEmpty())
            throw Exception(QStringLiteral("Configuração do armazenamento incompleta: defina a variável de ambiente %1.")
                                .arg(QLatin1String(nome)));

    // Deployment overrides of the connection component.
    if (const QString protocolo = Ambiente(kVarProtocol).toLower(); !protocolo.isEmpty()) {
        if (protocolo != QLatin1String("https") && protocolo != QLatin1String("http"))
            throw Exception(QStringLiteral("Configuração do armazenamento inválida: %1 deve ser \"https\" ou \"http\".")
                                .arg(QLatin1String(kVarProtocol)));
        Amc->setProtocol(protocolo);
    }
    if (const QString endpoint = Ambiente(kVarEndpoint); !endpoint.isEmpty()) {
        if (!NomeDeHostValido(endpoint, true))
            throw Exception(QStringLiteral("Configuração do armazenamento inválida: %1 deve ser um nome de host, "
                                           "sem protocolo nem \"/\" (como %2), não \"%3\".")
                                .arg(QLatin1String(kVarEndpoint), AmazonHosts::DashRegional(QStringLiteral("sa-east-1")),
                                     endpoint));
        Amc->setStorageEndpoint(endpoint);
        Amc->setUseDefaultEndpoints(false);
    }
    Amc->setConnectTo(Ambiente(kVarConnectTo));
    Amc->setCAFile(Ambiente(kVarCAFile));
    if (const QString tempo = Ambiente(kVarTimeout); !tempo.isEmpty()) {
        bool ok = false;
        const int segundos = tempo.toInt(&ok);
        if (!ok || segundos <= 0)
            throw Exception(QStringLiteral("Configuração do armazenamento inválida: %1 deve ser um número de segundos.")
                                .arg(QLatin1String(kVarTimeout)));
        Amc->setRequestTimeout(segundos);
    }

    // The client derives its key from the account key when it is created.
    Amc->setAccountName(FAcountName);
    Amc->setAccountKey(FAcountKey);
    S3 = std::make_unique<TAmazonStorageService>(Amc);
    S3Region = amzrSAEast1;
    FRegion = TAmazonStorageService::GetRegionString(S3Region);
    FStorageEndpoint = Amc->StorageEndpoint();
}

std::unique_ptr<TAmazonBucketResult> TdmAmazon::Listagem() {
    return S3->GetBucketObjectVersions(FBucketName, nullptr, nullptr);
}

QStringList TdmAmazon::FolderList() {
    try {
        QStringList lista;
        const auto resultado = Listagem();
        if (!resultado) return lista;
        QString texto;  // the list's text, kept as it grows
        for (const TAmazonObjectResult& item : resultado->Objects()) {
            const qsizetype barra = item.Name.indexOf(u'/');
            const QString pasta = barra < 0 ? QString() : item.Name.left(barra);
            if (pasta.isEmpty() || texto.contains(pasta)) continue;
            lista << pasta;
            texto += pasta + QStringLiteral("\r\n");
        }
        return lista;
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Erro ao Carregar Lista!\r\n") + e.Message());
    }
}

QStringList TdmAmazon::FileList(const QString& pDiretorio) {
    try {
        QStringList lista;
        const auto resultado = Listagem();
        if (!resultado) return lista;
        const QString pasta = pDiretorio + u'/';
        for (const TAmazonObjectResult& item : resultado->Objects())
            if (pDiretorio.isEmpty() || item.Name.contains(pasta)) lista << item.Name;
        return lista;
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Erro ao Carregar Lista!\r\n") + e.Message());
    }
}

QStringList TdmAmazon::FileListSemPath(const QString& pDiretorio) {
    try {
        QStringList lista;
        const auto resultado = Listagem();
        if (!resultado) return lista;
        const QString pasta = pDiretorio + u'/';
        for (const TAmazonObjectResult& item : resultado->Objects()) {
            if (pDiretorio.isEmpty()) lista << item.Name;
            else if (item.Name.contains(pasta)) lista << QString(item.Name).remove(pasta, Qt::CaseSensitive);
        }
        return lista;
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Erro ao Carregar Lista!\r\n") + e.Message());
    }
}

void TdmAmazon::DownloadObject(const QString& pFolder, const QString& pFileName, const TProgressoDownload& pProgresso) {
    BaixarObjeto(pFolder + u'/' + NomeArquivo(pFileName), pFileName, pProgresso);
}

void TdmAmazon::DownloadObjectV2(const QString& pFolder, const QString& pFileName, const QString& pDestino,
                                 const TProgressoDownload& pProgresso) {
    BaixarObjeto(pFolder + u'/' + pFileName, pDestino, pProgresso);
}

void TdmAmazon::BaixarObjeto(const QString& pChave, const QString& pDestino, const TProgressoDownload& pProgresso) {
    try {
        if (FBucketName.isEmpty()) throw Exception(QStringLiteral("Nenhum bucket configurado."));
        // The body goes to a temporary file beside the destination, which replaces
        // the destination only once the whole object has arrived and checked out.
        TArquivoSubstituto arquivo(pDestino, Host(pDestino));
        TDestinoVerificado destino(&arquivo.Dispositivo());
        TCloudResponseInfo info;

        S3->setOnReceiveData(pProgresso);
        struct Limpar {
            TAmazonStorageService* s3;
            ~Limpar() { s3->setOnReceiveData({}); }
        } limpar{S3.get()};
        const bool ok = S3->GetObject(FBucketName, pChave, &destino, &info);

        if (!ok)
            throw Exception(QStringLiteral("O servidor recusou o download de \"%1\": %2").arg(pChave, Causa(info, destino.Inicio())));
        bool temTamanho = false;
        const qint64 tamanho = NameValue::Values(info.Headers(), QStringLiteral("Content-Length")).toLongLong(&temTamanho);
        if (temTamanho && tamanho != destino.Recebidos())
            throw Exception(QStringLiteral("Download incompleto de \"%1\": recebidos %2 de %3 bytes.")
                                .arg(pChave)
                                .arg(destino.Recebidos())
                                .arg(tamanho));
        // A plain MD5 ETag must match the content. Multipart ETags ("-N") and those of
        // objects encrypted with KMS or customer keys are not digests of the content.
        static const QRegularExpression md5(QStringLiteral("^\"?([0-9a-fA-F]{32})\"?$"));
        const auto etag = md5.match(NameValue::Values(info.Headers(), QStringLiteral("ETag")));
        const bool cifrado =
            NameValue::Values(info.Headers(), QStringLiteral("x-amz-server-side-encryption")).startsWith(QLatin1String("aws:kms")) ||
            NameValue::IndexOfName(info.Headers(), QStringLiteral("x-amz-server-side-encryption-customer-algorithm")) >= 0;
        if (etag.hasMatch() && !cifrado) {
            const QString calculado = destino.Md5Hex();
            if (etag.captured(1).compare(calculado, Qt::CaseInsensitive) != 0)
                throw Exception(QStringLiteral("Conteúdo inválido no download de \"%1\": o MD5 %2 difere do ETag %3.")
                                    .arg(pChave, calculado, etag.captured(1)));
        }
        arquivo.Concluir();
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Error Message") + e.Message());
    }
}

bool TdmAmazon::Enviar(const QString& pChave, const QByteArray& pConteudo) {
    const QStringList metadados = {QStringLiteral("Content-type=text/xml")};
    TCloudResponseInfo info;
    return S3->UploadObject(FBucketName, pChave, pConteudo, false, &metadados, nullptr, amzbaPublicRead, &info);
}

bool TdmAmazon::UploadObject(const QString& pFolder, const QString& pFileName) {
    if (FBucketName.isEmpty()) return false;
    const QByteArray conteudo = LerArquivo(pFileName);
    const QString nome = NomeArquivo(pFileName);
    const QString chave = pFolder.isEmpty() ? nome : pFolder + u'/' + nome;
    try {
        return Enviar(chave, conteudo);
    } catch (const Exception& e) {
        TSistema::GravarLogErro(e, QStringLiteral("TdmAmazon"), QStringLiteral("UploadObject"));
        return false;
    }
}

bool TdmAmazon::UploadObjectArquivo(const QString& pFolder, const QString& pFileName, const QString& pContaId) {
    if (FBucketName.isEmpty()) return false;
    sNmContaArquivo = pContaId + GerarMD5(pFileName) + Extensao(pFileName);
    const QByteArray conteudo = LerArquivo(pFileName);
    try {
        return Enviar(pFolder + u'/' + sNmContaArquivo, conteudo);
    } catch (const Exception& e) {
        TSistema::GravarLogErro(e, QStringLiteral("TdmAmazon"), QStringLiteral("UploadObject"));
        throw Exception(QStringLiteral("Erro ao ENVIAR ARQUIVOS,\r\n") + e.Message());
    }
}

bool TdmAmazon::UploadTodasImagens(const QString& pFolder, const QString& pFileName, const QString& pContaId,
                                   QIODevice* pFile) {
    if (FBucketName.isEmpty()) return false;
    sNmContaArquivo = pContaId + GerarMD5(pFileName) + Extensao(pFileName);
    const QByteArray conteudo = pFile->readAll();
    try {
        return Enviar(pFolder + u'/' + sNmContaArquivo, conteudo);
    } catch (const Exception& e) {
        TSistema::GravarLogErro(e, QStringLiteral("TdmAmazon"), QStringLiteral("UploadObject"));
        throw Exception(QStringLiteral("Erro ao ENVIAR ARQUIVOS,\r\n") + e.Message());
    }
}

void TdmAmazon::DeleteObject(const QString& pFolder, const QString& pFileName) {
    if (FBucketName.isEmpty()) return;
    const QString chave = pFolder + u'/' + NomeArquivo(pFileName);
    try {
        TCloudResponseInfo info;
        if (!S3->DeleteObject(FBucketName, chave, &info))
            throw Exception(QStringLiteral("O servidor recusou a exclusão de \"%1\": %2").arg(chave, Causa(info, {})));
    } catch (const Exception& e) {
        TSistema::GravarLogErro(e, QStringLiteral("TdmAmazon"), QStringLiteral("DeleteObject"));
        throw Exception(QStringLiteral("Erro ao DELETAR ARQUIVOS, \r\n") + e.Message());
    }
}

QString TdmAmazon::getFileName() { return QString(); }

QString TdmAmazon::GerarMD5(const QString& AStr) {
    QByteArray ascii;
    ascii.reserve(AStr.size());
    for (QChar c : AStr) ascii.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    return QString::fromLatin1(CloudHash::Md5(ascii).toHex().toUpper());
}
