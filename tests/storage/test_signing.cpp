// Request signing and the request-level helpers, without a server.
#include "AmazonAPI.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString kEmpty = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

struct Assinado {
    QString canonical, stringToSign, authorization, signature;
};

// Signs one request the way the pipeline does, without sending it.
Assinado Assinar(TAmazonStorageService& s3, const QString& verb, const QString& url, QStringList headers,
                 const QStringList& signExtra = {}) {
    for (const QString& h : signExtra) s3.SignHeader(h);
    const QString prepared = TAmazonStorageService::CanonicalURL(url);
    Assinado a;
    a.stringToSign = s3.MakeStringToSign(verb, &headers, prepared);
    a.canonical = s3.LastCanonicalRequest();
    TCloudHTTP http;
    s3.SignRequest(http, &headers, a.stringToSign);
    a.authorization = s3.LastAuthorization();
    a.signature = a.authorization.section(QStringLiteral("Signature="), 1);
    return a;
}

class Signing : public ::testing::Test {
protected:
    void Conta(const QString& key, const QString& secret) {
        FInfo.setAccountName(key);
        FInfo.setAccountKey(secret);
        FS3 = std::make_unique<TAmazonStorageService>(&FInfo);
    }
    TAmazonConnectionInfo FInfo;
    std::unique_ptr<TAmazonStorageService> FS3;
};

