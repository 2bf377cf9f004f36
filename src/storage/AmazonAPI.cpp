#include "AmazonAPI.h"

#include <QBuffer>
#include <QLocale>
#include <QTimeZone>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const QString kEmptyBodySha256 = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
const QString kSuffix = QString::fromLatin1(AmazonHosts::ProviderSuffix);

// RFC 3986 unreserved characters.
bool Unreserved(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
           b == '_' || b == '~';
}

QString EncodeUnreserved(const QByteArray& bytes, bool keepSlash) {
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (Unreserved(b) || (keepSlash && b == '/')) {
            out += QLatin1Char(ch);
        } else {
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
    return out;
}

QByteArray Decode(const QString& text) { return QByteArray::fromPercentEncoding(text.toUtf8()); }

// Query parameters as (encoded name, encoded value, had "=") in their order.
struct Param {
    QString Name, Value;
};
std::vector<Param> CanonicalParams(const QString& query) {
    std::vector<Param> out;
    for (const QString& part : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        const QString name = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        out.push_back({EncodeUnreserved(Decode(name), false), EncodeUnreserved(Decode(value), false)});
    }
    return out;
}

// XML helpers: element names without a namespace prefix, compared ignoring (ASCII) case.
const char* Local(const pugi::xml_node& n) {
    const char* nome = n.name();
    for (const char* p = nome; *p; ++p)
        if (*p == ':') return p + 1;
    return nome;
}

inline char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// `name` is given in lower case.
bool Igual(const char* local, const char* name) {
    for (; *local && *name; ++local, ++name)
        if (Minuscula(*local) != *name) return false;
    return *local == *name;
}

bool Named(const pugi::xml_node& n, const char* name) { return n.type() == pugi::node_element && Igual(Local(n), name); }

pugi::xml_node Child(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (Named(c, name)) return c;
    return {};
}

// A node whose only child is text.
bool IsTextElement(const pugi::xml_node& n) {
    const pugi::xml_node c = n.first_child();
    return c && !c.next_sibling() && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata);
}

QString Text(const pugi::xml_node& n) { return CloudUtf8(n.text().get()); }

QString ChildText(const pugi::xml_node& parent, const char* name) { return Text(Child(parent, name)); }

bool ParseXML(pugi::xml_document& doc, const QString& xml) {
    const QByteArray utf8 = xml.toUtf8();
    return static_cast<bool>(doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                                             pugi::parse_default, pugi::encoding_utf8));
}

} // namespace

QString AmazonHosts::DashRegional(const QString& pRegion) { return QStringLiteral("s3-") + pRegion + kSuffix; }
QString AmazonHosts::DotRegional(const QString& pRegion) { return QStringLiteral("s3.") + pRegion + kSuffix; }

// ---------------------------------------------------------------------------
// Connection info

TAmazonConnectionInfo::TAmazonConnectionInfo(QObject* AOwner)
    : TCloudConnectionInfo(AOwner),
      FStorageEndpoint(QString::fromLatin1(AmazonHosts::GlobalStorage)),
      FTableEndpoint(QString::fromLatin1(AmazonHosts::Table)),
      FQueueEndpoint(QString::fromLatin1(AmazonHosts::Queue)) {}

QString TAmazonConnectionInfo::StorageEndpoint() const {
    return UseDefaultEndpoints() ? QString::fromLatin1(AmazonHosts::GlobalStorage) : FStorageEndpoint;
}

void TAmazonConnectionInfo::setStorageEndpoint(const QString& AValue) {
    FStorageEndpoint = AValue;
    setUseDefaultEndpoints(AValue == QLatin1String(AmazonHosts::GlobalStorage));
}

QString TAmazonConnectionInfo::TableEndpoint() const {
    return UseDefaultEndpoints() ? QString::fromLatin1(AmazonHosts::Table) : FTableEndpoint;
}

QString TAmazonConnectionInfo::QueueEndpoint() const {
    return UseDefaultEndpoints() ? QString::fromLatin1(AmazonHosts::Queue) : FQueueEndpoint;
}

QString TAmazonConnectionInfo::StorageURL(const QString& BucketName) const {
    return Protocol() + QStringLiteral("://") + VirtualHost(BucketName);
}

QString TAmazonConnectionInfo::VirtualHost(const QString& BucketName) const {
    return BucketName.isEmpty() ? StorageEndpoint() : BucketName + u'.' + StorageEndpoint();
}

// ---------------------------------------------------------------------------
// Amazon service

