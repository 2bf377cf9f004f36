#include "StorageSupport.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace teste;

namespace {

struct Resultado {
    int codigo = -1;
    QString saida, erro;  // decoded keeping a leading U+FEFF
};

// Runs a program; stdout to a file when one is given.
Resultado Executar(const QString& programa, const QStringList& args, const QProcessEnvironment& env,
                   const QString& saida = QString()) {
    QProcess p;
    QProcessEnvironment ambiente = env;
    ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // the system's messages in English
    p.setProcessEnvironment(ambiente);
    if (!saida.isEmpty()) p.setStandardOutputFile(saida);
    p.start(programa, args);
    Resultado r;
    if (!p.waitForFinished(60000)) return r;
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = CloudUtf8(p.readAllStandardOutput());
    r.erro = CloudUtf8(p.readAllStandardError());
    return r;
}

Resultado Rodar(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return Executar(QStringLiteral(QEL_S3_TOOL), args, env);
}

// Credentials that sign but reach nothing.
QProcessEnvironment AmbienteFicticio() {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DORVENTA_S3_ACCESS_KEY_ID"), QStringLiteral("AKIAIOSFODNN7EXAMPLE"));
    env.insert(QStringLiteral("DORVENTA_S3_SECRET_ACCESS_KEY"), QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"));
    return env;
}

// The section after "--- name" in explain's output.
QString Secao(const QString& saida, const char* nome) {
    const QString marca = QStringLiteral("--- %1\n").arg(QLatin1String(nome));
    const qsizetype i = saida.indexOf(marca);
    if (i < 0) return QString();
    const qsizetype inicio = i + marca.size();
    const qsizetype fim = saida.indexOf(QStringLiteral("\n--- "), inicio);
    return saida.mid(inicio, (fim < 0 ? saida.size() - 1 : fim) - inicio);
}

TEST(Ferramenta, ExplainPrintsWhatWouldBeSigned) {
    const auto env = AmbienteFicticio();
    const Resultado r = Rodar({QStringLiteral("explain"), QStringLiteral("GET"),
                               QStringLiteral("https://examplebucket.s3.amazonaws.com/test.txt"), QStringLiteral("--date"),
                               QStringLiteral("20130524T000000Z"), QStringLiteral("--header"), QStringLiteral("Range: bytes=0-9"),
                               QStringLiteral("--sign"), QStringLiteral("range")},
                              env);
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    EXPECT_EQ(r.saida.toStdString(),
              "--- canonical request\nGET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
              "x-amz-content-sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
              "x-amz-date:20130524T000000Z\n\nhost;range;x-amz-content-sha256;x-amz-date\n"
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
              "--- string to sign\nAWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n"
              "7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972\n"
              "--- authorization\nAWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
              "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date,"
              "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41\n"
              "--- url\nhttps://examplebucket.s3.amazonaws.com/test.txt\n");
    EXPECT_FALSE(r.saida.contains(QStringLiteral("wJalrXUtnFEMI")));

    // Results that cannot be written are a failure with the system's reason.
    const Resultado cheio = Executar(QStringLiteral(QEL_S3_TOOL),
                                     {QStringLiteral("explain"), QStringLiteral("GET"), QStringLiteral("https://b.s3.amazonaws.com/k"),
                                      QStringLiteral("--date"), QStringLiteral("20130524T000000Z")},
                                     env, QStringLiteral("/dev/full"));
    EXPECT_EQ(cheio.codigo, 1);
    EXPECT_EQ(cheio.erro, QStringLiteral("qel-s3: cannot write the output: No space left on device\n"));
}

TEST(Ferramenta, ExitCodesForUsageAndSettings) {
    struct Caso {
        QStringList args;
        int codigo;
        const char* mensagem;
        const char* variavel = nullptr;  // set to valor for this case; a null valor removes it
        const char* valor = nullptr;
    };
    const char* const segredo = "DORVENTA_S3_SECRET_ACCESS_KEY";
    const char* const endpoint = "DORVENTA_S3_ENDPOINT";
    const Caso casos[] = {
        {{}, 2, "usage: qel-s3"},
        {{QStringLiteral("frobnicate")}, 2, "qel-s3: unknown command frobnicate"},
        {{QStringLiteral("get"), QStringLiteral("so-a-chave")}, 2, "qel-s3: wrong number of arguments"},
        {{QStringLiteral("files"), QStringLiteral("--recursive")}, 2, "qel-s3: unknown option --recursive"},
        {{QStringLiteral("explain"), QStringLiteral("GET"), QStringLiteral("https://h/")}, 2, "qel-s3: --date"},
        {{QStringLiteral("--bucket"), QStringLiteral("almecorinda-release/x"), QStringLiteral("folders")}, 2,
         "qel-s3: invalid bucket name almecorinda-release/x"},
        {{QStringLiteral("folders")}, 3, "qel-s3: Configuração do armazenamento incompleta", segredo},
        {{QStringLiteral("folders")}, 3, "qel-s3: Configuração do armazenamento inválida: DORVENTA_S3_ENDPOINT",
         endpoint, "s3-sa-east-1.amazonaws.com/"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        auto env = AmbienteFicticio();
        if (c.variavel && c.valor) env.insert(QLatin1String(c.variavel), QString::fromUtf8(c.valor));
        else if (c.variavel) env.remove(QLatin1String(c.variavel));
        const Resultado r = Rodar(c.args, env);
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_TRUE(r.erro.startsWith(QString::fromUtf8(c.mensagem))) << r.erro.toStdString();
    }
}

// The tool against the local service, on a fresh bucket.
class NoServico : public ::testing::Test {
protected:
    void SetUp() override {
        REQUER_S3();
        ConfigurarLocal(FInfo);
        FS3 = std::make_unique<TAmazonStorageService>(&FInfo);
        FBalde = NovoBalde("ferramenta");
        CriarBalde(*FS3, FBalde, false);
    }
    void Enviar(const QString& chave, const QByteArray& conteudo) { teste::Enviar(*FS3, FBalde, chave, conteudo); }

    TAmazonConnectionInfo FInfo;
    std::unique_ptr<TAmazonStorageService> FS3;
    QString FBalde;
};

TEST_F(NoServico, ListsGetsPutsAndDeletesOnTheLocalService) {
    const QString& balde = FBalde;
    QTemporaryDir dir;
    const QString origem = dir.filePath(QStringLiteral("origem.exe"));
    GravarArquivo(origem, "MZ conteúdo");
    const QString b = QStringLiteral("--bucket");

    EXPECT_EQ(Rodar({b, balde, QStringLiteral("put"), origem, QStringLiteral("20.24.01/exe/Olá.exe")}).codigo, 0);
    EXPECT_EQ(Rodar({b, balde, QStringLiteral("put"), origem, QStringLiteral("leia.txt"), QStringLiteral("--acl"),
                     QStringLiteral("public-read")})
                  .codigo,
              0);
    Resultado r = Rodar({b, balde, QStringLiteral("folders")});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, QStringLiteral("20.24.01\n"));
    r = Rodar({b, balde, QStringLiteral("files")});
    EXPECT_EQ(r.saida, QStringLiteral("20.24.01/exe/Olá.exe\nleia.txt\n"));
    r = Rodar({b, balde, QStringLiteral("files"), QStringLiteral("--no-folder"), QStringLiteral("20.24.01")});
    EXPECT_EQ(r.saida, QStringLiteral("exe/Olá.exe\n"));

    const QString destino = dir.filePath(QStringLiteral("baixado.exe"));
    EXPECT_EQ(Rodar({b, balde, QStringLiteral("get"), QStringLiteral("20.24.01/exe/Olá.exe"), destino}).codigo, 0);
    EXPECT_EQ(LerArquivo(destino), QByteArray("MZ conteúdo"));
    r = Rodar({b, balde, QStringLiteral("get"), QStringLiteral("20.24.01/nada.exe"), destino});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("(NoSuchKey)"))) << r.erro.toStdString();
    EXPECT_EQ(LerArquivo(destino), QByteArray("MZ conteúdo"));

