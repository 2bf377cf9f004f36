// The release storage module against the local RADOS Gateway.
#include "StorageSupport.h"
#include "TextFiles.h"
#include "uDmAmazon.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace teste;

namespace {

QStringList Arquivos(const QString& pasta) { return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// Settings present but pointing nowhere: creation sends nothing.
class Configuracao : public ::testing::Test {
protected:
    VariavelAmbiente FId{"DORVENTA_S3_ACCESS_KEY_ID", "AKIDEXAMPLE"};
    VariavelAmbiente FSegredo{"DORVENTA_S3_SECRET_ACCESS_KEY", "segredo-de-teste-1234567890"};
    VariavelAmbiente FProtocolo{"DORVENTA_S3_PROTOCOL", QByteArray()};
    VariavelAmbiente FEndpoint{"DORVENTA_S3_ENDPOINT", QByteArray()};
};

TEST_F(Configuracao, LoadsTheReleaseBucketSettings) {
    TdmAmazon dm(nullptr);
    EXPECT_EQ(dm.FBucketName, QStringLiteral("almecorinda-release"));
    EXPECT_EQ(dm.FAcountName, QStringLiteral("AKIDEXAMPLE"));
    EXPECT_EQ(dm.S3Region, amzrSAEast1);
    EXPECT_EQ(dm.FRegion, QStringLiteral("sa-east-1"));
    EXPECT_EQ(dm.FStorageEndpoint, QStringLiteral("s3-sa-east-1.amazonaws.com"));
    EXPECT_EQ(dm.Amc->Protocol(), QStringLiteral("https"));
    EXPECT_FALSE(dm.Amc->UseDefaultEndpoints());
    EXPECT_EQ(dm.Amc->AccountName(), QStringLiteral("AKIDEXAMPLE"));
    EXPECT_EQ(dm.Amc->QueueEndpoint(), QStringLiteral("queue.amazonaws.com"));
    ASSERT_TRUE(dm.S3);
    EXPECT_EQ(dm.getFileName(), QString());

    for (const char* endpoint : {"s3.us-west-2.amazonaws.com", "localhost:7480", "S3-Local.example-1.net"}) {
        VariavelAmbiente v("DORVENTA_S3_ENDPOINT", endpoint);
        EXPECT_EQ(TdmAmazon(nullptr).FStorageEndpoint, QString::fromLatin1(endpoint));
    }
}

TEST_F(Configuracao, MissingOrInvalidSettingsAreClearErrors) {
    struct Caso {
        const char* nome;
        QByteArray valor;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"DORVENTA_S3_ACCESS_KEY_ID", QByteArray(), "defina a variável de ambiente DORVENTA_S3_ACCESS_KEY_ID"},
        {"DORVENTA_S3_SECRET_ACCESS_KEY", "  ", "defina a variável de ambiente DORVENTA_S3_SECRET_ACCESS_KEY"},
        {"DORVENTA_S3_PROTOCOL", "ftp", "DORVENTA_S3_PROTOCOL deve ser"},
        {"DORVENTA_S3_TIMEOUT", "nunca", "DORVENTA_S3_TIMEOUT deve ser"},
        // The bucket becomes the first label of this host: anything but a host name is refused.
        {"DORVENTA_S3_ENDPOINT", "s3-sa-east-1.amazonaws.com/", "DORVENTA_S3_ENDPOINT deve ser um nome de host"},
        {"DORVENTA_S3_ENDPOINT", "https://s3-sa-east-1.amazonaws.com", "DORVENTA_S3_ENDPOINT deve ser um nome de host"},
        {"DORVENTA_S3_ENDPOINT", "s3..amazonaws.com", "DORVENTA_S3_ENDPOINT deve ser um nome de host"},
        {"DORVENTA_S3_ENDPOINT", "s3 amazonaws.com", "DORVENTA_S3_ENDPOINT deve ser um nome de host"},
        {"DORVENTA_S3_ENDPOINT", "-s3.amazonaws.com", "DORVENTA_S3_ENDPOINT deve ser um nome de host"},
        {"DORVENTA_S3_ENDPOINT", "s3.amazonaws.com.", "DORVENTA_S3_ENDPOINT deve ser um nome de host"},
        {"DORVENTA_S3_ENDPOINT", "localhost:70000", "DORVENTA_S3_ENDPOINT deve ser um nome de host"},
        {"DORVENTA_S3_ENDPOINT", "s3.amazonaws.com?x=1", "DORVENTA_S3_ENDPOINT deve ser um nome de host"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + "=" + c.valor.toStdString());
        VariavelAmbiente v(c.nome, c.valor);
        try {
            TdmAmazon dm(nullptr);
            ADD_FAILURE() << "created without a valid setting";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mensagem))) << e.what();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("segredo")));
        }
        EXPECT_EQ(TdmAmazon::Instancia(), nullptr);
    }
}