// The four S3 examples of the provider's Signature Version 4 documentation.
TEST_F(Signing, PublishedS3Examples) {
    Conta(QStringLiteral("AKIAIOSFODNN7EXAMPLE"), QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"));
    const QString host = QStringLiteral("host=examplebucket.s3.amazonaws.com");
    const QString date = QStringLiteral("x-amz-date=20130524T000000Z");
    const QString empty = QStringLiteral("x-amz-content-sha256=") + kEmpty;

    const Assinado get = Assinar(*FS3, QStringLiteral("GET"), QStringLiteral("https://examplebucket.s3.amazonaws.com/test.txt"),
                                 {host, QStringLiteral("Range=bytes=0-9"), empty, date}, {QStringLiteral("range")});
    EXPECT_EQ(get.canonical.toStdString(),
              "GET\n/test.txt\n\nhost:examplebucket.s3.amazonaws.com\nrange:bytes=0-9\n"
              "x-amz-content-sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
              "x-amz-date:20130524T000000Z\n\nhost;range;x-amz-content-sha256;x-amz-date\n"
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(get.stringToSign.toStdString(),
              "AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n"
              "7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972");
    EXPECT_EQ(get.authorization.toStdString(),
              "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request,"
              "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date,"
              "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");

    const Assinado put = Assinar(
        *FS3, QStringLiteral("PUT"),
        QStringLiteral("https://examplebucket.s3.amazonaws.com/") + TAmazonStorageService::EncodeObjectName(QStringLiteral("test$file.text")),
        {host, QStringLiteral("Date=Fri, 24 May 2013 00:00:00 GMT"), date,
         QStringLiteral("x-amz-storage-class=REDUCED_REDUNDANCY"),
         QStringLiteral("x-amz-content-sha256=") + CloudHash::Sha256Hex("Welcome to Amazon S3.")},
        {QStringLiteral("date")});
    EXPECT_TRUE(put.canonical.startsWith(QStringLiteral("PUT\n/test%24file.text\n\n")));
    EXPECT_EQ(put.signature.toStdString(), "98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd");

    const Assinado lifecycle = Assinar(*FS3, QStringLiteral("GET"),
                                       QStringLiteral("https://examplebucket.s3.amazonaws.com/?lifecycle"), {host, empty, date});
    EXPECT_TRUE(lifecycle.canonical.startsWith(QStringLiteral("GET\n/\nlifecycle=\n")));
    EXPECT_EQ(lifecycle.signature.toStdString(), "fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543");

    const Assinado list = Assinar(*FS3, QStringLiteral("GET"),
                                  QStringLiteral("https://examplebucket.s3.amazonaws.com/?max-keys=2&prefix=J"), {host, empty, date});
    EXPECT_TRUE(list.canonical.startsWith(QStringLiteral("GET\n/\nmax-keys=2&prefix=J\n")));
    EXPECT_EQ(list.signature.toStdString(), "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7");
}

// Byte-for-byte agreement with botocore's S3 signer over keys, queries and headers
// that need encoding or trimming.
TEST_F(Signing, AgreesWithBotocore) {
    const QString ak = QStringLiteral("AKIDEXAMPLE"), sk = QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY");
    Conta(ak, sk);
    struct Caso {
        const char* method;
        const char* host;
        const char* key;
        QList<QPair<QString, QString>> query;
        QList<QPair<QString, QString>> headers;
        const char* body;
    };
    const QString release = QStringLiteral("almecorinda-release.s3-sa-east-1.amazonaws.com");
    const QList<Caso> casos = {
        {"GET", "almecorinda-release.s3-sa-east-1.amazonaws.com", "", {{"versions", ""}}, {}, ""},
        {"GET", "b.s3.amazonaws.com", "", {{"b", "2"}, {"A", "1"}, {"c", "3"}, {"a", "0"}}, {}, ""},
        {"GET", "b.s3.eu-north-1.amazonaws.com", "", {{"prefix", "a b/ç+"}, {"max-keys", "10"}, {"delimiter", "/"}}, {}, ""},
        {"GET", "b.s3-us-west-2.amazonaws.com", "pasta com espaço/arquivo (1).txt", {{"versionId", "x+y=z~"}}, {}, ""},
        {"PUT", "almecorinda-release.s3-sa-east-1.amazonaws.com", "a+b=c&d!~@$'*.txt", {},
         {{"x-amz-acl", "public-read"}, {"x-amz-meta-Content-type", "text/xml"}}, "abc"},
        {"PUT", "almecorinda-release.s3-sa-east-1.amazonaws.com", "ação/çñ€ 日本.txt", {},
         {{"Content-Type", "  text/plain;   charset=utf-8 "}, {"X-Amz-Meta-Tipo", "  valor   com \t espaços  "},
          {"x-amz-meta-nome", "ação"}},
         "Welcome to Amazon S3."},
        {"DELETE", "almecorinda-release.s3-sa-east-1.amazonaws.com", "a//b/./../c%20d", {}, {}, ""},
        {"GET", "almecorinda-release.s3-sa-east-1.amazonaws.com", "/instalacao.zip", {}, {}, ""},
    };

    QJsonArray entrada;
    QList<Assinado> nossos;
    for (const Caso& c : casos) {
        const QString host = QString::fromUtf8(c.host);
        const QString body = QString::fromUtf8(c.body);
        QJsonArray q, h;
        QStringList params;
        for (const auto& p : c.query) {
            q.append(QJsonArray{p.first, p.second});
            params << p.first + u'=' + p.second;
        }
        QStringList headers = {QStringLiteral("host=") + host};
        for (const auto& p : c.headers) {
            h.append(QJsonArray{p.first, p.second});
            headers << p.first + u'=' + p.second;
        }
        headers << QStringLiteral("x-amz-content-sha256=") + CloudHash::Sha256Hex(body.toUtf8())
                << QStringLiteral("x-amz-date=20240131T235959Z");
        entrada.append(QJsonObject{{"method", QString::fromLatin1(c.method)},
                                   {"host", host},
                                   {"key", QString::fromUtf8(c.key)},
                                   {"query", q},
                                   {"headers", h},
                                   {"body", body},
                                   {"region", TAmazonStorageService::GetRegionFromEndpoint(host)},
                                   {"date", QStringLiteral("20240131T235959Z")},
                                   {"access_key", ak},
                                   {"secret_key", sk}});
        QString url = QStringLiteral("https://") + host + u'/' + TAmazonStorageService::EncodeObjectName(QString::fromUtf8(c.key));
        if (!params.isEmpty()) url = FS3->MakeQueryString(url, &params, true, false);
        nossos << Assinar(*FS3, QString::fromLatin1(c.method), url, headers);
    }

    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QEL_SOURCE_DIR "/tests/storage/sigv4_reference.py")});
    ASSERT_TRUE(py.waitForStarted());
    py.write(QJsonDocument(entrada).toJson());
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonArray saida = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    ASSERT_EQ(saida.size(), casos.size());
    for (qsizetype i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].key);
        const QJsonObject ref = saida[i].toObject();
        EXPECT_EQ(nossos[i].canonical.toStdString(), ref["canonical_request"].toString().toStdString());
        EXPECT_EQ(nossos[i].stringToSign.toStdString(), ref["string_to_sign"].toString().toStdString());
        EXPECT_EQ(nossos[i].signature.toStdString(), ref["signature"].toString().toStdString());
    }
    // Region of the scope comes from the host.
    EXPECT_TRUE(nossos[0].stringToSign.contains(QStringLiteral("/sa-east-1/s3/aws4_request")));
    EXPECT_TRUE(nossos[2].stringToSign.contains(QStringLiteral("/eu-north-1/s3/aws4_request")));
}

