// The S3 client against the local RADOS Gateway (which checks signatures and payload hashes).
#include "StorageSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <set>

using namespace teste;

namespace {

class S3 : public ::testing::Test {
protected:
    void SetUp() override {
        REQUER_S3();
        ConfigurarLocal(FInfo);
        FS3 = std::make_unique<TAmazonStorageService>(&FInfo);
    }
    TAmazonConnectionInfo FInfo;
    std::unique_ptr<TAmazonStorageService> FS3;
};

TEST_F(S3, VersionsListingOfARealBucket) {
    const QString balde = NovoBalde("versoes");
    CriarBalde(*FS3, balde, true);
    Enviar(*FS3, balde, QStringLiteral("a/um.txt"), "1");
    Enviar(*FS3, balde, QStringLiteral("a/um.txt"), "22");
    Enviar(*FS3, balde, QStringLiteral("a/um.txt"), "333");
    Enviar(*FS3, balde, QStringLiteral("b.txt"), "b");
    ASSERT_TRUE(FS3->DeleteObject(balde, QStringLiteral("b.txt")));  // leaves a delete marker

    TCloudResponseInfo info;
    const auto r = FS3->GetBucketObjectVersions(balde, nullptr, &info);
    ASSERT_TRUE(r);
    EXPECT_EQ(info.StatusCode(), 200);
    EXPECT_EQ(r->Name(), balde);
    EXPECT_FALSE(r->IsTruncated());
    ASSERT_EQ(r->Objects().size(), 4u);  // three versions of a/um.txt and one of b.txt; no delete marker
    std::set<QString> versoes;
    int ultimas = 0;
    for (const auto& o : r->Objects()) {
        versoes.insert(o.VersionId);
        ultimas += o.IsLatest ? 1 : 0;
        EXPECT_FALSE(o.IsDeleted);
    }
    EXPECT_EQ(versoes.size(), 4u);
    EXPECT_EQ(ultimas, 1);  // b.txt's only version is no longer the latest
    EXPECT_EQ(r->Objects()[0].Name, QStringLiteral("a/um.txt"));
    EXPECT_EQ(r->Objects()[0].Size, 3);
    EXPECT_EQ(r->Objects()[0].ETag, QStringLiteral("\"%1\"").arg(QString::fromLatin1(
                                        QCryptographicHash::hash("333", QCryptographicHash::Md5).toHex())));

    // One version by its id.
    QBuffer corpo;
    corpo.open(QIODevice::WriteOnly);
    ASSERT_TRUE(FS3->GetObjectVersion(balde, QStringLiteral("a/um.txt"), r->Objects()[2].VersionId, &corpo));
    EXPECT_EQ(corpo.data(), QByteArray("1"));
}

TEST_F(S3, FifteenHundredVersionsGiveOnePageWithItsContinuation) {
    const QString balde = NovoBalde("pagina");
    CriarBalde(*FS3, balde, true);
    std::vector<std::thread> threads;
    std::atomic<int> falhas{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            TAmazonConnectionInfo info;
            ConfigurarLocal(info);
            TAmazonStorageService s3(&info);
            for (int i = t; i < 1500; i += 4)
                if (!s3.UploadObject(balde, QStringLiteral("obj/%1").arg(i, 4, 10, QChar(u'0')), "x")) ++falhas;
        });
    for (auto& t : threads) t.join();
    ASSERT_EQ(falhas, 0);

    TCloudResponseInfo info;
    const auto r = FS3->GetBucketObjectVersions(balde, nullptr, &info);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Objects().size(), 1000u);
    EXPECT_TRUE(r->IsTruncated());
    const TAmazonObjectResult& ultimo = r->Objects().back();
    EXPECT_EQ(ultimo.Name, QStringLiteral("obj/0999"));
    EXPECT_EQ(NameValue::Values(info.Headers(), QStringLiteral("key-marker")), ultimo.Name);
    EXPECT_EQ(NameValue::Values(info.Headers(), QStringLiteral("version-id-marker")), ultimo.VersionId);

    // The hint is what the next page needs.
    const QStringList proxima = {QStringLiteral("key-marker=") + ultimo.Name,
                                 QStringLiteral("version-id-marker=") + ultimo.VersionId};
    const auto r2 = FS3->GetBucketObjectVersions(balde, &proxima, nullptr);
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->Objects().size(), 500u);
    EXPECT_FALSE(r2->IsTruncated());
    EXPECT_EQ(r2->Objects().front().Name, QStringLiteral("obj/1000"));
}