TAmazonService::TAmazonService(TAmazonConnectionInfo* ConnectionInfo) : TCloudService(ConnectionInfo, nullptr) {
    FQueryStartChar = QChar();
    FUseCanonicalizedHeaders = false;
    FUseCanonicalizedResource = true;
    FUseResourcePath = true;
}

TAmazonService::~TAmazonService() = default;

TAmazonConnectionInfo* TAmazonService::GetConnectionInfo() const {
    return static_cast<TAmazonConnectionInfo*>(FConnectionInfo);
}

QString TAmazonService::URLEncodeValue(const QString& AValue) { return CloudURLEncode(AValue, "=:/+()!\"$@&,'?;"); }

QDateTime TAmazonService::CorrectedNow() const {
    const QDateTime agora = FClock ? FClock() : QDateTime::currentDateTimeUtc();
    return agora.toUTC().addMSecs(FClockOffsetMs);
}

QString TAmazonService::ISODateTime_noSeparators() {
    return CorrectedNow().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QString TAmazonService::CurrentTime() { return CorrectedNow().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")); }

bool TAmazonService::RetryRequest(const TCloudHTTP& AHttp, const QByteArray& ABody, QStringList* Headers,
                                  int AAttempt) {
    if (AAttempt > 1 || AHttp.ResponseCode() != 403 || !Headers) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(ABody.constData(), static_cast<size_t>(ABody.size()))) return false;
    if (ChildText(doc.document_element(), "code") != QLatin1String("RequestTimeTooSkewed")) return false;
    QDateTime servidor = QLocale::c().toDateTime(AHttp.Response().HeaderValue(QStringLiteral("Date")),
                                                 QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!servidor.isValid()) return false;
    servidor.setTimeSpec(Qt::UTC);
    const QDateTime local = FClock ? FClock().toUTC() : QDateTime::currentDateTimeUtc();
    FClockOffsetMs = local.msecsTo(servidor);
    if (NameValue::IndexOfName(*Headers, QStringLiteral("x-amz-date")) >= 0)
        NameValue::SetValue(*Headers, QStringLiteral("x-amz-date"), ISODateTime_noSeparators());
    return true;
}

// ---------------------------------------------------------------------------
// Storage service

TAmazonStorageService::TAmazonStorageService(TAmazonConnectionInfo* ConnectionInfo) : TAmazonService(ConnectionInfo) {
    FUseCanonicalizedHeaders = true;
    FUseResourcePath = true;
    FQueryStartChar = u'?';
    FAuthenticator = CreateAuthInstance(ConnectionInfo);
}

TAmazonStorageService::~TAmazonStorageService() {
    FRequiredHeaderNames.clear();
    FAuthenticator.reset();
}

std::unique_ptr<TCloudAuthentication> TAmazonStorageService::CreateAuthInstance(TAmazonConnectionInfo* ConnectionInfo) {
    return std::make_unique<TAmazonAWS4Authentication>(ConnectionInfo, true);
}

QString TAmazonStorageService::CurrentTime() {
    return QLocale::c().toString(CorrectedNow(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}

QStringList TAmazonStorageService::InitHeaders(const QString& BucketName) {
    return {QStringLiteral("host=") + GetConnectionInfo()->VirtualHost(BucketName),
            QStringLiteral("x-amz-content-sha256=") + kEmptyBodySha256,
            QStringLiteral("x-amz-date=") + ISODateTime_noSeparators()};
}

namespace {
struct RegionRow {
    TAmazonRegion Region;
    const char* Name;
    bool Global;
};
constexpr std::array<RegionRow, 12> kRegions = {{
    {amzrNotSpecified, "us-east-1", true},
    {amzrEUWest1, "eu-west-1", false},
    {amzrEUCentral1, "eu-central-1", false},
    {amzrUSEast1, "us-east-1", true},
    {amzrUSWest1, "us-west-1", false},
    {amzrUSWest2, "us-west-2", false},
    {amzrAPSoutheast1, "ap-southeast-1", false},
    {amzrAPSoutheast2, "ap-southeast-2", false},
    {amzrAPNortheast1, "ap-northeast-1", false},
    {amzrSAEast1, "sa-east-1", false},
    {amzrUSClassic, "us-east-1", true},
    {amzrEU, "eu-west-1", false},
}};
} // namespace

QString TAmazonStorageService::GetRegionString(TAmazonRegion Region) {
    return QString::fromLatin1(kRegions.at(static_cast<std::size_t>(Region)).Name);
}

TAmazonRegion TAmazonStorageService::GetRegionFromString(const QString& Region) {
    if (Region == QLatin1String("EU") || Region == QLatin1String("eu-west-1")) return amzrEUWest1;
    for (TAmazonRegion r : {amzrEUCentral1, amzrUSEast1, amzrUSWest1, amzrUSWest2, amzrAPSoutheast1,
                            amzrAPSoutheast2, amzrAPNortheast1, amzrSAEast1})
        if (Region == GetRegionString(r)) return r;
    return amzrUSEast1;
}

QString TAmazonStorageService::GetEndpointFromRegion(TAmazonRegion Region) {
    const RegionRow& row = kRegions.at(static_cast<std::size_t>(Region));
    return row.Global ? QString::fromLatin1(AmazonHosts::GlobalStorage)
                      : AmazonHosts::DashRegional(QString::fromLatin1(row.Name));
}

QString TAmazonStorageService::GetVirtualHostFromRegion(const QString& bucketname, TAmazonRegion location) {
    if (location == amzrNotSpecified || location == amzrUSEast1 || location == amzrUSClassic)
        return bucketname + u'.' + QString::fromLatin1(AmazonHosts::GlobalStorage);
    return bucketname + u'.' + GetEndpointFromRegion(location);
}

QString TAmazonStorageService::GetRegionFromEndpoint(const QString& Endpoint) {
    // Every request asks twice for the same host: the last answer is kept.
    thread_local QString ultimoEndpoint, ultimaRegiao;
    if (!Endpoint.isEmpty() && Endpoint == ultimoEndpoint) return ultimaRegiao;
    ultimaRegiao = RegionOfEndpoint(Endpoint);
    ultimoEndpoint = Endpoint;
    return ultimaRegiao;
}

QString TAmazonStorageService::RegionOfEndpoint(const QString& Endpoint) {
    // Hosts tested in this order, by substring.
    static const std::vector<std::pair<QString, QString>> tabela = [] {
        std::vector<std::pair<QString, QString>> t;
        const QString us = QStringLiteral("us-east-1");
        t.emplace_back(QString::fromLatin1(AmazonHosts::GlobalStorage), us);
        t.emplace_back(QString::fromLatin1(AmazonHosts::ExternalAlias), us);
        for (const char* r : {"us-west-2", "us-west-1", "eu-west-1"})
            t.emplace_back(AmazonHosts::DashRegional(QLatin1String(r)), QString::fromLatin1(r));
        t.emplace_back(AmazonHosts::DashRegional(QStringLiteral("eu-central-1")), QStringLiteral("eu-central-1"));
        t.emplace_back(AmazonHosts::DotRegional(QStringLiteral("eu-central-1")), QStringLiteral("eu-central-1"));
        for (const char* r : {"ap-southeast-1", "ap-southeast-2", "ap-northeast-1", "sa-east-1"})
            t.emplace_back(AmazonHosts::DashRegional(QLatin1String(r)), QString::fromLatin1(r));
        return t;
    }();
    for (const auto& [host, region] : tabela)
        if (Endpoint.contains(host)) return region;
    if (Endpoint.endsWith(kSuffix)) {
        const qsizetype end = Endpoint.size() - kSuffix.size();
        qsizetype start;
        if (Endpoint.startsWith(QLatin1String("s3.")) || Endpoint.startsWith(QLatin1String("s3-"))) {
            start = 3;
        } else if (const qsizetype dot = Endpoint.indexOf(QLatin1String("s3.")); dot >= 0) {
            start = dot + 3;
        } else if (const qsizetype dash = Endpoint.indexOf(QLatin1String("s3-")); dash >= 0) {
            start = dash + 3;
        } else {
            start = 2;
        }
        return start <= end ? Endpoint.mid(start, end - start) : QString();
    }
    return QStringLiteral("us-east-1");
}

QString TAmazonStorageService::GetACLTypeString(TAmazonACLType ACL) {
    switch (ACL) {
    case amzbaPublicRead: return QStringLiteral("public-read");
    case amzbaPublicReadWrite: return QStringLiteral("public-read-write");
    case amzbaAuthenticatedRead: return QStringLiteral("authenticated-read");
    case amzbaBucketOwnerRead: return QStringLiteral("bucket-owner-read");
    case amzbaBucketOwnerFullControl: return QStringLiteral("bucket-owner-full-control");
    case amzbaAWSExecRead: return QStringLiteral("aws-exec-read");
    case amzbaLogDeliveryWrite: return QStringLiteral("log-delivery-write");
    case amzbaNotSpecified:
    case amzbaPrivate: break;
    }
    return QStringLiteral("private");
}

// --- canonical forms --------------------------------------------------------

QString TAmazonStorageService::CanonicalURI(const QString& APath) {
    if (APath.isEmpty()) return QStringLiteral("/");
    // Already canonical: nothing but unreserved characters and "/".
    if (std::all_of(APath.cbegin(), APath.cend(), [](QChar c) {
            return c.unicode() < 128 && (Unreserved(static_cast<unsigned char>(c.unicode())) || c == u'/');
        }))
        return APath;
    return EncodeUnreserved(Decode(APath), true);
}

QString TAmazonStorageService::CanonicalQuery(const QString& AQuery) {
    std::vector<Param> params = CanonicalParams(AQuery);
    // Byte order of the encoded texts (ASCII only after encoding).
    std::sort(params.begin(), params.end(), [](const Param& a, const Param& b) {
        const int n = QString::compare(a.Name, b.Name, Qt::CaseSensitive);
        return n != 0 ? n < 0 : QString::compare(a.Value, b.Value, Qt::CaseSensitive) < 0;
    });
    QString out;
    for (const Param& p : params) {
        if (!out.isEmpty()) out += u'&';
        out += p.Name + u'=' + p.Value;
    }
    return out;
}

QString TAmazonStorageService::CanonicalURL(const QString& AURL) {
    const TCloudURL u = TCloudURL::Parse(AURL);
    QString out = u.Scheme + QStringLiteral("://") + u.Host + CanonicalURI(u.Path);
    const std::vector<Param> params = CanonicalParams(u.Query);
    for (std::size_t i = 0; i < params.size(); ++i)
        out += (i == 0 ? u'?' : u'&') + params[i].Name + u'=' + params[i].Value;
    return out;
}

QString TAmazonStorageService::EncodeObjectName(const QString& AObjectName) {
    return EncodeUnreserved(AObjectName.toUtf8(), true);
}

// --- signing ------------------------------------------------------------------

QStringList TAmazonStorageService::GetRequiredHeaderNames() {
    if (FRequiredHeaderNames.isEmpty())
        FRequiredHeaderNames = {QStringLiteral("host"), QStringLiteral("x-amz-content-sha256"),
                                QStringLiteral("x-amz-date")};
    return FRequiredHeaderNames;
}

void TAmazonStorageService::SignHeader(const QString& AName) {
    GetRequiredHeaderNames();
    const QString nome = AName.toLower();
    if (!FRequiredHeaderNames.contains(nome)) FRequiredHeaderNames << nome;
}

void TAmazonStorageService::SortHeaders(QStringList& Headers) { std::sort(Headers.begin(), Headers.end()); }

namespace {
// SigV4 value: trimmed, inner runs of blanks collapsed.
QString CanonicalValue(const QString& v) {
    bool limpo = !v.isEmpty() ? !v.front().isSpace() && !v.back().isSpace() : true;
    for (qsizetype i = 0; limpo && i < v.size(); ++i)
        if (v[i].isSpace() && (v[i] != u' ' || (i + 1 < v.size() && v[i + 1].isSpace()))) limpo = false;
    return limpo ? v : v.simplified();
}
} // namespace

QString TAmazonStorageService::MakeCanonicalHeaders(const QStringList* Headers) {
    const QStringList none;
    const QStringList& headers = Headers ? *Headers : none;
    // Lower-case names of the list, once.
    QStringList nomes;
    nomes.reserve(headers.size());
    for (const QString& h : headers) nomes << NameValue::Name(h).toLower();

    QStringList names = GetRequiredHeaderNames();
    auto add = [&names](const QString& n) {
        if (!names.contains(n)) names << n;
    };
    for (const char* n : {"content-type", "content-md5"})
        if (nomes.contains(QLatin1String(n))) add(QString::fromLatin1(n));
    const QString prefix = GetCanonicalizedHeaderPrefix().toLower();
    for (const QString& n : nomes)
        if (n.startsWith(prefix)) add(n);
    SortHeaders(names);
    QString out;
    out.reserve(512);
    for (const QString& n : names) {
        const qsizetype i = nomes.indexOf(n);
        if (i < 0) throw Exception(QStringLiteral("Missing Required Header: ") + n);
        out += n;
        out += u':';
        out += CanonicalValue(NameValue::Value(headers[i]));
        out += u'\n';
    }
    out += u'\n';
    out += names.join(u';');
    FRequiredHeaderNames = names;
    return out;
}

QString TAmazonStorageService::MakeStringToSign(const QString& HTTPVerb, QStringList* Headers, const QString& URL) {
    const TCloudURL u = TCloudURL::Parse(URL);
    QString canonical = MakeVerbLine(HTTPVerb);
    canonical += CanonicalURI(u.Path) + u'\n';
    canonical += CanonicalQuery(u.Query) + u'\n';
    canonical += MakeCanonicalHeaders(Headers) + u'\n';
    canonical += NameValue::Values(*Headers, QStringLiteral("x-amz-content-sha256"));

    const QString amzDate = NameValue::Values(*Headers, QStringLiteral("x-amz-date"));
    const QString scope = amzDate.left(8) + u'/' + GetRegionFromEndpoint(NameValue::Values(*Headers, QStringLiteral("host"))) +
                          QStringLiteral("/s3/aws4_request");
    QString stringToSign = QStringLiteral("AWS4-HMAC-SHA256\n") + amzDate + u'\n' + scope + u'\n' +
                           CloudHash::Sha256Hex(canonical.toUtf8());
    FLastCanonicalRequest = std::move(canonical);
    return stringToSign;
}

void TAmazonStorageService::SignRequest(TCloudHTTP& AHttp, QStringList* Headers, const QString& StringToSign) {
    auto* auth = dynamic_cast<TAmazonAWS4Authentication*>(FAuthenticator.get());
    if (!auth) return;
    const QString signedHeaders = FRequiredHeaderNames.join(u';');
    const QString date = NameValue::Values(*Headers, QStringLiteral("x-amz-date")).left(8);
    const QString region = GetRegionFromEndpoint(NameValue::Values(*Headers, QStringLiteral("host")));
    FLastAuthorization = auth->BuildAuthorizationString(StringToSign, date, region, signedHeaders);
    AHttp.SetCustomHeader(QStringLiteral("Authorization"), FLastAuthorization);
    FRequiredHeaderNames.clear();
}

QString TAmazonStorageService::MakeQueryString(const QString& Prefix, const QStringList* QueryParameters,
                                               bool DoingURL, bool Sort) {
    return BuildQueryString(Prefix, QueryParameters, DoingURL, Sort, true);
}

QString TAmazonStorageService::EncodeNameValue(const QString& AValue, bool ForURL) {
    return ForURL ? URLEncodeValue(AValue) : AValue;
}

// --- error documents -----------------------------------------------------------

void TAmazonStorageService::ReadErrorDocument(const QString& XML, TCloudResponseInfo* ResponseInfo) {
    if (!ResponseInfo || XML.isEmpty() || !XML.contains(QLatin1String("<Error"))) return;
    pugi::xml_document doc;
    if (!ParseXML(doc, XML)) return;
    const pugi::xml_node root = doc.document_element();
    const QString message = ChildText(root, "message");
    if (message.isEmpty()) return;
    ResponseInfo->setStatusMessage(
        QStringLiteral("%1 - %2 (%3)").arg(ResponseInfo->StatusMessage(), message, ChildText(root, "code")));
}

// --- listings -------------------------------------------------------------------

std::unique_ptr<TAmazonBucketResult> TAmazonStorageService::GetBucketObjectVersions(const QString& BucketName,
                                                                                    const QStringList* OptionalParams,
                                                                                    TCloudResponseInfo* ResponseInfo) {
    return GetBucketInternal(GetBucketObjectVersionsXML(BucketName, OptionalParams, ResponseInfo), ResponseInfo);
}

QString TAmazonStorageService::GetBucketObjectVersionsXML(const QString& BucketName, const QStringList* OptionalParams,
                                                          TCloudResponseInfo* ResponseInfo) {
    return GetBucketXMLInternal(BucketName, OptionalParams, true, ResponseInfo, amzrNotSpecified);
}

std::unique_ptr<TAmazonBucketResult> TAmazonStorageService::GetBucket(const QString& BucketName,
                                                                      const QStringList* OptionalParams,
                                                                      TCloudResponseInfo* ResponseInfo,
                                                                      TAmazonRegion BucketRegion) {
    return GetBucketInternal(GetBucketXML(BucketName, OptionalParams, ResponseInfo, BucketRegion), ResponseInfo);
}

QString TAmazonStorageService::GetBucketXML(const QString& BucketName, const QStringList* OptionalParams,
                                            TCloudResponseInfo* ResponseInfo, TAmazonRegion BucketRegion) {
    return GetBucketXMLInternal(BucketName, OptionalParams, false, ResponseInfo, BucketRegion);
}

QString TAmazonStorageService::GetBucketXMLInternal(const QString& BucketName, const QStringList* OptionalParams,
                                                    bool VersionInfo, TCloudResponseInfo* ResponseInfo,
                                                    TAmazonRegion BucketRegion) {
    TAmazonConnectionInfo* ci = GetConnectionInfo();
    QStringList headers = InitHeaders(BucketName);
    QString url;
    if (ci->UseDefaultEndpoints()) {
        if (GetRegionFromEndpoint(ci->StorageEndpoint()) == GetRegionString(BucketRegion)) {
            url = ci->StorageURL(BucketName) + u'/';
        } else {
            const QString host = GetVirtualHostFromRegion(BucketName, BucketRegion);
            url = ci->Protocol() + QStringLiteral("://") + host + u'/';
            NameValue::SetValue(headers, QStringLiteral("host"), host);
        }
    } else {
        const QString host = BucketName + u'.' + ci->StorageEndpoint();
        url = ci->Protocol() + QStringLiteral("://") + host + u'/';
        NameValue::SetValue(headers, QStringLiteral("host"), host);
    }
    QStringList query;
    if (VersionInfo) query << QStringLiteral("versions= ");
    if (OptionalParams) query << *OptionalParams;
    if (!query.isEmpty()) url = MakeQueryString(url, &query, true, false);

    QString text;
    SendGetText(url, &headers, ResponseInfo, text);
    ReadErrorDocument(text, ResponseInfo);
    return text;
}

std::unique_ptr<TAmazonBucketResult> TAmazonStorageService::GetBucketInternal(const QString& XML,
                                                                              TCloudResponseInfo* ResponseInfo) {
    if (XML.isEmpty()) return nullptr;
    pugi::xml_document doc;
    if (!ParseXML(doc, XML)) return nullptr;
    const pugi::xml_node root = doc.document_element();
    const bool versions = Named(root, "listversionsresult");
    if (!versions && !Named(root, "listbucketresult")) return nullptr;
    const pugi::xml_node name = Child(root, "name");
    if (!name || !IsTextElement(name)) return nullptr;

    auto result = std::make_unique<TAmazonBucketResult>(Text(name));
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (Named(n, "prefix")) {
            result->setRequestPrefix(Text(n));
        } else if (Named(n, "delimiter")) {
            result->setRequestDelimiter(Text(n));
        } else if (Named(n, "marker") || Named(n, "keymarker")) {
            result->setMarker(Text(n));
        } else if (versions && Named(n, "versionidmarker")) {
            result->setVersionIdMarker(Text(n));
        } else if (Named(n, "maxkeys")) {
            bool ok = false;
            const int v = Text(n).toInt(&ok);
            if (ok) result->setRequestMaxKeys(v);
        } else if (Named(n, "istruncated")) {
            result->setIsTruncated(Text(n).compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
        } else if (Named(n, "contents") || Named(n, "version")) {
            TAmazonObjectResult item;
            if (PopulateResultItem(n, item)) result->Objects().push_back(std::move(item));
        } else if (Named(n, "commonprefixes")) {
            for (pugi::xml_node p = n.first_child(); p; p = p.next_sibling())
                if (Named(p, "prefix") && IsTextElement(p)) result->Prefixes() << Text(p);
        }
    }
    if (result->IsTruncated() && ResponseInfo && result->Objects().size() > 1) {
        const TAmazonObjectResult& last = result->Objects().back();
        if (versions) {
            NameValue::SetValue(ResponseInfo->Headers(), QStringLiteral("key-marker"), last.Name);
            NameValue::SetValue(ResponseInfo->Headers(), QStringLiteral("version-id-marker"), last.VersionId);
        } else {
            NameValue::SetValue(ResponseInfo->Headers(), QStringLiteral("marker"), last.Name);
        }
    }
    return result;
}

bool TAmazonStorageService::PopulateResultItem(const pugi::xml_node& ObjectNode, TAmazonObjectResult& ResultItem) {
    ResultItem = TAmazonObjectResult();
    if (!ObjectNode.first_child()) return false;
    for (pugi::xml_node c = ObjectNode.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* nome = Local(c);
        if (Igual(nome, "key")) {
            ResultItem.Name = Text(c);
        } else if (Igual(nome, "lastmodified")) {
            ResultItem.LastModified = Text(c);
        } else if (Igual(nome, "etag")) {
            ResultItem.ETag = Text(c);
        } else if (Igual(nome, "storageclass")) {
            ResultItem.StorageClass = Text(c);
        } else if (Igual(nome, "versionid")) {
            ResultItem.VersionId = Text(c);
        } else if (Igual(nome, "islatest")) {
            ResultItem.IsLatest = Igual(c.text().get(), "true");
        } else if (Igual(nome, "size")) {
            bool ok = false;
            const char* t = c.text().get();
            ResultItem.Size = QByteArrayView(t, static_cast<qsizetype>(std::strlen(t))).toLongLong(&ok);
            if (!ok) throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(QString::fromUtf8(t)));
        } else if (Igual(nome, "owner")) {
            const pugi::xml_node id = Child(c, "id"), display = Child(c, "displayname");
            if (id && IsTextElement(id)) ResultItem.OwnerID = Text(id);
            if (display && IsTextElement(display)) ResultItem.OwnerDisplayName = Text(display);
        }
    }
    return !ResultItem.Name.isEmpty();
}

// --- single objects ------------------------------------------------------------------

bool TAmazonStorageService::GetObject(const QString& BucketName, const QString& ObjectName, QIODevice* ObjectStream,
                                      TCloudResponseInfo* ResponseInfo) {
    return GetObjectInternal(BucketName, ObjectName, QString(), TAmazonGetObjectOptionals(), ResponseInfo,
                             ObjectStream);
}

bool TAmazonStorageService::GetObject(const QString& BucketName, const QString& ObjectName,
                                      const TAmazonGetObjectOptionals& OptionalParams, QIODevice* ObjectStream,
                                      TCloudResponseInfo* ResponseInfo) {
    return GetObjectInternal(BucketName, ObjectName, QString(), OptionalParams, ResponseInfo, ObjectStream);
}

bool TAmazonStorageService::GetObjectVersion(const QString& BucketName, const QString& ObjectName,
                                             const QString& VersionId, QIODevice* ObjectStream,
                                             TCloudResponseInfo* ResponseInfo) {
    return GetObjectInternal(BucketName, ObjectName, VersionId, TAmazonGetObjectOptionals(), ResponseInfo,
                             ObjectStream);
}

bool TAmazonStorageService::GetObjectVersion(const QString& BucketName, const QString& ObjectName,
                                             const QString& VersionId, const TAmazonGetObjectOptionals& OptionalParams,
                                             QIODevice* ObjectStream, TCloudResponseInfo* ResponseInfo) {
    return GetObjectInternal(BucketName, ObjectName, VersionId, OptionalParams, ResponseInfo, ObjectStream);
}

bool TAmazonStorageService::GetObjectInternal(const QString& BucketName, const QString& ObjectName,
                                              const QString& VersionId, const TAmazonGetObjectOptionals& OptionalParams,
                                              TCloudResponseInfo* ResponseInfo, QIODevice* ObjectStream) {
    if (BucketName.isEmpty()) return false;
    QString url = GetConnectionInfo()->StorageURL(BucketName) + u'/' + EncodeObjectName(ObjectName);
    QStringList query;
    if (!VersionId.isEmpty()) query << QStringLiteral("versionId=") + VersionId;
    const std::pair<const char*, const QString*> overrides[] = {
        {"response-content-type", &OptionalParams.ResponseContentType},
        {"response-content-language", &OptionalParams.ResponseContentLanguage},
        {"response-expires", &OptionalParams.ResponseExpires},
        {"response-cache-control", &OptionalParams.ResponseCacheControl},
        {"response-content-disposition", &OptionalParams.ResponseContentDisposition},
        {"response-content-encoding", &OptionalParams.ResponseContentEncoding},
    };
    for (const auto& [name, value] : overrides)
        if (!value->isEmpty()) query << QString::fromLatin1(name) + u'=' + *value;
    if (!query.isEmpty()) url = MakeQueryString(url, &query, true, false);

    QStringList headers = InitHeaders(BucketName);
    const TAmazonActionConditional& c = OptionalParams.Condition;
    if (!c.IfModifiedSince.isEmpty()) headers << QStringLiteral("If-Modified-Since=") + c.IfModifiedSince;
    if (!c.IfUnmodifiedSince.isEmpty()) headers << QStringLiteral("If-Unmodified-Since=") + c.IfUnmodifiedSince;
    if (!c.IfMatch.isEmpty()) headers << QStringLiteral("If-Match=") + c.IfMatch;
    if (!c.IfNoneMatch.isEmpty()) headers << QStringLiteral("If-None-Match=") + c.IfNoneMatch;
    const bool ranged = OptionalParams.RangeStartByte < OptionalParams.RangeEndByte;
    if (ranged)
        headers << QStringLiteral("Range=bytes=%1-%2").arg(OptionalParams.RangeStartByte).arg(OptionalParams.RangeEndByte);

    auto http = SendGetToStream(url, &headers, ResponseInfo, ObjectStream);
    const int code = http->ResponseCode();
    // A ranged request succeeds with 206 Partial Content.
    return code == 200 || (ranged && code == 206);
}

void TAmazonStorageService::AddAndValidateHeaders(QStringList& defaultHeaders, const QStringList& customHeaders) {
    static const QStringList required = {QStringLiteral("host"), QStringLiteral("x-amz-content-sha256"),
                                         QStringLiteral("x-amz-date")};
    for (const QString& line : customHeaders)
        if (!required.contains(NameValue::Name(line), Qt::CaseInsensitive)) defaultHeaders << line;
}

bool TAmazonStorageService::UploadObject(const QString& BucketName, const QString& ObjectName, const QByteArray& Content,
                                         bool ReducedRedundancy, const QStringList* Metadata,
                                         const QStringList* Headers, TAmazonACLType ACL,
                                         TCloudResponseInfo* ResponseInfo) {
    if (BucketName.isEmpty() || ObjectName.isEmpty()) return false;
    const QString url = GetConnectionInfo()->StorageURL(BucketName) + u'/' + EncodeObjectName(ObjectName);
    QStringList headers = InitHeaders(BucketName);
    if (ReducedRedundancy) headers << QStringLiteral("x-amz-storage-class=REDUCED_REDUNDANCY");
    headers << QStringLiteral("x-amz-acl=") + GetACLTypeString(ACL);
    if (Headers) AddAndValidateHeaders(headers, *Headers);
    if (Metadata) {
        for (const QString& line : *Metadata) {
            QString name = NameValue::Name(line);
            if (!name.startsWith(QLatin1String("x-amz-meta-"), Qt::CaseInsensitive)) name.prepend(QLatin1String("x-amz-meta-"));
            headers << name + u'=' + NameValue::Value(line);
        }
    }
    QBuffer stream;
    stream.setData(Content);  // shares the bytes; no copy
    stream.open(QIODevice::ReadOnly);
    if (!Content.isEmpty())
        NameValue::SetValue(headers, QStringLiteral("x-amz-content-sha256"), CloudHash::Sha256Hex(Content));
    NameValue::SetValue(headers, QStringLiteral("Content-Length"), QString::number(Content.size()));

    QString text;
    auto http = SendPut(url, &stream, &headers, ResponseInfo, &text);
    ReadErrorDocument(text, ResponseInfo);
    const int code = http->ResponseCode();
    return code == 200 || code == 100;
}

bool TAmazonStorageService::DeleteObject(const QString& BucketName, const QString& ObjectName,
                                         TCloudResponseInfo* ResponseInfo) {
    return DeleteObjectInternal(BucketName, ObjectName, QString(), ResponseInfo);
}

bool TAmazonStorageService::DeleteObjectVersion(const QString& BucketName, const QString& ObjectName,
                                                const QString& VersionId, TCloudResponseInfo* ResponseInfo) {
    return DeleteObjectInternal(BucketName, ObjectName, VersionId, ResponseInfo);
}

bool TAmazonStorageService::DeleteObjectInternal(const QString& BucketName, const QString& ObjectName,
                                                 const QString& VersionId, TCloudResponseInfo* ResponseInfo) {
    TAmazonConnectionInfo* ci = GetConnectionInfo();
    QString url = ci->StorageURL(BucketName) + u'/' + EncodeObjectName(ObjectName);
    if (!VersionId.isEmpty()) {
        const QStringList query = {QStringLiteral("versionId=") + VersionId};
        url = MakeQueryString(url, &query, true, false);
    }
    QStringList headers = InitHeaders(BucketName);
    if (!VersionId.isEmpty() && !ci->MFASerialNumber().isEmpty() && !ci->MFAAuthCode().isEmpty() &&
        ci->Protocol().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        headers << QStringLiteral("x-amz-mfa=%1 %2").arg(ci->MFASerialNumber(), ci->MFAAuthCode());
    QString text;
    auto http = SendDelete(url, &headers, ResponseInfo, &text);
    ReadErrorDocument(text, ResponseInfo);
    return http->ResponseCode() == 204;
}
