#include "StorageSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace teste;

namespace {

struct Resultado {
    int codigo = -1;
    QString saida, erro;
};

Resultado Rodar(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QEL_S3_TOOL), args);
    Resultado r;
    if (!p.waitForFinished(60000)) return r;
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = QString::fromUtf8(p.readAllStandardOutput());
    r.erro = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(Ferramenta, ExplainPrintsWhatWouldBeSigned) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DORVENTA_S3_ACCESS_KEY_ID"), QStringLiteral("AKIAIOSFODNN7EXAMPLE"));
    env.insert(QStringLiteral("DORVENTA_S3_SECRET_ACCESS_KEY"), QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"));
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
}

TEST(Ferramenta, ExitCodesForUsageAndSettings) {
    auto semSegredo = QProcessEnvironment::systemEnvironment();
    semSegredo.insert(QStringLiteral("DORVENTA_S3_ACCESS_KEY_ID"), QStringLiteral("AKIDEXAMPLE"));
    semSegredo.remove(QStringLiteral("DORVENTA_S3_SECRET_ACCESS_KEY"));
    struct Caso {
        QStringList args;
        int codigo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{}, 2, "usage: qel-s3"},
        {{QStringLiteral("frobnicate")}, 2, "qel-s3: unknown command frobnicate"},
        {{QStringLiteral("get"), QStringLiteral("so-a-chave")}, 2, "qel-s3: wrong number of arguments"},
        {{QStringLiteral("files"), QStringLiteral("--recursive")}, 2, "qel-s3: unknown option --recursive"},
        {{QStringLiteral("explain"), QStringLiteral("GET"), QStringLiteral("https://h/")}, 2, "qel-s3: --date"},
        {{QStringLiteral("folders")}, 3, "qel-s3: Configuração do armazenamento incompleta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Resultado r = Rodar(c.args, semSegredo);
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_TRUE(r.erro.startsWith(QString::fromUtf8(c.mensagem))) << r.erro.toStdString();
    }
}

TEST(Ferramenta, ListsGetsPutsAndDeletesOnTheLocalService) {
    REQUER_S3();
    TAmazonConnectionInfo info;
    ConfigurarLocal(info);
    TAmazonStorageService s3(&info);
    const QString balde = NovoBalde("ferramenta");
    CriarBalde(s3, balde, false);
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

} // namespace