    EXPECT_EQ(Rodar({b, balde, QStringLiteral("delete"), QStringLiteral("20.24.01/exe/Olá.exe")}).codigo, 0);
    r = Rodar({b, balde, QStringLiteral("files"), QStringLiteral("20.24.01")});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, QString());

    // A listing the service refuses is a failure here, not an empty list.
    r = Rodar({b, NovoBalde("nao-existe"), QStringLiteral("folders")});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("qel-s3: listing refused: HTTP 404 Not Found (NoSuchBucket)"))) << r.erro.toStdString();
}

// An answer of 200 that is not this bucket's listing (a wrong endpoint, a proxy's page)
// is an error, not an empty bucket.
TEST(Ferramenta, AnAnswerThatIsNotTheBucketsListingIsAnError) {
    struct Caso {
        const char* corpo;
        const char* erro;  // empty: a genuine empty listing
    };
    const Caso casos[] = {
        {"<?xml version=\"1.0\"?><ListAllMyBucketsResult><Buckets/></ListAllMyBucketsResult>", "<ListAllMyBucketsResult>"},
        {"<html><body>Bem-vindo</body></html>", "<html>"},
        {"", "no XML document"},
        {"<ListVersionsResult><Name>outro-balde</Name></ListVersionsResult>", "a listing of bucket outro-balde"},
        {"<ListVersionsResult><Name>almecorinda-release</Name><IsTruncated>false</IsTruncated></ListVersionsResult>", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.corpo);
        const QByteArray corpo(c.corpo);
        ServidorTeste servidor([&](int fd, const QByteArray&, ServidorTeste&) {
            ServidorTeste::Enviar(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                          QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
        });
        auto env = AmbienteFicticio();
        env.insert(QStringLiteral("DORVENTA_S3_PROTOCOL"), QStringLiteral("http"));
        env.insert(QStringLiteral("DORVENTA_S3_CONNECT_TO"), servidor.ConnectTo());
        env.remove(QStringLiteral("DORVENTA_S3_ENDPOINT"));
        for (const char* comando : {"folders", "files"}) {
            const Resultado r = Rodar({QString::fromLatin1(comando)}, env);
            EXPECT_EQ(r.saida, QString());
            if (*c.erro) {
                EXPECT_EQ(r.codigo, 1);
                EXPECT_EQ(r.erro, QStringLiteral("qel-s3: the answer is not a listing of bucket almecorinda-release: "
                                                 "HTTP 200 OK, %1\n").arg(QString::fromUtf8(c.erro)));
            } else {
                EXPECT_EQ(r.codigo, 0) << r.erro.toStdString();
            }
        }
    }
}

// Keys are bytes: a key that begins with U+FEFF is another key than the one without it.
TEST_F(NoServico, AKeyBeginningWithAByteOrderMarkKeepsIt) {
    const QString comMarca = QChar(0xFEFF) + QStringLiteral("bom.txt");
    Enviar(comMarca, "com marca");
    Enviar(QStringLiteral("bom.txt"), "sem marca");
    Enviar(QChar(0xFEFF) + QStringLiteral("pasta/x.txt"), "x");
    const QString b = QStringLiteral("--bucket"), balde = FBalde;

    Resultado r = Rodar({b, balde, QStringLiteral("files")});
    EXPECT_EQ(r.codigo, 0) << r.erro.toStdString();
    QStringList chaves = r.saida.split(u'\n', Qt::SkipEmptyParts);
    chaves.sort();
    EXPECT_EQ(chaves, (QStringList{QStringLiteral("bom.txt"), comMarca, QChar(0xFEFF) + QStringLiteral("pasta/x.txt")}));
    r = Rodar({b, balde, QStringLiteral("folders")});
    EXPECT_EQ(r.saida, QChar(0xFEFF) + QStringLiteral("pasta\n"));

    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("baixado.txt"));
    r = Rodar({b, balde, QStringLiteral("get"), comMarca, destino});
    EXPECT_EQ(r.codigo, 0) << r.erro.toStdString();
    EXPECT_EQ(LerArquivo(destino), QByteArray("com marca"));
}

