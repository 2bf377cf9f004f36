// Rates of the per-request work that does not depend on the network.
#include "AmazonAPI.h"

#include <benchmark/benchmark.h>

namespace {

QString Listagem(int versoes) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ListVersionsResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
        "<Name>almecorinda-release</Name><Prefix></Prefix><KeyMarker></KeyMarker><VersionIdMarker></VersionIdMarker>"
        "<MaxKeys>1000</MaxKeys><IsTruncated>true</IsTruncated>");
    for (int i = 0; i < versoes; ++i)
        xml += QStringLiteral(
                   "<Version><Key>20.24.%1/exe/Programa%2.exe</Key><VersionId>3HL4kqtJlcpXroDTDmJ+rmSpXd3dIbrHY%3</VersionId>"
                   "<IsLatest>true</IsLatest><LastModified>2024-10-01T21:17:39.000Z</LastModified>"
                   "<ETag>\"fba9dede5f27731c9771645a39863328\"</ETag><Size>%4</Size>"
                   "<Owner><ID>75aa57f09aa0c8caeab4f8c24e99d10f8e7faeebf76c078efc7c6caea54ba06a</ID>"
                   "<DisplayName>dorventa</DisplayName></Owner><StorageClass>STANDARD</StorageClass></Version>")
                   .arg(i / 40)
                   .arg(i)
                   .arg(i)
                   .arg(1000000 + i);
    return xml + QStringLiteral("</ListVersionsResult>");
}

void BM_ParseVersionsListing(benchmark::State& state) {
    TAmazonConnectionInfo info;
    TAmazonStorageService s3(&info);
    const QString xml = Listagem(1000);
    for (auto _ : state) {
        auto r = s3.GetBucketInternal(xml, nullptr);
        benchmark::DoNotOptimize(r);
        if (!r || r->Objects().size() != 1000) state.SkipWithError("listing not parsed");
    }
}
BENCHMARK(BM_ParseVersionsListing)->Unit(benchmark::kMillisecond);

// One signature: canonical request, string to sign and Authorization of an object download.
void BM_SignRequest(benchmark::State& state) {
    TAmazonConnectionInfo info;
    info.setAccountName(QStringLiteral("AKIAIOSFODNN7EXAMPLE"));
    info.setAccountKey(QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"));
    info.setStorageEndpoint(QStringLiteral("s3-sa-east-1.amazonaws.com"));
    TAmazonStorageService s3(&info);
    const QString url = TAmazonStorageService::CanonicalURL(
        QStringLiteral("https://almecorinda-release.s3-sa-east-1.amazonaws.com/20.24.10/exe/DorventaERP.exe"));
    const QStringList base = s3.InitHeaders(QStringLiteral("almecorinda-release"));
    TCloudHTTP http;
    for (auto _ : state) {
        QStringList headers = base;
        const QString sts = s3.MakeStringToSign(QStringLiteral("GET"), &headers, url);
        s3.SignRequest(http, &headers, sts);
        benchmark::DoNotOptimize(s3.LastAuthorization());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignRequest);

} // namespace