TEST_F(Configuracao, OneInstanceOwnedByItsOwner) {
    auto* dono = new QObject;
    EXPECT_EQ(dmAmazon(), nullptr);
    TdmAmazon& a = TdmAmazon::CriarInstancia(dono);
    EXPECT_EQ(&TdmAmazon::CriarInstancia(dono), &a);
    EXPECT_EQ(dmAmazon(), &a);
    EXPECT_EQ(a.parent(), dono);
    delete dono;  // takes the module with it
    EXPECT_EQ(dmAmazon(), nullptr);
}

class Modulo : public ::testing::Test {
protected:
    void SetUp() override {
        REQUER_S3();
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkpath(QStringLiteral("exe"));
        QDir(FDir.path()).mkpath(QStringLiteral("wine/drive_c/Dorventa"));
        FPlataforma = std::make_unique<platform::ScopedPlatform>(
            std::make_unique<ExecutavelEm>(FDir.filePath(QStringLiteral("exe/QEL.exe")).toStdString()));
        FDm = std::make_unique<TdmAmazon>(nullptr);
        FBalde = NovoBalde("modulo");
        CriarBalde(*FDm->S3, FBalde, true);
        FDm->FBucketName = FBalde;
    }
    void Enviar(const QString& chave, const QByteArray& conteudo = "x") { teste::Enviar(*FDm->S3, FBalde, chave, conteudo); }
    QByteArray Baixar(const QString& chave) {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        return FDm->S3->GetObject(FBalde, chave, &b) ? b.data() : QByteArray("<ausente>");
    }
    QString Log() const { return TextFiles::fromWindows1252(LerArquivo(FDir.filePath(QStringLiteral("exe/temp/logs/QEL- LogErros.txt")))); }
    void SemServidor() { FDm->Amc->setConnectTo(QStringLiteral("::127.0.0.1:%1").arg(PortaFechada())); }

    QTemporaryDir FDir;
    VariavelAmbiente FWine{"WINEPREFIX", QByteArray()};
    std::unique_ptr<platform::ScopedPlatform> FPlataforma;
    std::unique_ptr<TdmAmazon> FDm;
    QString FBalde;
};

TEST_F(Modulo, FolderAndFileListsFollowTheSubstringRules) {
    for (const char* chave : {"120.1/x.exe", "20.1/y.exe", "20.22.01.45/sistema.zip", "20.22.01.45/exe/a.exe", "exe/b.exe",
                              "exe/x/exe/a.exe", "exe/", "leia.txt", "20.22.01.45/sistema.zip"})
        Enviar(QString::fromLatin1(chave));

    // "20.1" lies inside "120.1", listed before it; leia.txt has no folder.
    EXPECT_EQ(FDm->FolderList(), QStringList({"120.1", "20.22.01.45", "exe"}));
    EXPECT_EQ(FDm->FileList(QStringLiteral("exe")),
              QStringList({"20.22.01.45/exe/a.exe", "exe/", "exe/b.exe", "exe/x/exe/a.exe"}));
    EXPECT_EQ(FDm->FileListSemPath(QStringLiteral("exe")), QStringList({"20.22.01.45/a.exe", "", "b.exe", "x/a.exe"}));
    // Every version is listed.
    EXPECT_EQ(FDm->FileList(QStringLiteral("20.22.01.45")),
              QStringList({"20.22.01.45/exe/a.exe", "20.22.01.45/sistema.zip", "20.22.01.45/sistema.zip"}));
    EXPECT_EQ(FDm->FileList(QString()).size(), 9);
    EXPECT_EQ(FDm->FileListSemPath(QString()), FDm->FileList(QString()));
}

TEST_F(Modulo, EmptyOrRefusedListingsGiveEmptyLists) {
    auto vazias = [this] {
        EXPECT_TRUE(FDm->FolderList().isEmpty());
        EXPECT_TRUE(FDm->FileList(QString()).isEmpty());
        EXPECT_TRUE(FDm->FileListSemPath(QStringLiteral("exe")).isEmpty());
    };
    vazias();  // empty bucket
    Enviar(QStringLiteral("exe/a.exe"));
    FDm->FBucketName = NovoBalde("nao-existe");
    vazias();  // missing bucket
    FDm->FBucketName = FBalde;
    VariavelAmbiente errado("DORVENTA_S3_SECRET_ACCESS_KEY", "x" + qgetenv("DORVENTA_S3_SECRET_ACCESS_KEY").mid(1));
    FDm->CarregarConfiguracoes();
    FDm->FBucketName = FBalde;
    vazias();  // wrong secret
}