TEST_F(Signing, ReleaseListingAndUploadRequests) {
    Conta(QStringLiteral("AKIDEXAMPLE"), QStringLiteral("segredo"));
    FInfo.setStorageEndpoint(QStringLiteral("s3-sa-east-1.amazonaws.com"));
    FS3->setClock([] { return QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999), Qt::UTC); });
    QStringList headers = FS3->InitHeaders(QStringLiteral("almecorinda-release"));
    EXPECT_EQ(headers, QStringList({QStringLiteral("host=almecorinda-release.s3-sa-east-1.amazonaws.com"),
                                    QStringLiteral("x-amz-content-sha256=") + kEmpty,
                                    QStringLiteral("x-amz-date=20240131T235959Z")}));
    const QStringList versions = {QStringLiteral("versions= ")};
    const QString url = FS3->MakeQueryString(QStringLiteral("https://almecorinda-release.s3-sa-east-1.amazonaws.com/"),
                                             &versions, true, false);
    EXPECT_EQ(url, QStringLiteral("https://almecorinda-release.s3-sa-east-1.amazonaws.com/?versions="));
    const Assinado a = Assinar(*FS3, QStringLiteral("GET"), url, headers);
    EXPECT_EQ(a.canonical, QStringLiteral("GET\n/\nversions=\nhost:almecorinda-release.s3-sa-east-1.amazonaws.com\n"
                                          "x-amz-content-sha256:%1\nx-amz-date:20240131T235959Z\n\n"
                                          "host;x-amz-content-sha256;x-amz-date\n%1")
                               .arg(kEmpty));
    EXPECT_TRUE(a.stringToSign.contains(QStringLiteral("\n20240131/sa-east-1/s3/aws4_request\n")));

    // Upload headers: ACL and metadata signed, Content-Length not.
    QStringList up = FS3->InitHeaders(QStringLiteral("almecorinda-release"));
    up << QStringLiteral("x-amz-acl=public-read") << QStringLiteral("x-amz-meta-Content-type=text/xml")
       << QStringLiteral("Content-Length=3");
    const Assinado u = Assinar(*FS3, QStringLiteral("PUT"),
                               QStringLiteral("https://almecorinda-release.s3-sa-east-1.amazonaws.com/a/b.xml"), up);
    EXPECT_TRUE(u.authorization.contains(
        QStringLiteral("SignedHeaders=host;x-amz-acl;x-amz-content-sha256;x-amz-date;x-amz-meta-content-type,")));

    // A missing signed header stops the request.
    QStringList semData = {QStringLiteral("host=h.s3.amazonaws.com"), QStringLiteral("x-amz-content-sha256=") + kEmpty};
    try {
        FS3->MakeStringToSign(QStringLiteral("GET"), &semData, QStringLiteral("https://h.s3.amazonaws.com/"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Missing Required Header: x-amz-date"));
    }
}

TEST_F(Signing, QueryStringsAndEncoding) {
    Conta(QStringLiteral("a"), QStringLiteral("b"));
    struct Caso {
        QStringList params;
        const char* url;
    };
    for (const Caso& c : {Caso{{QStringLiteral("versions= ")}, "u?versions="},
                          Caso{{QStringLiteral("prefix=a b"), QStringLiteral("PREFIX=c")}, "u?prefix=a%20b%2cc"},
                          Caso{{QStringLiteral("a=1"), QString(), QStringLiteral("=x"), QStringLiteral("b=")}, "u?a=1&b="},
                          Caso{{QStringLiteral("versionId=x/y+z")}, "u?versionId=x%2Fy%2Bz"}})
        EXPECT_EQ(FS3->MakeQueryString(QStringLiteral("u"), &c.params, true, false).toStdString(), c.url);
    EXPECT_EQ(FS3->MakeQueryString(QStringLiteral("u"), nullptr, true, false), QStringLiteral("u"));

    EXPECT_EQ(FS3->URLEncodeValue(QStringLiteral("a b/c")), QStringLiteral("a%20b%2Fc"));
    EXPECT_EQ(FS3->URLEncodeValue(QStringLiteral("ação")), QStringLiteral("a%C3%A7%C3%A3o"));
    EXPECT_EQ(FS3->URLEncodeValue(QStringLiteral("~-._")), QStringLiteral("~-._"));
    EXPECT_EQ(FS3->URLEncodeValue(QStringLiteral("=:/+()!\"$@&,'?;*<>#%{}|\\^[]`")),
              QStringLiteral("%3D%3A%2F%2B%28%29%21%22%24%40%26%2C%27%3F%3B%2A%3C%3E%23%25%7B%7D%7C%5C%5E%5B%5D%60"));

    EXPECT_EQ(TAmazonStorageService::CanonicalQuery(QStringLiteral("b=2&A=1")), QStringLiteral("A=1&b=2"));
    EXPECT_EQ(TAmazonStorageService::CanonicalURL(QStringLiteral("https://h/a b+c/%41?x=1 2&y")),
              QStringLiteral("https://h/a%20b%2Bc/A?x=1%202&y="));
    EXPECT_EQ(TAmazonStorageService::EncodeObjectName(QStringLiteral("100%/a b")), QStringLiteral("100%25/a%20b"));
}

TEST(Regions, TablesAndEndpoints) {
    EXPECT_EQ(TAmazonStorageService::GetRegionFromString(QStringLiteral("EU")), amzrEUWest1);
    EXPECT_EQ(TAmazonStorageService::GetRegionFromString(QStringLiteral("sa-east-1")), amzrSAEast1);
    EXPECT_EQ(TAmazonStorageService::GetRegionFromString(QStringLiteral("SA-EAST-1")), amzrUSEast1);
    EXPECT_EQ(TAmazonStorageService::GetRegionString(amzrEU), QStringLiteral("eu-west-1"));
    EXPECT_EQ(TAmazonStorageService::GetEndpointFromRegion(amzrSAEast1), QStringLiteral("s3-sa-east-1.amazonaws.com"));
    EXPECT_EQ(TAmazonStorageService::GetVirtualHostFromRegion(QStringLiteral("b"), amzrUSClassic),
              QStringLiteral("b.s3.amazonaws.com"));
    EXPECT_EQ(TAmazonStorageService::GetVirtualHostFromRegion(QStringLiteral("b"), amzrAPNortheast1),
              QStringLiteral("b.s3-ap-northeast-1.amazonaws.com"));

    const std::pair<const char*, const char*> hosts[] = {
        {"almecorinda-release.s3-sa-east-1.amazonaws.com", "sa-east-1"},
        {"b.s3.amazonaws.com", "us-east-1"},
        {"b.s3-external-1.amazonaws.com", "us-east-1"},
        {"b.s3.eu-central-1.amazonaws.com", "eu-central-1"},
        {"b.s3.eu-north-1.amazonaws.com", "eu-north-1"},
        {"s3-ca-central-1.amazonaws.com", "ca-central-1"},
        {"s3.me-south-1.amazonaws.com", "me-south-1"},
        {"b.s3-af-south-1.amazonaws.com", "af-south-1"},
        {"storage.example.com", "us-east-1"},
    };
    for (const auto& [host, region] : hosts)
        EXPECT_EQ(TAmazonStorageService::GetRegionFromEndpoint(QString::fromLatin1(host)).toStdString(), region) << host;

    TAmazonConnectionInfo info;
    EXPECT_EQ(info.Protocol(), QStringLiteral("http"));
    EXPECT_TRUE(info.UseDefaultEndpoints());
    EXPECT_EQ(info.StorageURL(), QStringLiteral("http://s3.amazonaws.com"));
    info.setStorageEndpoint(QStringLiteral("s3-sa-east-1.amazonaws.com"));
    EXPECT_FALSE(info.UseDefaultEndpoints());
    EXPECT_EQ(info.StorageURL(QStringLiteral("b")), QStringLiteral("http://b.s3-sa-east-1.amazonaws.com"));
    info.setStorageEndpoint(QStringLiteral("s3.amazonaws.com"));
    EXPECT_TRUE(info.UseDefaultEndpoints());
    EXPECT_EQ(info.TableURL(), QStringLiteral("http://sdb.amazonaws.com"));
}

TEST(ResponseRecord, AssignCopiesAndRejectsMissingSource) {
    TCloudResponseInfo a, b;
    a.setStatusCode(404);
    a.setStatusMessage(QStringLiteral("Not Found"));
    a.setHeaders({QStringLiteral("ETag=\"x\"")});
    b.Assign(&a);
    EXPECT_EQ(b.StatusCode(), 404);
    EXPECT_EQ(b.StatusMessage(), QStringLiteral("Not Found"));
    EXPECT_EQ(b.Headers(), a.Headers());
    try {
        b.Assign(nullptr);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid source class. TCloudResponseInfo object expected."));
    }
}

// The listing document parser.
class Listing : public ::testing::Test {
protected:
    TAmazonConnectionInfo FInfo;
    TAmazonStorageService FS3{&FInfo};
};

TEST_F(Listing, ParsesVersionsAndPagingHint) {
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<ListVersionsResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Name>rel</Name><Prefix>p</Prefix>"
        "<KeyMarker>k0</KeyMarker><VersionIdMarker>v0</VersionIdMarker><MaxKeys>2</MaxKeys><IsTruncated>TRUE</IsTruncated>"
        "<Version><Key>a/1.exe</Key><VersionId>v1</VersionId><IsLatest>true</IsLatest>"
        "<LastModified>2024-01-31T23:59:59.000Z</LastModified><ETag>\"abc\"</ETag><Size>5000000000</Size>"
        "<Owner><ID>o</ID><DisplayName>Dono</DisplayName></Owner><StorageClass>STANDARD</StorageClass></Version>"
        "<DeleteMarker><Key>gone</Key><VersionId>d</VersionId></DeleteMarker>"
        "<Version><VersionId>semchave</VersionId></Version>"
        "<Version><Key>a/1.exe</Key><VersionId>v2</VersionId><IsLatest>false</IsLatest><Size>1</Size></Version>"
        "<CommonPrefixes><Prefix>a/</Prefix></CommonPrefixes></ListVersionsResult>");
    TCloudResponseInfo info;
    const auto r = FS3.GetBucketInternal(xml, &info);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Name(), QStringLiteral("rel"));
    EXPECT_EQ(r->RequestPrefix(), QStringLiteral("p"));
    EXPECT_EQ(r->Marker(), QStringLiteral("k0"));
    EXPECT_EQ(r->VersionIdMarker(), QStringLiteral("v0"));
    EXPECT_EQ(r->RequestMaxKeys(), 2);
    EXPECT_TRUE(r->IsTruncated());
    ASSERT_EQ(r->Objects().size(), 2u);
    const TAmazonObjectResult& o = r->Objects()[0];
    EXPECT_EQ(o.Name, QStringLiteral("a/1.exe"));
    EXPECT_EQ(o.ETag, QStringLiteral("\"abc\""));
    EXPECT_EQ(o.LastModified, QStringLiteral("2024-01-31T23:59:59.000Z"));
    EXPECT_EQ(o.Size, 5000000000LL);
    EXPECT_EQ(o.OwnerDisplayName, QStringLiteral("Dono"));
    EXPECT_TRUE(o.IsLatest);
    EXPECT_FALSE(r->Objects()[1].IsLatest);
    EXPECT_EQ(r->Prefixes(), QStringList{QStringLiteral("a/")});
    EXPECT_EQ(NameValue::Values(info.Headers(), QStringLiteral("key-marker")), QStringLiteral("a/1.exe"));
    EXPECT_EQ(NameValue::Values(info.Headers(), QStringLiteral("version-id-marker")), QStringLiteral("v2"));
}