TEST_F(S3, KeysThatNeedEncodingGoThereAndBack) {
    const QString balde = NovoBalde("chaves");
    CriarBalde(*FS3, balde, false);
    const QStringList chaves = {
        QStringLiteral("pasta com espaço/arquivo (1).txt"), QStringLiteral("a+b=c&d.txt"),
        QStringLiteral("!~@$'*,;:.bin"),                     QStringLiteral("ação/çñ€ 日本.txt"),
        QStringLiteral("100%.txt"),                          QStringLiteral("/começa-com-barra"),
        QStringLiteral("a/./b/../c"),                        QStringLiteral("q?x=1#frag"),
    };
    for (const QString& chave : chaves) {
        SCOPED_TRACE(chave.toStdString());
        const QByteArray conteudo = chave.toUtf8() + " conteúdo";
        TCloudResponseInfo up;
        ASSERT_TRUE(FS3->UploadObject(balde, chave, conteudo, false, nullptr, nullptr, amzbaPrivate, &up))
            << up.StatusCode() << " " << up.StatusMessage().toStdString();
        QBuffer corpo;
        corpo.open(QIODevice::WriteOnly);
        ASSERT_TRUE(FS3->GetObject(balde, chave, &corpo));
        EXPECT_EQ(corpo.data(), conteudo);
    }
    const auto r = FS3->GetBucket(balde, nullptr, nullptr);
    ASSERT_TRUE(r);
    QStringList listadas;
    for (const auto& o : r->Objects()) listadas << o.Name;
    QStringList esperadas = chaves;
    std::sort(esperadas.begin(), esperadas.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    EXPECT_EQ(listadas, esperadas);
    for (const QString& chave : chaves) EXPECT_TRUE(FS3->DeleteObject(balde, chave)) << chave.toStdString();
}

TEST_F(S3, UploadDownloadAndDeleteStatuses) {
    const QString balde = NovoBalde("objetos");
    CriarBalde(*FS3, balde, false);

    // Upload with ACL and metadata: the server checks the signature and the payload hash.
    const QStringList metadados = {QStringLiteral("Content-type=text/xml"), QStringLiteral("X-Amz-Meta-Tipo=nota")};
    TCloudResponseInfo info;
    ASSERT_TRUE(FS3->UploadObject(balde, QStringLiteral("d/nota.xml"), "<a/>", false, &metadados, nullptr,
                                  amzbaPublicRead, &info));
    EXPECT_TRUE(FS3->LastAuthorization().contains(QStringLiteral(
        "SignedHeaders=host;x-amz-acl;x-amz-content-sha256;x-amz-date;x-amz-meta-content-type;x-amz-meta-tipo,")));
    EXPECT_TRUE(FS3->UploadObject(balde, QStringLiteral("d/vazio"), QByteArray()));
    EXPECT_FALSE(FS3->UploadObject(QString(), QStringLiteral("x"), "x"));
    EXPECT_FALSE(FS3->UploadObject(balde, QString(), "x"));

    // Public read: an unsigned request gets the object and its metadata.
    TCloudHTTP anonimo;
    anonimo.SetConnectTo(FInfo.ConnectTo());
    anonimo.SetCAFile(FInfo.CAFile());
    EXPECT_EQ(anonimo.Get(FInfo.StorageURL(balde) + QStringLiteral("/d/nota.xml")), QStringLiteral("<a/>"));
    EXPECT_EQ(anonimo.ResponseCode(), 200);
    EXPECT_EQ(anonimo.Response().HeaderValue(QStringLiteral("x-amz-meta-content-type")), QStringLiteral("text/xml"));
    EXPECT_EQ(anonimo.Response().HeaderValue(QStringLiteral("x-amz-meta-tipo")), QStringLiteral("nota"));

    // A tampered payload hash is refused: the server really checks it.
    QByteArray dados = "abc";
    QBuffer conteudo(&dados);
    conteudo.open(QIODevice::ReadOnly);
    QStringList h = FS3->InitHeaders(balde);
    NameValue::SetValue(h, QStringLiteral("x-amz-content-sha256"), CloudHash::Sha256Hex("abd"));
    auto http = FS3->SendPut(FInfo.StorageURL(balde) + QStringLiteral("/d/falso"), &conteudo, &h, &info);
    EXPECT_EQ(http->ResponseCode(), 400);

    // Range: 206 with the bytes asked for.
    TAmazonGetObjectOptionals faixa;
    faixa.RangeStartByte = 1;
    faixa.RangeEndByte = 2;
    QBuffer parte;
    parte.open(QIODevice::WriteOnly);
    ASSERT_TRUE(FS3->GetObject(balde, QStringLiteral("d/nota.xml"), faixa, &parte, &info));
    EXPECT_EQ(info.StatusCode(), 206);
    EXPECT_EQ(parte.data(), QByteArray("a/"));

    // A missing key: false, the stream holds the service's error document.
    QBuffer erro;
    erro.open(QIODevice::WriteOnly);
    EXPECT_FALSE(FS3->GetObject(balde, QStringLiteral("d/nada"), &erro, &info));
    EXPECT_EQ(info.StatusCode(), 404);
    EXPECT_TRUE(erro.data().contains("<Code>NoSuchKey</Code>"));

    // Delete answers 204, also for a key that does not exist.
    EXPECT_TRUE(FS3->DeleteObject(balde, QStringLiteral("d/nota.xml"), &info));
    EXPECT_EQ(info.StatusCode(), 204);
    EXPECT_TRUE(FS3->DeleteObject(balde, QStringLiteral("d/nunca-existiu")));
    QBuffer depois;
    depois.open(QIODevice::WriteOnly);
    EXPECT_FALSE(FS3->GetObject(balde, QStringLiteral("d/nota.xml"), &depois));
}

TEST_F(S3, RefusalsAndTheirRecords) {
    // A listing of a missing bucket: no result; the record keeps status and reason.
    TCloudResponseInfo info;
    EXPECT_FALSE(FS3->GetBucketObjectVersions(NovoBalde("inexistente"), nullptr, &info));
    EXPECT_EQ(info.StatusCode(), 404);
    EXPECT_EQ(info.StatusMessage(), QStringLiteral("Not Found"));  // no Message in this service's document

    // A wrong secret: the signature does not match.
    TAmazonConnectionInfo errado;
    ConfigurarLocal(errado);
    errado.setAccountKey(QStringLiteral("x") + FInfo.AccountKey().mid(1));
    TAmazonStorageService s3(&errado);
    EXPECT_FALSE(s3.GetBucketObjectVersions(QStringLiteral("almecorinda-release"), nullptr, &info));
    EXPECT_EQ(info.StatusCode(), 403);
}

TEST_F(S3, StaleClockIsCorrectedFromTheServersDate) {
    const QString balde = NovoBalde("relogio");
    CriarBalde(*FS3, balde, false);
    const qint64 atraso = 3 * 3600 * 1000;
    TAmazonStorageService atrasado(&FInfo);
    atrasado.setClock([atraso] { return QDateTime::currentDateTimeUtc().addMSecs(-atraso); });

    TCloudResponseInfo info;
    ASSERT_TRUE(atrasado.GetBucketObjectVersions(balde, nullptr, &info)) << info.StatusCode();
    EXPECT_NEAR(static_cast<double>(atrasado.ClockOffsetMs()), static_cast<double>(atraso), 120000.0);
    // The scope's date is the corrected one.
    EXPECT_TRUE(atrasado.LastAuthorization().contains(QDateTime::currentDateTimeUtc().toString(QStringLiteral("/yyyyMMdd/"))));

    // An upload on a service with the wrong clock: the body is sent again.
    TAmazonStorageService outro(&FInfo);
    outro.setClock([atraso] { return QDateTime::currentDateTimeUtc().addMSecs(atraso); });
    EXPECT_TRUE(outro.UploadObject(balde, QStringLiteral("k"), "conteudo"));
    QBuffer corpo;
    corpo.open(QIODevice::WriteOnly);
    EXPECT_TRUE(FS3->GetObject(balde, QStringLiteral("k"), &corpo));
    EXPECT_EQ(corpo.data(), QByteArray("conteudo"));
}

TEST_F(S3, OneConnectionServesSuccessiveRequests) {
    const QString url = FInfo.StorageURL(QStringLiteral("almecorinda-release")) + QStringLiteral("/?versions=");
    int novas = 0;
    for (int i = 0; i < 5; ++i) {
        QStringList h = FS3->InitHeaders(QStringLiteral("almecorinda-release"));
        QString texto;
        auto http = FS3->SendGetText(url, &h, nullptr, texto);  // a new transport each time
        EXPECT_EQ(http->ResponseCode(), 200);
        if (i > 0) novas += http->NewConnections();
    }
    EXPECT_EQ(novas, 0);
}

TEST_F(S3, CertificatesAreVerified) {
    if (FInfo.Protocol() != QLatin1String("https")) GTEST_SKIP() << "the local service is used over http";
    TAmazonConnectionInfo semCA;
    ConfigurarLocal(semCA);
    semCA.setCAFile(QString());  // the system's store does not know the test CA
    TAmazonStorageService s3(&semCA);
    try {
        s3.GetBucketObjectVersions(QStringLiteral("almecorinda-release"), nullptr, nullptr);
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << e.what();
    }
}

} // namespace