TEST_F(Modulo, NoServerIsAListingError) {
    SemServidor();
    for (const auto& listar : std::vector<std::function<QStringList()>>{
             [this] { return FDm->FolderList(); }, [this] { return FDm->FileList(QStringLiteral("exe")); },
             [this] { return FDm->FileListSemPath(QString()); }}) {
        try {
            listar();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao Carregar Lista!\r\nErro de comunicação"))) << e.what();
        }
    }
}

TEST_F(Modulo, DownloadReplacesTheFileOnlyWithTheWholeObject) {
    QByteArray objeto(300 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < objeto.size(); ++i) objeto[i] = static_cast<char>(i * 7 + i / 251);
    Enviar(QStringLiteral("instalacao/instalacao.zip"), objeto);
    VariavelAmbiente wine("WINEPREFIX", FDir.filePath(QStringLiteral("wine")).toUtf8());
    const QString pasta = FDir.filePath(QStringLiteral("wine/drive_c/Dorventa"));
    const QString local = pasta + QStringLiteral("/instalacao.zip");
    GravarArquivo(local, QByteArray(600 * 1024, 'v'));  // an older, longer file

    std::vector<std::pair<qint64, qint64>> progresso;
    FDm->DownloadObject(QStringLiteral("instalacao"), QStringLiteral("C:\\Dorventa\\instalacao.zip"),
                        [&](qint64 recebidos, qint64 total) { progresso.emplace_back(recebidos, total); });
    EXPECT_EQ(LerArquivo(local), objeto);
    ASSERT_FALSE(progresso.empty());
    EXPECT_EQ(progresso.back(), std::make_pair(objeto.size(), objeto.size()));
    EXPECT_TRUE(std::is_sorted(progresso.begin(), progresso.end()));

    // A missing key: "Error Message" with the service's answer; the file stays as it was.
    try {
        FDm->DownloadObjectV2(QStringLiteral("instalacao"), QStringLiteral("7za.exe"), local);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error MessageO servidor recusou o download de \"instalacao/7za.exe\"")))
            << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("HTTP 404 Not Found"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("(NoSuchKey)"))) << e.what();
    }
    EXPECT_EQ(LerArquivo(local), objeto);
    EXPECT_EQ(Arquivos(pasta), QStringList{QStringLiteral("instalacao.zip")});  // nothing left behind

    // A missing key with no local file: none is created.
    EXPECT_THROW(FDm->DownloadObjectV2(QStringLiteral("instalacao"), QStringLiteral("nada"), pasta + QStringLiteral("/novo")),
                 Exception);
    EXPECT_EQ(Arquivos(pasta), QStringList{QStringLiteral("instalacao.zip")});

    // An empty folder gives a key that begins with "/"; a local file that cannot be created is reported.
    Enviar(QStringLiteral("/raiz.txt"), "raiz");
    FDm->DownloadObject(QString(), pasta + QStringLiteral("/raiz.txt"));
    EXPECT_EQ(LerArquivo(pasta + QStringLiteral("/raiz.txt")), QByteArray("raiz"));
    try {
        FDm->DownloadObject(QString(), pasta + QStringLiteral("/nao/existe/raiz.txt"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error MessageNão é possível criar o arquivo"))) << e.what();
    }
}

TEST_F(Modulo, UploadsStoreUnderTheirKeysWithPublicReadAndMetadata) {
    const QString arquivo = FDir.filePath(QStringLiteral("Conta Março.xml"));
    GravarArquivo(arquivo, "<conta/>");

    EXPECT_TRUE(FDm->UploadObject(QStringLiteral("contas"), arquivo));
    EXPECT_EQ(Baixar(QStringLiteral("contas/Conta Março.xml")), QByteArray("<conta/>"));
    EXPECT_TRUE(FDm->UploadObject(QString(), arquivo));
    EXPECT_EQ(Baixar(QStringLiteral("Conta Março.xml")), QByteArray("<conta/>"));

    // Public read and the one metadata entry.
    TCloudHTTP anonimo;
    anonimo.SetConnectTo(FDm->Amc->ConnectTo());
    anonimo.SetCAFile(FDm->Amc->CAFile());
    anonimo.Head(FDm->Amc->StorageURL(FBalde) + QStringLiteral("/contas/Conta%20Mar%C3%A7o.xml"));
    EXPECT_EQ(anonimo.ResponseCode(), 200);
    EXPECT_EQ(anonimo.Response().HeaderValue(QStringLiteral("x-amz-meta-content-type")), QStringLiteral("text/xml"));

    // Generated names: account id, MD5 of the path as passed (non-ASCII as "?"), extension as written.
    const QString caminho = FDir.filePath(QStringLiteral("Conta Março.XmL"));
    GravarArquivo(caminho, "v1");
    QByteArray ascii;
    for (QChar c : caminho) ascii += c.unicode() < 128 ? char(c.unicode()) : '?';
    const QString nome = QStringLiteral("42") +
                         QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex().toUpper()) +
                         QStringLiteral(".XmL");
    EXPECT_TRUE(FDm->UploadObjectArquivo(QStringLiteral("contas"), caminho, QStringLiteral("42")));
    EXPECT_EQ(FDm->sNmContaArquivo, nome);
    GravarArquivo(caminho, "v2");
    EXPECT_TRUE(FDm->UploadObjectArquivo(QStringLiteral("contas"), caminho, QStringLiteral("42")));
    EXPECT_EQ(Baixar(QStringLiteral("contas/") + nome), QByteArray("v2"));  // same key, replaced
    EXPECT_TRUE(FDm->UploadObjectArquivo(QString(), caminho, QStringLiteral("42")));
    EXPECT_EQ(Baixar(QStringLiteral("/") + nome), QByteArray("v2"));

    // Images from a stream, from its current position on; the stream stays open.
    QByteArray imagem = "CABECALHO-bytes-da-imagem";
    QBuffer stream(&imagem);
    stream.open(QIODevice::ReadOnly);
    stream.seek(10);
    EXPECT_TRUE(FDm->UploadTodasImagens(QStringLiteral("img"), QStringLiteral("foto.png"), QStringLiteral("7"), &stream));
    EXPECT_TRUE(FDm->sNmContaArquivo.startsWith(QStringLiteral("7")) && FDm->sNmContaArquivo.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(Baixar(QStringLiteral("img/") + FDm->sNmContaArquivo), QByteArray("bytes-da-imagem"));
    EXPECT_TRUE(stream.isOpen());

    // A file that cannot be read raises the platform's error unchanged.
    EXPECT_THROW(FDm->UploadObject(QStringLiteral("contas"), FDir.filePath(QStringLiteral("nao-existe.xml"))), EFOpenError);

    // No bucket name: false, nothing sent, nothing logged.
    FDm->FBucketName.clear();
    SemServidor();
    EXPECT_FALSE(FDm->UploadObject(QStringLiteral("contas"), arquivo));
    EXPECT_FALSE(FDm->UploadObjectArquivo(QStringLiteral("contas"), arquivo, QStringLiteral("1")));
    EXPECT_FALSE(FDm->UploadTodasImagens(QStringLiteral("img"), QStringLiteral("f.png"), QStringLiteral("1"), &stream));
    FDm->DeleteObject(QStringLiteral("contas"), arquivo);
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Modulo, TransportFailuresOfUploadsAndDeletesAreLogged) {
    const QString arquivo = FDir.filePath(QStringLiteral("a.xml"));
    GravarArquivo(arquivo, "<a/>");
    SemServidor();

    EXPECT_FALSE(FDm->UploadObject(QStringLiteral("contas"), arquivo));  // swallowed
    try {
        FDm->UploadObjectArquivo(QStringLiteral("contas"), arquivo, QStringLiteral("1"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao ENVIAR ARQUIVOS,\r\nErro de comunicação"))) << e.what();
    }
    try {
        FDm->DeleteObject(QStringLiteral("contas"), arquivo);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao DELETAR ARQUIVOS, \r\nErro de comunicação"))) << e.what();
    }
    const QString log = Log();
    EXPECT_EQ(log.count(QStringLiteral(": Classe : TdmAmazon.UploadObject  Erro de comunicação")), 2) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(": Classe : TdmAmazon.DeleteObject  Erro de comunicação")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(qEnvironmentVariable("DORVENTA_S3_SECRET_ACCESS_KEY")));
}

TEST_F(Modulo, DeleteRemovesTheObjectAndReportsARefusal) {
    Enviar(QStringLiteral("img/foto.png"));
    FDm->DeleteObject(QStringLiteral("img"), QStringLiteral("C:\\fotos\\foto.png"));
    EXPECT_EQ(Baixar(QStringLiteral("img/foto.png")), QByteArray("<ausente>"));
    FDm->DeleteObject(QStringLiteral("img"), QStringLiteral("nunca-existiu.png"));  // 204 as well

    Enviar(QStringLiteral("img/outra.png"));
    VariavelAmbiente errado("DORVENTA_S3_SECRET_ACCESS_KEY", "x" + qgetenv("DORVENTA_S3_SECRET_ACCESS_KEY").mid(1));
    FDm->CarregarConfiguracoes();
    FDm->FBucketName = FBalde;
    try {
        FDm->DeleteObject(QStringLiteral("img"), QStringLiteral("outra.png"));
        ADD_FAILURE() << "a refused delete passed for a success";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao DELETAR ARQUIVOS, \r\nO servidor recusou a exclusão"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("HTTP 403"))) << e.what();
    }
    EXPECT_TRUE(Log().contains(QStringLiteral("TdmAmazon.DeleteObject  O servidor recusou")));
}

} // namespace
