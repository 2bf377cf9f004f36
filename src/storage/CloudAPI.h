#pragma once
// Provider-neutral cloud request base: connection settings, the HTTP transport
// over libcurl, the response record, hashing helpers and the authentication
// classes that sign requests.
#include "Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

class QIODevice;

// A transport failure: host not found, no connection, secure-channel failure,
// time-out, a connection cut before the whole body arrived.
class ENetHTTPClientException : public Exception {
    using Exception::Exception;
};

// Progress of one transfer: bytes received so far and the announced total (0 when unknown).
using TProgressoTransferencia = std::function<void(qint64 recebidos, qint64 total)>;

// Percent-encodes the UTF-8 bytes of a text: bytes below 33 or above 126, the
// characters * < > # % " { } | \ ^ [ ] ` and those of AExtra become %XX.
QString CloudURLEncode(const QString& AValue, QByteArrayView AExtra);

// UTF-8 bytes as text, every character kept: QString::fromUtf8 drops a leading
// U+FEFF, which in a key or a name is part of it.
QString CloudUtf8(QByteArrayView AUtf8);

// Name=value lines ("TStrings" with names): lookups ignore letter case in names.
namespace NameValue {
QString Name(const QString& pLinha);
QString Value(const QString& pLinha);
qsizetype IndexOfName(const QStringList& pLista, const QString& pNome);
QString Values(const QStringList& pLista, const QString& pNome);
// Replaces the value of the first line of that name, or appends a line.
void SetValue(QStringList& pLista, const QString& pNome, const QString& pValor);
} // namespace NameValue

// Digests (lowercase hexadecimal where the name says Hex).
namespace CloudHash {
QByteArray Sha256(QByteArrayView pDados);
QString Sha256Hex(QByteArrayView pDados);
QByteArray HmacSha256(QByteArrayView pChave, QByteArrayView pDados);
QByteArray Md5(QByteArrayView pDados);

// Incremental digest for streamed data.
class Incremental {
public:
    enum Algoritmo { MD5, SHA256 };
    explicit Incremental(Algoritmo pAlgoritmo);
    ~Incremental();
    Incremental(const Incremental&) = delete;
    Incremental& operator=(const Incremental&) = delete;
    void Add(const char* pDados, qint64 pTamanho);
    QByteArray Result();  // ends the digest

private:
    void* FCtx;
};

// HMAC-SHA256 under one key, prepared once for many messages.
class HmacSha256Key {
public:
    explicit HmacSha256Key(QByteArrayView pChave);
    ~HmacSha256Key();
    HmacSha256Key(const HmacSha256Key&) = delete;
    HmacSha256Key& operator=(const HmacSha256Key&) = delete;
    QByteArray Sign(QByteArrayView pDados);

private:
    void* FInner;    // SHA-256 state after the key XOR ipad
    void* FOuter;    // after the key XOR opad
    void* FTrabalho; // scratch state
};
} // namespace CloudHash

class TCloudConnectionInfo : public QObject {
public:
    explicit TCloudConnectionInfo(QObject* AOwner = nullptr);

    QString Protocol() const { return FProtocol; }
    void setProtocol(const QString& AValue) { FProtocol = AValue; }
    virtual QString AccountName() const { return FAccountName; }
    virtual QString AccountKey() const { return FAccountKey; }
    void setAccountName(const QString& AValue) { FAccountName = AValue; }
    void setAccountKey(const QString& AValue) { FAccountKey = AValue; }
    QString RequestProxyHost() const { return FRequestProxyHost; }
    void setRequestProxyHost(const QString& AValue) { FRequestProxyHost = AValue; }
    int RequestProxyPort() const { return FRequestProxyPort; }
    void setRequestProxyPort(int AValue) { FRequestProxyPort = AValue; }
    virtual bool UseDefaultEndpoints() const { return FUseDefaultEndpoints; }
    virtual void setUseDefaultEndpoints(bool AValue) { FUseDefaultEndpoints = AValue; }
    // Protocol is stored (persisted) only when it is not "http".
    bool ProtocolStored() const;