// What explain prints is what the service accepts, payload literals included.
TEST_F(NoServico, TheServiceAcceptsWhatExplainSigns) {
    Enviar(QStringLiteral("a b.txt"), "conteudo");
    const QString url = QStringLiteral("%1://%2.s3-sa-east-1.amazonaws.com/a%20b.txt").arg(FInfo.Protocol(), FBalde);

    // UNSIGNED-PAYLOAD is signed as that literal; a hex digest in capitals as the lower-case digest.
    for (const QString& hash : {QStringLiteral("UNSIGNED-PAYLOAD"), CloudHash::Sha256Hex(QByteArrayView()).toUpper()}) {
        SCOPED_TRACE(hash.toStdString());
        const QString data = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        const Resultado r = Rodar({QStringLiteral("explain"), QStringLiteral("GET"), url, QStringLiteral("--date"), data,
                                   QStringLiteral("--payload-hash"), hash});
        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
        const QString canonico = Secao(r.saida, "canonical request");
        const QString enviado = hash.size() == 64 ? hash.toLower() : hash;  // as a client sends it
        EXPECT_TRUE(canonico.endsWith(u'\n' + enviado)) << canonico.toStdString();

        TCloudHTTP http;
        http.SetConnectTo(FInfo.ConnectTo());
        http.SetCAFile(FInfo.CAFile());
        http.SetCustomHeader(QStringLiteral("x-amz-date"), data);
        http.SetCustomHeader(QStringLiteral("x-amz-content-sha256"), enviado);
        http.SetCustomHeader(QStringLiteral("Authorization"), Secao(r.saida, "authorization"));
        const QString corpo = http.Get(Secao(r.saida, "url"));
        EXPECT_EQ(http.ResponseCode(), 200) << corpo.toStdString();
        EXPECT_EQ(corpo, QStringLiteral("conteudo"));
    }
}