// Keys are bytes: a leading U+FEFF is part of the key, while a byte-order mark before the
// document is not.
TEST_F(Listing, KeysKeepALeadingByteOrderMark) {
    const QString xml = TCloudHTTP::BodyText(
        "\xEF\xBB\xBF<ListVersionsResult><Name>\xEF\xBB\xBFrel</Name><Version><Key>\xEF\xBB\xBF\xEF\xBB\xBF" "a.txt</Key>"
        "</Version><Version><Key>a.txt</Key></Version></ListVersionsResult>");
    const auto r = FS3.GetBucketInternal(xml, nullptr);
    ASSERT_TRUE(r);
    const QString marca(QChar(0xFEFF));
    EXPECT_EQ(r->Name(), marca + QStringLiteral("rel"));
    ASSERT_EQ(r->Objects().size(), 2u);
    EXPECT_EQ(r->Objects()[0].Name, marca + marca + QStringLiteral("a.txt"));
    EXPECT_EQ(r->Objects()[1].Name, QStringLiteral("a.txt"));
}

TEST_F(Listing, DocumentsThatAreNotListings) {
    struct Caso {
        const char* xml;
        bool result;
        bool truncated;
    };
    const Caso casos[] = {
        {"", false, false},
        {"<Error><Code>AccessDenied</Code></Error>", false, false},
        {"<ListBucketResult><Name>", false, false},
        {"<ListBucketResult><Prefix/></ListBucketResult>", false, false},
        {"<ListBucketResult><Name>vazio</Name><IsTruncated>false</IsTruncated></ListBucketResult>", true, false},
        {"<ListBucketResult><Name>b</Name><IsTruncated>1</IsTruncated><Contents><Key>x</Key></Contents></ListBucketResult>",
         true, true},
        {"<ListBucketResult><Name>b</Name><IsTruncated>False</IsTruncated></ListBucketResult>", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.xml);
        TCloudResponseInfo info;
        const auto r = FS3.GetBucketInternal(QString::fromUtf8(c.xml), &info);
        ASSERT_EQ(static_cast<bool>(r), c.result);
        if (r) {
            EXPECT_EQ(r->IsTruncated(), c.truncated);
        }
        EXPECT_TRUE(info.Headers().isEmpty());  // one item: no paging hint
    }
    EXPECT_THROW(FS3.GetBucketInternal(QStringLiteral("<ListBucketResult><Name>b</Name><Contents><Key>x</Key>"
                                                      "<Size>12a</Size></Contents></ListBucketResult>"),
                                       nullptr),
                 EConvertError);
}

} // namespace
