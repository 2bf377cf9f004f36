#pragma once
// Amazon S3: connection settings, regions and endpoints, listing results and the
// storage service with Signature Version 4.
#include "CloudAPI.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

namespace pugi {
class xml_node;
}

enum TAmazonRegion {
    amzrNotSpecified,
    amzrEUWest1,
    amzrEUCentral1,
    amzrUSEast1,
    amzrUSWest1,
    amzrUSWest2,
    amzrAPSoutheast1,
    amzrAPSoutheast2,
    amzrAPNortheast1,
    amzrSAEast1,
    amzrUSClassic,
    amzrEU,
};

enum TAmazonACLType {
    amzbaNotSpecified,
    amzbaPrivate,
    amzbaPublicRead,
    amzbaPublicReadWrite,
    amzbaAuthenticatedRead,
    amzbaBucketOwnerRead,
    amzbaBucketOwnerFullControl,
    amzbaAWSExecRead,
    amzbaLogDeliveryWrite,
};

// The provider's host names.
namespace AmazonHosts {
inline constexpr const char* ProviderSuffix = ".amazonaws.com";
inline constexpr const char* GlobalStorage = "s3.amazonaws.com";
inline constexpr const char* ExternalAlias = "s3-external-1.amazonaws.com";
inline constexpr const char* Table = "sdb.amazonaws.com";
inline constexpr const char* Queue = "queue.amazonaws.com";
QString DashRegional(const QString& pRegion);  // s3-<region>.amazonaws.com
QString DotRegional(const QString& pRegion);   // s3.<region>.amazonaws.com
} // namespace AmazonHosts

class TAmazonConnectionInfo : public TCloudConnectionInfo {
public:
    explicit TAmazonConnectionInfo(QObject* AOwner = nullptr);

    bool ConsistentRead() const { return FConsistentRead; }
    void setConsistentRead(bool AValue) { FConsistentRead = AValue; }
    QString MFASerialNumber() const { return FMFASerialNumber; }
    void setMFASerialNumber(const QString& AValue) { FMFASerialNumber = AValue; }
    QString MFAAuthCode() const { return FMFAAuthCode; }
    void setMFAAuthCode(const QString& AValue) { FMFAAuthCode = AValue; }
    // Reads the provider's default host while UseDefaultEndpoints is true.
    QString StorageEndpoint() const;
    // Stores the host; UseDefaultEndpoints becomes whether it is the global storage host.
    void setStorageEndpoint(const QString& AValue);
    QString TableEndpoint() const;
    void setTableEndpoint(const QString& AValue) { FTableEndpoint = AValue; }
    QString QueueEndpoint() const;
    void setQueueEndpoint(const QString& AValue) { FQueueEndpoint = AValue; }
    QString TableURL() const { return Protocol() + QStringLiteral("://") + TableEndpoint(); }
    QString QueueURL() const { return Protocol() + QStringLiteral("://") + QueueEndpoint(); }
    QString StorageURL(const QString& BucketName = QString()) const;
    QString VirtualHost(const QString& BucketName = QString()) const;

private:
    bool FConsistentRead = true;
    QString FMFASerialNumber;
    QString FMFAAuthCode;
    QString FStorageEndpoint;
    QString FTableEndpoint;
    QString FQueueEndpoint;
};

// One listed object or object version.
struct TAmazonObjectResult {
    QString Name;
    QString LastModified;
    QString ETag;
    qint64 Size = 0;
    QString OwnerID;
    QString OwnerDisplayName;
    QString VersionId;
    bool IsLatest = false;
    bool IsDeleted = false;
    QString StorageClass;
};

class TAmazonBucketResult {
public:
    explicit TAmazonBucketResult(const QString& AName) : FName(AName) {}

    QString Name() const { return FName; }
    bool IsTruncated() const { return FIsTruncated; }
    void setIsTruncated(bool AValue) { FIsTruncated = AValue; }
    std::vector<TAmazonObjectResult>& Objects() { return FObjects; }
    const std::vector<TAmazonObjectResult>& Objects() const { return FObjects; }
    QStringList& Prefixes() { return FPrefixes; }
    const QStringList& Prefixes() const { return FPrefixes; }
    QString Marker() const { return FMarker; }
    void setMarker(const QString& AValue) { FMarker = AValue; }
    QString VersionIdMarker() const { return FVersionIdMarker; }
    void setVersionIdMarker(const QString& AValue) { FVersionIdMarker = AValue; }
    QString RequestPrefix() const { return FRequestPrefix; }
    void setRequestPrefix(const QString& AValue) { FRequestPrefix = AValue; }
    QString RequestDelimiter() const { return FRequestDelimiter; }
    void setRequestDelimiter(const QString& AValue) { FRequestDelimiter = AValue; }
    int RequestMaxKeys() const { return FRequestMaxKeys; }
    void setRequestMaxKeys(int AValue) { FRequestMaxKeys = AValue; }

private:
    QString FName;
    bool FIsTruncated = false;
    std::vector<TAmazonObjectResult> FObjects;
    QStringList FPrefixes;
    QString FMarker;
    QString FVersionIdMarker;
    QString FRequestPrefix;
    QString FRequestDelimiter;
    int FRequestMaxKeys = 0;
};

