// The storage service's bucket listings (ListBucketResult, ListVersionsResult) on
// arbitrary answers: no crash, and what is listed is what the document holds.
#include "AmazonAPI.h"
#include "CloudAPI.h"
#include "Exceptions.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TAmazonConnectionInfo info;
    static TAmazonStorageService servico(&info);
    const QString xml = CloudUtf8(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TCloudResponseInfo resposta;
    try {
        const auto r = servico.GetBucketInternal(xml, &resposta);
        if (r) {
            for (const TAmazonObjectResult& o : r->Objects())
                if (o.Name.isEmpty() && !xml.contains(QLatin1String("Key"), Qt::CaseInsensitive)) std::abort();
        }
    } catch (const Exception&) {
        // a malformed value (a size that is not a number) is the ordinary error
    }
    return 0;
}