// A download onto a full disk says why it failed and leaves the destination as it was.
// The disk is a 256 KiB tmpfs mounted in a mount namespace of the tool's own.
TEST_F(NoServico, AFullDiskIsReportedWithTheSystemsReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    Enviar(QStringLiteral("grande.bin"), QByteArray(1024 * 1024, 'z'));

    QTemporaryDir dir;
    const QString roteiro = QStringLiteral(
        "mount -t tmpfs -o size=256k tmpfs \"$1\" || exit 99\n"
        "printf antigo > \"$1/destino.bin\"\n"
        "\"$2\" --bucket \"$3\" get grande.bin \"$1/destino.bin\"\n"
        "codigo=$?\n"
        "ls -A \"$1\"; cat \"$1/destino.bin\"\n"
        "exit $codigo\n");
    const Resultado r = Executar(QStringLiteral("unshare"),
                                 {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                  QStringLiteral("sh"), QStringLiteral("-c"), roteiro, QStringLiteral("sh"), dir.path(),
                                  QStringLiteral(QEL_S3_TOOL), FBalde},
                                 QProcessEnvironment::systemEnvironment());
    if (r.codigo == 99) GTEST_SKIP() << "no tmpfs could be mounted: " << r.erro.toStdString();
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.erro, QStringLiteral("qel-s3: Error MessageErro ao gravar os dados recebidos: No space left on device\n"));
    EXPECT_EQ(r.saida, QStringLiteral("destino.bin\nantigo"));  // no temporary file left behind
}

} // namespace