struct TAmazonActionConditional {
    QString IfModifiedSince;
    QString IfUnmodifiedSince;
    QString IfMatch;
    QString IfNoneMatch;
};

// Download options; the empty record adds nothing to a request.
struct TAmazonGetObjectOptionals {
    QString ResponseContentType;
    QString ResponseContentLanguage;
    QString ResponseExpires;
    QString ResponseCacheControl;
    QString ResponseContentDisposition;
    QString ResponseContentEncoding;
    TAmazonActionConditional Condition;
    qint64 RangeStartByte = 0;
    qint64 RangeEndByte = 0;
};

class TAmazonService : public TCloudService {
public:
    explicit TAmazonService(TAmazonConnectionInfo* ConnectionInfo);
    ~TAmazonService() override;

    TAmazonConnectionInfo* GetConnectionInfo() const;
    QString URLEncodeValue(const QString& AValue) override;
    // The current UTC time as yyyymmddThhnnssZ (the "x-amz-date" value).
    QString ISODateTime_noSeparators();
    // ISO 8601 with milliseconds and "Z".
    virtual QString CurrentTime();

    // The clock requests are dated with: UTC now, corrected by the offset learnt
    // from the service when it reported a skewed request time.
    void setClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }
    qint64 ClockOffsetMs() const { return FClockOffsetMs; }
    QDateTime CorrectedNow() const;

protected:
    virtual std::unique_ptr<TCloudAuthentication> CreateAuthInstance(TAmazonConnectionInfo* ConnectionInfo) = 0;
    // Sends a request that the service refused as too skewed once more, with the
    // clock corrected from the response's Date header.
    bool RetryRequest(const TCloudHTTP& AHttp, const QByteArray& ABody, QStringList* Headers, int AAttempt) override;

    std::function<QDateTime()> FClock;
    qint64 FClockOffsetMs = 0;
};

class TAmazonStorageService : public TAmazonService {
public:
    explicit TAmazonStorageService(TAmazonConnectionInfo* ConnectionInfo);
    ~TAmazonStorageService() override;

    // "host", "x-amz-content-sha256" (empty body) and "x-amz-date".
    QStringList InitHeaders(const QString& BucketName);

    static QString GetRegionString(TAmazonRegion Region);
    static TAmazonRegion GetRegionFromString(const QString& Region);
    static QString GetEndpointFromRegion(TAmazonRegion Region);
    static QString GetVirtualHostFromRegion(const QString& bucketname, TAmazonRegion location);
    static QString GetRegionFromEndpoint(const QString& Endpoint);
    static QString GetACLTypeString(TAmazonACLType ACL);

    // Listings. The results belong to the caller; null when the answer is not a listing.
    std::unique_ptr<TAmazonBucketResult> GetBucketObjectVersions(const QString& BucketName,
                                                                 const QStringList* OptionalParams,
                                                                 TCloudResponseInfo* ResponseInfo);
    QString GetBucketObjectVersionsXML(const QString& BucketName, const QStringList* OptionalParams,
                                       TCloudResponseInfo* ResponseInfo);
    std::unique_ptr<TAmazonBucketResult> GetBucket(const QString& BucketName, const QStringList* OptionalParams,
                                                   TCloudResponseInfo* ResponseInfo,
                                                   TAmazonRegion BucketRegion = amzrNotSpecified);
    QString GetBucketXML(const QString& BucketName, const QStringList* OptionalParams,
                         TCloudResponseInfo* ResponseInfo, TAmazonRegion BucketRegion = amzrNotSpecified);
    QString GetBucketXMLInternal(const QString& BucketName, const QStringList* OptionalParams, bool VersionInfo,
                                 TCloudResponseInfo* ResponseInfo, TAmazonRegion BucketRegion);
    std::unique_ptr<TAmazonBucketResult> GetBucketInternal(const QString& XML, TCloudResponseInfo* ResponseInfo);
    bool PopulateResultItem(const pugi::xml_node& ObjectNode, TAmazonObjectResult& ResultItem);