    // Transport settings.
    // Connection overrides in the form "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT",
    // several separated by commas; an empty HOST or PORT matches any. The request
    // keeps its Host header and certificate check for the original name.
    QString ConnectTo() const { return FConnectTo; }
    void setConnectTo(const QString& AValue) { FConnectTo = AValue; }
    // Extra certificate authorities (PEM file); empty for the system's store.
    QString CAFile() const { return FCAFile; }
    void setCAFile(const QString& AValue) { FCAFile = AValue; }
    // Seconds a request may go with no data received or sent before it is abandoned.
    int RequestTimeout() const { return FRequestTimeout; }
    void setRequestTimeout(int AValue) { FRequestTimeout = AValue; }

protected:
    QString FProtocol = QStringLiteral("http");
    QString FAccountName;
    QString FAccountKey;
    QString FRequestProxyHost;
    int FRequestProxyPort = 0;
    bool FUseDefaultEndpoints = true;
    QString FConnectTo;
    QString FCAFile;
    int FRequestTimeout = 60;
};

// Status, reason phrase and name=value header lines of one response.
class TCloudResponseInfo {
public:
    TCloudResponseInfo() = default;
    virtual ~TCloudResponseInfo() = default;

    int StatusCode() const { return FStatusCode; }
    void setStatusCode(int AValue) { FStatusCode = AValue; }
    QString StatusMessage() const { return FStatusMessage; }
    void setStatusMessage(const QString& AValue) { FStatusMessage = AValue; }
    const QStringList& Headers() const { return FHeaders; }
    QStringList& Headers() { return FHeaders; }
    void setHeaders(QStringList AValue) { FHeaders = std::move(AValue); }

    // Copies status, message and headers; raises EConvertError without a source.
    void Assign(const TCloudResponseInfo* ASource);

private:
    int FStatusCode = 0;
    QString FStatusMessage;
    QStringList FHeaders;
};

// The last response of a transport.
struct TCloudHTTPResponse {
    int StatusCode = 0;
    QString StatusText;
    QList<QPair<QString, QString>> Headers;  // in arrival order, names as sent
    QString HeaderValue(const QString& AName) const;  // the last of that name; letter case ignored
};

// One HTTP client. Connections, DNS answers and TLS sessions are kept per thread
// and reused by every transport of that thread.
class TCloudHTTP : public QObject {
public:
    explicit TCloudHTTP(QObject* AOwner = nullptr);
    ~TCloudHTTP() override;

    // Request settings, kept for every call of this object.
    void SetCustomHeader(const QString& AName, const QString& AValue);
    void ClearCustomHeaders();
    void SetAuthentication(const QString& AUser, const QString& APassword);
    void SetProxy(const QString& AHost, int APort, const QString& AUser = QString(), const QString& APassword = QString());
    void SetConnectTo(const QString& AValue) { FConnectTo = AValue; }
    void SetCAFile(const QString& AValue) { FCAFile = AValue; }
    void SetTimeout(int ASeconds) { FTimeout = ASeconds; }
    void SetOnReceiveData(TProgressoTransferencia AHandler) { FOnReceiveData = std::move(AHandler); }
    // When set, a body answered with a status of 300 or more is kept in ErrorBody()
    // (its first MiB) instead of being written into the response stream.
    void SetHoldErrorBody(bool AValue) { FHoldErrorBody = AValue; }

    QString Get(const QString& AURL);
    void Get(const QString& AURL, QIODevice* AResponseContent);
    QString Put(const QString& AURL, QIODevice* Source);
    QString Put(const QString& AURL);
    QString Delete(const QString& AURL);
    QString Delete(const QString& AURL, QIODevice* AResponseStream);
    QString Post(const QString& AURL, QIODevice* Source);
    void Head(const QString& AURL);
    void Merge(const QString& AURL, QIODevice* RequestStream);
    QString Options(const QString& AURL);
    void Options(const QString& AURL, QIODevice* AResponseContent);

    // Any verb; the body from Source (may be null), the response body into
    // AResponseContent when given, else returned as bytes.
    QByteArray Execute(const QString& AVerb, const QString& AURL, QIODevice* Source, QIODevice* AResponseContent);

    int ResponseCode() const { return FResponse.StatusCode; }
    QString ResponseText() const { return FResponse.StatusText; }
    const TCloudHTTPResponse& Response() const { return FResponse; }
    const QByteArray& ErrorBody() const { return FErrorBody; }
    // Connections the last call had to open (0 when it reused one).
    int NewConnections() const { return FNewConnections; }
    // Text of a body: UTF-8 unless a byte-order mark says otherwise.
    static QString BodyText(const QByteArray& ABody);

private:
    struct Transfer;
    static size_t OnHeader(char* b, size_t size, size_t n, void* self);
    static size_t OnWrite(char* b, size_t size, size_t n, void* self);
    static size_t OnRead(char* b, size_t size, size_t n, void* self);
    static int OnSeek(void* self, long long offset, int origin);
    static int OnProgress(void* self, long long dltotal, long long dlnow, long long ultotal, long long ulnow);