    // Single objects. True on success (200 for a download, 200 or 100 for an
    // upload, 204 for a delete); other statuses give false without an error.
    bool GetObject(const QString& BucketName, const QString& ObjectName, QIODevice* ObjectStream,
                   TCloudResponseInfo* ResponseInfo = nullptr);
    bool GetObject(const QString& BucketName, const QString& ObjectName, const TAmazonGetObjectOptionals& OptionalParams,
                   QIODevice* ObjectStream, TCloudResponseInfo* ResponseInfo = nullptr);
    bool GetObjectVersion(const QString& BucketName, const QString& ObjectName, const QString& VersionId,
                          QIODevice* ObjectStream, TCloudResponseInfo* ResponseInfo = nullptr);
    bool GetObjectVersion(const QString& BucketName, const QString& ObjectName, const QString& VersionId,
                          const TAmazonGetObjectOptionals& OptionalParams, QIODevice* ObjectStream,
                          TCloudResponseInfo* ResponseInfo = nullptr);
    bool GetObjectInternal(const QString& BucketName, const QString& ObjectName, const QString& VersionId,
                           const TAmazonGetObjectOptionals& OptionalParams, TCloudResponseInfo* ResponseInfo,
                           QIODevice* ObjectStream);
    bool UploadObject(const QString& BucketName, const QString& ObjectName, const QByteArray& Content,
                      bool ReducedRedundancy = false, const QStringList* Metadata = nullptr,
                      const QStringList* Headers = nullptr, TAmazonACLType ACL = amzbaPrivate,
                      TCloudResponseInfo* ResponseInfo = nullptr);
    void AddAndValidateHeaders(QStringList& defaultHeaders, const QStringList& customHeaders);
    bool DeleteObject(const QString& BucketName, const QString& ObjectName, TCloudResponseInfo* ResponseInfo = nullptr);
    bool DeleteObjectVersion(const QString& BucketName, const QString& ObjectName, const QString& VersionId,
                             TCloudResponseInfo* ResponseInfo = nullptr);
    bool DeleteObjectInternal(const QString& BucketName, const QString& ObjectName, const QString& VersionId,
                              TCloudResponseInfo* ResponseInfo);

    // Signing (Signature Version 4).
    QStringList GetRequiredHeaderNames() override;
    QString GetCanonicalizedHeaderPrefix() override { return QStringLiteral("x-amz-"); }
    void SortHeaders(QStringList& Headers) override;
    QString MakeCanonicalHeaders(const QStringList* Headers) override;
    QString MakeStringToSign(const QString& HTTPVerb, QStringList* Headers, const QString& URL) override;
    void SignRequest(TCloudHTTP& AHttp, QStringList* Headers, const QString& StringToSign) override;
    QString MakeQueryString(const QString& Prefix, const QStringList* QueryParameters, bool DoingURL,
                            bool Sort) override;
    QString EncodeNameValue(const QString& AValue, bool ForURL) override;
    // RFC 1123 date with "GMT".
    QString CurrentTime() override;

    // Signs one more header (lower-case name) in the next request, beside the
    // required ones, content-type, content-md5 and the x-amz- headers.
    void SignHeader(const QString& AName);

    // The canonical request built by the last MakeStringToSign.
    QString LastCanonicalRequest() const { return FLastCanonicalRequest; }
    // The Authorization value the last SignRequest produced (for diagnostics).
    QString LastAuthorization() const { return FLastAuthorization; }

    // Signature Version 4 canonical forms.
    // A path percent-encoded once (RFC 3986 unreserved characters and "/" kept);
    // escapes already present are decoded first, so the form is stable.
    static QString CanonicalURI(const QString& APath);
    // Query parameters, encoded the same way, sorted by encoded name, then value.
    static QString CanonicalQuery(const QString& AQuery);
    // The URL with path and query in canonical encoding (parameter order kept).
    static QString CanonicalURL(const QString& AURL);
    // An object key as it goes into a URL path.
    static QString EncodeObjectName(const QString& AObjectName);

protected:
    std::unique_ptr<TCloudAuthentication> CreateAuthInstance(TAmazonConnectionInfo* ConnectionInfo) override;
    QString PrepareURL(const QString& URL) override { return CanonicalURL(URL); }

private:
    static QString RegionOfEndpoint(const QString& Endpoint);
    void ReadErrorDocument(const QString& XML, TCloudResponseInfo* ResponseInfo);
    QStringList FRequiredHeaderNames;
    QString FLastCanonicalRequest;
    QString FLastAuthorization;
};