    void* FCurl = nullptr;
    QList<QPair<QString, QString>> FCustomHeaders;
    QString FUser, FPassword, FProxyHost, FProxyUser, FProxyPassword;
    int FProxyPort = 0;
    QString FConnectTo, FCAFile;
    int FTimeout = 60;
    bool FHoldErrorBody = false;
    TProgressoTransferencia FOnReceiveData;
    TCloudHTTPResponse FResponse;
    QByteArray FErrorBody;
    int FNewConnections = 0;
    Transfer* FTransfer = nullptr;
};

// Authentication: key material taken from the connection info at creation.
class TCloudAuthentication {
public:
    explicit TCloudAuthentication(TCloudConnectionInfo* ConnectionInfo);
    virtual ~TCloudAuthentication();
    TCloudAuthentication(const TCloudAuthentication&) = delete;
    TCloudAuthentication& operator=(const TCloudAuthentication&) = delete;

    virtual void LoadSigningKey();  // the UTF-8 bytes of the account key
    virtual QString AuthorizationScheme() const = 0;
    virtual QByteArray HmacSign(const QByteArray& AKey, QByteArrayView AText) const = 0;
    // "<scheme> <account>:<Base64 of the HMAC of the string to sign>"
    virtual QString BuildAuthorizationString(const QString& StringToSign);

protected:
    TCloudConnectionInfo* FConnectionInfo;
    QByteArray FSHAKey;
};

class TCloudSHA256Authentication : public TCloudAuthentication {
public:
    TCloudSHA256Authentication(TCloudConnectionInfo* ConnectionInfo, const QString& AuthorizationType);
    QString AuthorizationScheme() const override { return FAuthorizationType; }
    QByteArray HmacSign(const QByteArray& AKey, QByteArrayView AText) const override;

    static QString GetHashSHA256Hex(const QString& HashString);
    // Hashes the whole stream in blocks of 16 KiB and leaves it at its start.
    static QString GetStreamToHashSHA256Hex(QIODevice* Content);

protected:
    QString FAuthorizationType;
};

// Signature Version 4: the key material is "AWS4" followed by the secret key.
class TAmazonAWS4Authentication : public TCloudSHA256Authentication {
public:
    TAmazonAWS4Authentication(TCloudConnectionInfo* ConnectionInfo, bool AuthInHeader);
    void LoadSigningKey() override;
    using TCloudSHA256Authentication::BuildAuthorizationString;
    QString BuildAuthorizationString(const QString& StringToSign, const QString& DateISO, const QString& Region,
                                     const QString& SignedStrHeaders);
    // The hex signature of a string to sign for a date (YYYYMMDD) and region.
    QString Signature(const QString& StringToSign, const QString& DateISO, const QString& Region);
    bool AuthInHeader() const { return FAuthInHeader; }

private:
    CloudHash::HmacSha256Key& SigningKey(const QString& DateISO, const QString& Region);
    bool FAuthInHeader;
    // The derived key changes only with the date and region: kept for the last pair.
    QString FKeyDate, FKeyRegion;
    std::unique_ptr<CloudHash::HmacSha256Key> FKey;
};

// The request pipeline: builds, signs and sends one request per call.
class TCloudService {
public:
    TCloudService(TCloudConnectionInfo* ConnectionInfo, TCloudAuthentication* Authenticator);
    virtual ~TCloudService();
    TCloudService(const TCloudService&) = delete;
    TCloudService& operator=(const TCloudService&) = delete;

    TCloudConnectionInfo* GetConnectionInfo() const { return FConnectionInfo; }

    virtual QString EncodeNameValue(const QString& AValue, bool ForURL);
    virtual QStringList GetRequiredHeaderNames() = 0;
    virtual QString GetCanonicalizedHeaderPrefix() = 0;
    virtual void SortQueryParams(QStringList& QueryParameters);
    virtual void SortHeaders(QStringList& Headers);
    virtual QString MakeQueryString(const QString& Prefix, const QStringList* QueryParameters, bool DoingURL,
                                    bool Sort);
    virtual QString MakeStringToSign(const QString& HTTPVerb, QStringList* Headers, const QString& URL);
    virtual QString MakeCanonicalQueryPart(const QStringList* QueryParameters);
    virtual QString MakeVerbLine(const QString& HTTPVerb) { return HTTPVerb + u'\n'; }
    virtual QString MakeCanonicalHeaders(const QStringList* Headers);
    virtual void ApplyRequestHeaders(const QStringList* Headers, TCloudHTTP& AHttp);
    virtual void SignRequest(TCloudHTTP& AHttp, QStringList* Headers, const QString& StringToSign);
    virtual QString URLEncodeValue(const QString& AValue);
    virtual void ReadResponseInfo(const TCloudHTTP& AHttp, TCloudResponseInfo* ResponseInfo);

    // The send operations. Each returns the transport of its request (status in
    // ResponseCode()); response texts go to ResponseText when given.
    std::unique_ptr<TCloudHTTP> SendHead(const QString& URL, QStringList* Headers, TCloudResponseInfo* ResponseInfo);
    std::unique_ptr<TCloudHTTP> SendGetToStream(const QString& URL, QStringList* Headers,
                                                TCloudResponseInfo* ResponseInfo, QIODevice* ResponseContent);
    std::unique_ptr<TCloudHTTP> SendGetText(const QString& URL, QStringList* Headers, TCloudResponseInfo* ResponseInfo,
                                            QString& ResponseText);
    std::unique_ptr<TCloudHTTP> SendGet(const QString& URL, QStringList* Headers, TCloudResponseInfo* ResponseInfo);
    std::unique_ptr<TCloudHTTP> SendPut(const QString& URL, QIODevice* Content, QStringList* Headers,
                                        TCloudResponseInfo* ResponseInfo, QString* ResponseText = nullptr);
    std::unique_ptr<TCloudHTTP> SendMerge(const QString& URL, QIODevice* Content, QStringList* Headers,
                                          TCloudResponseInfo* ResponseInfo);
    std::unique_ptr<TCloudHTTP> SendPost(const QString& URL, QIODevice* Content, QStringList* Headers,
                                         TCloudResponseInfo* ResponseInfo, QString* ResponseText = nullptr);
    std::unique_ptr<TCloudHTTP> SendDelete(const QString& URL, QStringList* Headers, TCloudResponseInfo* ResponseInfo,
                                           QString* ResponseText = nullptr);
    std::unique_ptr<TCloudHTTP> SendOptions(const QString& URL, QStringList* Headers, TCloudResponseInfo* ResponseInfo,
                                            QString* ResponseText = nullptr);

    // Progress of the next transfers (downloads); empty for none.
    void setOnReceiveData(TProgressoTransferencia AHandler) { FOnReceiveData = std::move(AHandler); }

protected:
    // A new transport configured from the connection info (steps 1 and 2 of a request).
    virtual std::unique_ptr<TCloudHTTP> OpenRequest();
    // The URL as it is signed and sent.
    virtual QString PrepareURL(const QString& URL) { return URL; }
    // Called after a completed exchange: true to send the request once more
    // (the hook may change the headers).
    virtual bool RetryRequest(const TCloudHTTP& AHttp, const QByteArray& ABody, QStringList* Headers, int AAttempt);

    // The query string of both variants; EqualsForEmpty writes "=" after a name without value.
    QString BuildQueryString(const QString& Prefix, const QStringList* QueryParameters, bool DoingURL, bool Sort,
                             bool EqualsForEmpty);

    std::unique_ptr<TCloudHTTP> IssueRequest(const QString& Verb, const QString& URL, QStringList* Headers,
                                             TCloudResponseInfo* ResponseInfo, QIODevice* Content,
                                             QIODevice* ResponseContent, QByteArray* ResponseBody);

    TCloudConnectionInfo* FConnectionInfo;
    std::unique_ptr<TCloudAuthentication> FAuthenticator;
    QChar FQueryStartChar = u'?';
    QChar FQueryParamKeyValueSeparator = u'=';
    QChar FQueryParamSeparator = u'&';
    bool FUseCanonicalizedHeaders = true;
    bool FUseCanonicalizedResource = true;
    bool FUseResourcePath = false;
    TProgressoTransferencia FOnReceiveData;
};

// Splits a URL into its parts (no validation beyond the scheme separator).
struct TCloudURL {
    QString Scheme, Host, Path, Query;  // Host includes a port when given; Query without "?"
    static TCloudURL Parse(const QString& AURL);  // raises EConvertError for a text without "://"
};
