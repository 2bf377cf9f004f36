#include "CloudAPI.h"
#include "WriteAll.h"

#include <QIODevice>
#include <QStringDecoder>
#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

QString CloudUtf8(QByteArrayView AUtf8) {
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return d.decode(AUtf8);
}

// ---------------------------------------------------------------------------
// Name=value lines

namespace NameValue {

QString Name(const QString& pLinha) {
    const qsizetype i = pLinha.indexOf(u'=');
    return i < 0 ? pLinha : pLinha.left(i);
}

QString Value(const QString& pLinha) {
    const qsizetype i = pLinha.indexOf(u'=');
    return i < 0 ? QString() : pLinha.mid(i + 1);
}

qsizetype IndexOfName(const QStringList& pLista, const QString& pNome) {
    for (qsizetype i = 0; i < pLista.size(); ++i) {
        const QString& l = pLista[i];
        const qsizetype eq = l.indexOf(u'=');
        if (eq == pNome.size() && QStringView(l).left(eq).compare(pNome, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString Values(const QStringList& pLista, const QString& pNome) {
    const qsizetype i = IndexOfName(pLista, pNome);
    return i < 0 ? QString() : Value(pLista[i]);
}

void SetValue(QStringList& pLista, const QString& pNome, const QString& pValor) {
    const qsizetype i = IndexOfName(pLista, pNome);
    const QString linha = pNome + u'=' + pValor;
    if (i < 0) pLista << linha;
    else pLista[i] = linha;
}

} // namespace NameValue

// ---------------------------------------------------------------------------
// Digests (OpenSSL: several times faster than Qt's SHA-256 on this hardware)

namespace CloudHash {
namespace {

// Fetched once: the implicit fetch of EVP_sha256() costs more than hashing a short text.
const EVP_MD* Sha256Md() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md ? md : EVP_sha256();
}

QByteArray Digest(const EVP_MD* md, QByteArrayView dados) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(dados.data(), static_cast<size_t>(dados.size()), out, &n, md, nullptr) != 1)
        throw Exception(QStringLiteral("Falha ao calcular o resumo criptográfico."));
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(n));
}

} // namespace

QByteArray Sha256(QByteArrayView pDados) { return Digest(Sha256Md(), pDados); }
QString Sha256Hex(QByteArrayView pDados) { return QString::fromLatin1(Sha256(pDados).toHex()); }
QByteArray Md5(QByteArrayView pDados) { return Digest(EVP_md5(), pDados); }

QByteArray HmacSha256(QByteArrayView pChave, QByteArrayView pDados) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!HMAC(EVP_sha256(), pChave.data(), static_cast<int>(pChave.size()),
              reinterpret_cast<const unsigned char*>(pDados.data()), static_cast<size_t>(pDados.size()), out, &n))
        throw Exception(QStringLiteral("Falha ao calcular o HMAC."));
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(n));
}

HmacSha256Key::HmacSha256Key(QByteArrayView pChave)
    : FInner(EVP_MD_CTX_new()), FOuter(EVP_MD_CTX_new()), FTrabalho(EVP_MD_CTX_new()) {
    unsigned char bloco[64] = {};
    if (pChave.size() > 64) {
        const QByteArray h = Sha256(pChave);
        std::memcpy(bloco, h.constData(), static_cast<size_t>(h.size()));
    } else {
        std::memcpy(bloco, pChave.data(), static_cast<size_t>(pChave.size()));
    }
    unsigned char ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
        ipad[i] = static_cast<unsigned char>(bloco[i] ^ 0x36);
        opad[i] = static_cast<unsigned char>(bloco[i] ^ 0x5c);
    }
    auto* in = static_cast<EVP_MD_CTX*>(FInner);
    auto* out = static_cast<EVP_MD_CTX*>(FOuter);
    const bool ok = in && out && FTrabalho && EVP_DigestInit_ex(in, Sha256Md(), nullptr) == 1 &&
                    EVP_DigestUpdate(in, ipad, 64) == 1 && EVP_DigestInit_ex(out, Sha256Md(), nullptr) == 1 &&
                    EVP_DigestUpdate(out, opad, 64) == 1;
    OPENSSL_cleanse(bloco, sizeof bloco);
    OPENSSL_cleanse(ipad, sizeof ipad);
    OPENSSL_cleanse(opad, sizeof opad);
    if (!ok) throw Exception(QStringLiteral("Falha ao preparar o HMAC."));
}

HmacSha256Key::~HmacSha256Key() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(FInner));
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(FOuter));
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(FTrabalho));
}

QByteArray HmacSha256Key::Sign(QByteArrayView pDados) {
    auto* t = static_cast<EVP_MD_CTX*>(FTrabalho);
    unsigned char interno[32], externo[32];
    unsigned int n = 0;
    const bool ok = EVP_MD_CTX_copy_ex(t, static_cast<EVP_MD_CTX*>(FInner)) == 1 &&
                    EVP_DigestUpdate(t, pDados.data(), static_cast<size_t>(pDados.size())) == 1 &&
                    EVP_DigestFinal_ex(t, interno, &n) == 1 &&
                    EVP_MD_CTX_copy_ex(t, static_cast<EVP_MD_CTX*>(FOuter)) == 1 &&
                    EVP_DigestUpdate(t, interno, sizeof interno) == 1 && EVP_DigestFinal_ex(t, externo, &n) == 1;
    if (!ok) throw Exception(QStringLiteral("Falha ao calcular o HMAC."));
    return QByteArray(reinterpret_cast<const char*>(externo), sizeof externo);
}

Incremental::Incremental(Algoritmo pAlgoritmo) : FCtx(EVP_MD_CTX_new()) {
    auto* ctx = static_cast<EVP_MD_CTX*>(FCtx);
    if (!ctx || EVP_DigestInit_ex(ctx, pAlgoritmo == MD5 ? EVP_md5() : EVP_sha256(), nullptr) != 1)
        throw Exception(QStringLiteral("Falha ao iniciar o resumo criptográfico."));
}

Incremental::~Incremental() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(FCtx)); }

void Incremental::Add(const char* pDados, qint64 pTamanho) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(FCtx), pDados, static_cast<size_t>(pTamanho));
}

QByteArray Incremental::Result() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(FCtx), out, &n);
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(n));
}

} // namespace CloudHash

// ---------------------------------------------------------------------------
// Connection info and response record

TCloudConnectionInfo::TCloudConnectionInfo(QObject* AOwner) : QObject(AOwner) {}

bool TCloudConnectionInfo::ProtocolStored() const {
    return FProtocol.compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0;
}

void TCloudResponseInfo::Assign(const TCloudResponseInfo* ASource) {
    if (!ASource)
        throw EConvertError(QStringLiteral("Invalid source class. %1 object expected.").arg(QStringLiteral("TCloudResponseInfo")));
    FStatusCode = ASource->FStatusCode;
    FStatusMessage = ASource->FStatusMessage;
    FHeaders = ASource->FHeaders;
}

QString TCloudHTTPResponse::HeaderValue(const QString& AName) const {
    for (auto it = Headers.crbegin(); it != Headers.crend(); ++it)
        if (it->first.compare(AName, Qt::CaseInsensitive) == 0) return it->second;
    return QString();
}

TCloudURL TCloudURL::Parse(const QString& AURL) {
    const qsizetype sep = AURL.indexOf(QStringLiteral("://"));
    if (sep <= 0) throw EConvertError(QStringLiteral("URL inválida: \"%1\"").arg(AURL));
    TCloudURL u;
    u.Scheme = AURL.left(sep);
    QString rest = AURL.mid(sep + 3);
    if (const qsizetype h = rest.indexOf(u'#'); h >= 0) rest.truncate(h);
    qsizetype end = rest.size();
    for (QChar c : {QChar(u'/'), QChar(u'?')})
        if (const qsizetype i = rest.indexOf(c); i >= 0) end = std::min(end, i);
    u.Host = rest.left(end);
    rest = rest.mid(end);
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0) {
        u.Query = rest.mid(q + 1);
        rest.truncate(q);
    }
    u.Path = rest;
    return u;
}

// ---------------------------------------------------------------------------
// Transport

namespace {

constexpr qsizetype kErrorBodyLimit = 1 << 20;

void CurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct ShareDeleter {
    void operator()(CURLSH* s) const { curl_share_cleanup(s); }
};

// Connections, DNS answers and TLS sessions, shared by the transports of one thread
// (libcurl does not allow one connection cache to be used by concurrent threads).
CURLSH* ThreadShare() {
    thread_local std::unique_ptr<CURLSH, ShareDeleter> share = [] {
        CurlGlobalInit();
        CURLSH* s = curl_share_init();
        if (s) {
            curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
            curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
        return std::unique_ptr<CURLSH, ShareDeleter>(s);
    }();
    return share.get();
}

QString StandardReason(int code) {
    switch (code) {
    case 100: return QStringLiteral("Continue");
    case 200: return QStringLiteral("OK");
    case 204: return QStringLiteral("No Content");
    case 206: return QStringLiteral("Partial Content");
    case 301: return QStringLiteral("Moved Permanently");
    case 304: return QStringLiteral("Not Modified");
    case 307: return QStringLiteral("Temporary Redirect");
    case 400: return QStringLiteral("Bad Request");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 409: return QStringLiteral("Conflict");
    case 412: return QStringLiteral("Precondition Failed");
    case 416: return QStringLiteral("Requested Range Not Satisfiable");
    case 500: return QStringLiteral("Internal Server Error");
    case 503: return QStringLiteral("Service Unavailable");
    default: return QString();
    }
}

} // namespace

struct TCloudHTTP::Transfer {
    QIODevice* Source = nullptr;
    qint64 SourceStart = 0;
    QIODevice* Sink = nullptr;
    QByteArray Body;
    QString WriteError;
    std::exception_ptr Error;
    qint64 LastReported = -1;
    // Time of the last byte received or handed over for sending; the request is
    // abandoned when the transport's time-out passes without one.
    std::chrono::steady_clock::time_point LastData = std::chrono::steady_clock::now();
    bool Stalled = false;
};

TCloudHTTP::TCloudHTTP(QObject* AOwner) : QObject(AOwner) {
    CurlGlobalInit();
    FCurl = curl_easy_init();
    if (!FCurl) throw ENetHTTPClientException(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
}

TCloudHTTP::~TCloudHTTP() { curl_easy_cleanup(static_cast<CURL*>(FCurl)); }

void TCloudHTTP::SetCustomHeader(const QString& AName, const QString& AValue) {
    for (auto& h : FCustomHeaders)
        if (h.first.compare(AName, Qt::CaseInsensitive) == 0) {
            h.second = AValue;
            return;
        }
    FCustomHeaders.append({AName, AValue});
}

void TCloudHTTP::ClearCustomHeaders() { FCustomHeaders.clear(); }

void TCloudHTTP::SetAuthentication(const QString& AUser, const QString& APassword) {
    FUser = AUser;
    FPassword = APassword;
}

void TCloudHTTP::SetProxy(const QString& AHost, int APort, const QString& AUser, const QString& APassword) {
    FProxyHost = AHost;
    FProxyPort = APort;
    FProxyUser = AUser;
    FProxyPassword = APassword;
}

size_t TCloudHTTP::OnHeader(char* b, size_t size, size_t n, void* self) {
    auto* http = static_cast<TCloudHTTP*>(self);
    const size_t len = size * n;
    http->FTransfer->LastData = std::chrono::steady_clock::now();
    const QString line = QString::fromLatin1(b, static_cast<qsizetype>(len)).trimmed();
    if (line.startsWith(QStringLiteral("HTTP/"))) {
        // A new response (after 100 Continue or a redirect): start over.
        http->FResponse = TCloudHTTPResponse();
        const QStringList parts = line.split(u' ');
        if (parts.size() >= 2) http->FResponse.StatusCode = parts[1].toInt();
        if (parts.size() >= 3) http->FResponse.StatusText = line.section(u' ', 2);
    } else if (const qsizetype c = line.indexOf(u':'); c > 0) {
        http->FResponse.Headers.append({line.left(c).trimmed(), line.mid(c + 1).trimmed()});
    }
    return len;
}

size_t TCloudHTTP::OnWrite(char* b, size_t size, size_t n, void* self) {
    auto* http = static_cast<TCloudHTTP*>(self);
    Transfer& t = *http->FTransfer;
    const qint64 len = static_cast<qint64>(size * n);
    t.LastData = std::chrono::steady_clock::now();
    if (http->FHoldErrorBody && http->FResponse.StatusCode >= 300) {
        const qint64 room = std::max<qint64>(0, kErrorBodyLimit - http->FErrorBody.size());
        http->FErrorBody.append(b, static_cast<qsizetype>(std::min(room, len)));
        return static_cast<size_t>(len);
    }
    if (t.Sink) {
        if (!Files::writeAll(*t.Sink, QByteArrayView(b, len))) {
            t.WriteError = t.Sink->errorString();
            return 0;  // aborts the transfer
        }
        return static_cast<size_t>(len);
    }
    t.Body.append(b, static_cast<qsizetype>(len));
    return static_cast<size_t>(len);
}

size_t TCloudHTTP::OnRead(char* b, size_t size, size_t n, void* self) {
    auto* http = static_cast<TCloudHTTP*>(self);
    QIODevice* src = http->FTransfer->Source;
    if (!src) return 0;
    const qint64 r = src->read(b, static_cast<qint64>(size * n));
    if (r < 0) {
        http->FTransfer->WriteError = src->errorString();
        return CURL_READFUNC_ABORT;
    }
    if (r > 0) http->FTransfer->LastData = std::chrono::steady_clock::now();
    return static_cast<size_t>(r);
}

int TCloudHTTP::OnSeek(void* self, long long offset, int origin) {
    auto* http = static_cast<TCloudHTTP*>(self);
    Transfer& t = *http->FTransfer;
    if (!t.Source || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    return t.Source->seek(t.SourceStart + offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

int TCloudHTTP::OnProgress(void* self, long long dltotal, long long dlnow, long long, long long) {
    auto* http = static_cast<TCloudHTTP*>(self);
    Transfer& t = *http->FTransfer;
    if (std::chrono::steady_clock::now() - t.LastData >= std::chrono::seconds(std::max(http->FTimeout, 1))) {
        t.Stalled = true;
        return 1;
    }
    const int status = http->FResponse.StatusCode;
    if (!http->FOnReceiveData || status < 200 || status >= 300 || dlnow == t.LastReported) return 0;
    t.LastReported = dlnow;
    try {
        http->FOnReceiveData(dlnow, dltotal);
    } catch (...) {
        t.Error = std::current_exception();
        return 1;  // aborts the transfer; the error is raised after it
    }
    return 0;
}

QByteArray TCloudHTTP::Execute(const QString& AVerb, const QString& AURL, QIODevice* Source,
                               QIODevice* AResponseContent) {
    CURL* c = static_cast<CURL*>(FCurl);
    curl_easy_reset(c);
    FResponse = TCloudHTTPResponse();
    FErrorBody.clear();

    Transfer t;
    t.Source = Source;
    t.SourceStart = Source ? Source->pos() : 0;
    t.Sink = AResponseContent;
    FTransfer = &t;
    struct Reset {
        TCloudHTTP* h;
        ~Reset() { h->FTransfer = nullptr; }
    } reset{this};

    char errbuf[CURL_ERROR_SIZE] = {};
    const QByteArray url = AURL.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_SHARE, ThreadShare());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);  // keys may hold "." and ".." segments
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::clamp(FTimeout, 1, 30)));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = FCAFile.toLocal8Bit();
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());

    const QByteArray proxy = FProxyHost.toUtf8(), proxyUser = FProxyUser.toUtf8(),
                     proxyPassword = FProxyPassword.toUtf8();
    if (!proxy.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(FProxyPort));
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }
    const QByteArray user = FUser.toUtf8(), password = FPassword.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    struct SList {
        curl_slist* p = nullptr;
        ~SList() { curl_slist_free_all(p); }
        bool add(const QByteArray& s) {
            curl_slist* n = curl_slist_append(p, s.constData());
            if (!n) return false;
            p = n;
            return true;
        }
    } headers, connectTo;
    for (const auto& h : FCustomHeaders) {
        // "Name;" is libcurl's way to send a header with an empty value.
        const QByteArray line = h.second.isEmpty() ? h.first.toUtf8() + ';' : h.first.toUtf8() + ": " + h.second.toUtf8();
        if (!headers.add(line)) throw ENetHTTPClientException(QStringLiteral("Memória insuficiente."));
    }
    // Small bodies go at once; large ones wait for the server's "100 Continue", so
    // that a refusal does not cost the whole upload.
    if (Source && Source->size() - t.SourceStart < 1024 * 1024 && !headers.add("Expect:"))
        throw ENetHTTPClientException(QStringLiteral("Memória insuficiente."));
    if (headers.p) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.p);
    for (const QString& entry : FConnectTo.split(u',', Qt::SkipEmptyParts))
        if (!connectTo.add(entry.trimmed().toUtf8())) throw ENetHTTPClientException(QStringLiteral("Memória insuficiente."));
    if (connectTo.p) curl_easy_setopt(c, CURLOPT_CONNECT_TO, connectTo.p);

    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TCloudHTTP::OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TCloudHTTP::OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &TCloudHTTP::OnRead);
    curl_easy_setopt(c, CURLOPT_READDATA, this);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, &TCloudHTTP::OnSeek);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TCloudHTTP::OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const qint64 size = Source ? Source->size() - t.SourceStart : 0;
    const QByteArray verb = AVerb.toUpper().toLatin1();
    if (verb == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (verb == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    } else if (verb == "PUT" || Source) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        if (verb != "PUT") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.constData());
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.constData());
    }

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_SHARE, nullptr);
    long code = 0, conexoes = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &conexoes);
    FNewConnections = static_cast<int>(conexoes);
    if (code != 0) FResponse.StatusCode = static_cast<int>(code);
    if (FResponse.StatusText.isEmpty()) FResponse.StatusText = StandardReason(FResponse.StatusCode);

    if (t.Error) std::rethrow_exception(t.Error);
    if (t.Stalled)
        throw ENetHTTPClientException(QStringLiteral("Erro de comunicação com o servidor (%1): nenhum dado em %2 s")
                                          .arg(static_cast<int>(CURLE_OPERATION_TIMEDOUT))
                                          .arg(std::max(FTimeout, 1)));
    if (!t.WriteError.isEmpty())
        throw EInOutError(QStringLiteral("Erro ao gravar os dados recebidos: %1").arg(t.WriteError));
    if (rc != CURLE_OK) {
        const QString detail = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
        throw ENetHTTPClientException(QStringLiteral("Erro de comunicação com o servidor (%1): %2")
                                          .arg(static_cast<int>(rc))
                                          .arg(detail));
    }
    return t.Body;
}

QString TCloudHTTP::BodyText(const QByteArray& ABody) {
    if (ABody.startsWith("\xFF\xFE") || ABody.startsWith("\xFE\xFF")) {
        const bool le = static_cast<unsigned char>(ABody[0]) == 0xFF;
        QString s;
        for (qsizetype i = 2; i + 1 < ABody.size(); i += 2) {
            const auto a = static_cast<unsigned char>(ABody[i]), b = static_cast<unsigned char>(ABody[i + 1]);
            s.append(QChar(le ? char16_t(a | (b << 8)) : char16_t(b | (a << 8))));
        }
        return s;
    }
    if (ABody.startsWith("\xEF\xBB\xBF")) return CloudUtf8(QByteArrayView(ABody).sliced(3));
    return CloudUtf8(ABody);
}

QString TCloudHTTP::Get(const QString& AURL) { return BodyText(Execute(QStringLiteral("GET"), AURL, nullptr, nullptr)); }
void TCloudHTTP::Get(const QString& AURL, QIODevice* AResponseContent) {
    Execute(QStringLiteral("GET"), AURL, nullptr, AResponseContent);
}
QString TCloudHTTP::Put(const QString& AURL, QIODevice* Source) {
    return BodyText(Execute(QStringLiteral("PUT"), AURL, Source, nullptr));
}
QString TCloudHTTP::Put(const QString& AURL) { return BodyText(Execute(QStringLiteral("PUT"), AURL, nullptr, nullptr)); }
QString TCloudHTTP::Delete(const QString& AURL) {
    return BodyText(Execute(QStringLiteral("DELETE"), AURL, nullptr, nullptr));
}
QString TCloudHTTP::Delete(const QString& AURL, QIODevice* AResponseStream) {
    Execute(QStringLiteral("DELETE"), AURL, nullptr, AResponseStream);
    return QString();
}
QString TCloudHTTP::Post(const QString& AURL, QIODevice* Source) {
    return BodyText(Execute(QStringLiteral("POST"), AURL, Source, nullptr));
}
void TCloudHTTP::Head(const QString& AURL) { Execute(QStringLiteral("HEAD"), AURL, nullptr, nullptr); }
void TCloudHTTP::Merge(const QString& AURL, QIODevice* RequestStream) {
    Execute(QStringLiteral("MERGE"), AURL, RequestStream, nullptr);
}
QString TCloudHTTP::Options(const QString& AURL) {
    return BodyText(Execute(QStringLiteral("OPTIONS"), AURL, nullptr, nullptr));
}
void TCloudHTTP::Options(const QString& AURL, QIODevice* AResponseContent) {
    Execute(QStringLiteral("OPTIONS"), AURL, nullptr, AResponseContent);
}

// ---------------------------------------------------------------------------
// Authentication

TCloudAuthentication::TCloudAuthentication(TCloudConnectionInfo* ConnectionInfo) : FConnectionInfo(ConnectionInfo) {
    TCloudAuthentication::LoadSigningKey();
}

TCloudAuthentication::~TCloudAuthentication() {
    if (!FSHAKey.isEmpty()) OPENSSL_cleanse(FSHAKey.data(), static_cast<size_t>(FSHAKey.size()));
}

void TCloudAuthentication::LoadSigningKey() {
    if (!FSHAKey.isEmpty()) OPENSSL_cleanse(FSHAKey.data(), static_cast<size_t>(FSHAKey.size()));
    FSHAKey = FConnectionInfo ? FConnectionInfo->AccountKey().toUtf8() : QByteArray();
}

QString TCloudAuthentication::BuildAuthorizationString(const QString& StringToSign) {
    return QStringLiteral("%1 %2:%3")
        .arg(AuthorizationScheme(), FConnectionInfo->AccountName(),
             QString::fromLatin1(HmacSign(FSHAKey, StringToSign.toUtf8()).toBase64()));
}

TCloudSHA256Authentication::TCloudSHA256Authentication(TCloudConnectionInfo* ConnectionInfo,
                                                       const QString& AuthorizationType)
    : TCloudAuthentication(ConnectionInfo), FAuthorizationType(AuthorizationType) {}

QByteArray TCloudSHA256Authentication::HmacSign(const QByteArray& AKey, QByteArrayView AText) const {
    return CloudHash::HmacSha256(AKey, AText);
}

QString TCloudSHA256Authentication::GetHashSHA256Hex(const QString& HashString) {
    return CloudHash::Sha256Hex(HashString.toUtf8());
}

QString TCloudSHA256Authentication::GetStreamToHashSHA256Hex(QIODevice* Content) {
    CloudHash::Incremental h(CloudHash::Incremental::SHA256);
    Content->seek(0);
    QByteArray bloco(16384, Qt::Uninitialized);
    for (;;) {
        const qint64 n = Content->read(bloco.data(), bloco.size());
        if (n < 0) throw EInOutError(QStringLiteral("Erro de leitura: %1").arg(Content->errorString()));
        if (n == 0) break;
        h.Add(bloco.constData(), n);
    }
    Content->seek(0);
    return QString::fromLatin1(h.Result().toHex());
}

TAmazonAWS4Authentication::TAmazonAWS4Authentication(TCloudConnectionInfo* ConnectionInfo, bool AuthInHeader)
    : TCloudSHA256Authentication(ConnectionInfo, QStringLiteral("AWS4-HMAC-SHA256")), FAuthInHeader(AuthInHeader) {
    TAmazonAWS4Authentication::LoadSigningKey();
}

void TAmazonAWS4Authentication::LoadSigningKey() {
    TCloudAuthentication::LoadSigningKey();
    FSHAKey.prepend("AWS4");
    FKey.reset();
    FKeyDate.clear();
    FKeyRegion.clear();
}

CloudHash::HmacSha256Key& TAmazonAWS4Authentication::SigningKey(const QString& DateISO, const QString& Region) {
    if (!FKey || DateISO != FKeyDate || Region != FKeyRegion) {
        QByteArray k = HmacSign(FSHAKey, DateISO.toUtf8());
        for (const QByteArray& parte : {Region.toUtf8(), QByteArray("s3"), QByteArray("aws4_request")}) {
            QByteArray proximo = HmacSign(k, parte);
            OPENSSL_cleanse(k.data(), static_cast<size_t>(k.size()));
            k = std::move(proximo);
        }
        FKey = std::make_unique<CloudHash::HmacSha256Key>(k);
        OPENSSL_cleanse(k.data(), static_cast<size_t>(k.size()));
        FKeyDate = DateISO;
        FKeyRegion = Region;
    }
    return *FKey;
}

QString TAmazonAWS4Authentication::Signature(const QString& StringToSign, const QString& DateISO,
                                             const QString& Region) {
    return QString::fromLatin1(SigningKey(DateISO, Region).Sign(StringToSign.toUtf8()).toHex());
}

QString TAmazonAWS4Authentication::BuildAuthorizationString(const QString& StringToSign, const QString& DateISO,
                                                            const QString& Region, const QString& SignedStrHeaders) {
    return FAuthorizationType + QStringLiteral(" Credential=") + FConnectionInfo->AccountName() + u'/' + DateISO +
           u'/' + Region + QStringLiteral("/s3/aws4_request,SignedHeaders=") + SignedStrHeaders +
           QStringLiteral(",Signature=") + Signature(StringToSign, DateISO, Region);
}

// ---------------------------------------------------------------------------
// Request pipeline

namespace {

bool LessIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

} // namespace

QString CloudURLEncode(const QString& value, QByteArrayView extra) {
    static constexpr QByteArrayView unsafe = "*<>#%\"{}|\\^[]`";
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 33 || b > 126 || unsafe.contains(ch) || extra.contains(ch)) {
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        } else {
            out += QLatin1Char(ch);
        }
    }
    return out;
}

TCloudService::TCloudService(TCloudConnectionInfo* ConnectionInfo, TCloudAuthentication* Authenticator)
    : FConnectionInfo(ConnectionInfo), FAuthenticator(Authenticator) {}

TCloudService::~TCloudService() = default;

QString TCloudService::URLEncodeValue(const QString& AValue) { return CloudURLEncode(AValue, "="); }

QString TCloudService::EncodeNameValue(const QString& AValue, bool) { return URLEncodeValue(AValue); }

void TCloudService::SortQueryParams(QStringList& QueryParameters) {
    std::stable_sort(QueryParameters.begin(), QueryParameters.end(), [](const QString& a, const QString& b) {
        const int n = NameValue::Name(a).compare(NameValue::Name(b), Qt::CaseInsensitive);
        if (n != 0) return n < 0;
        return LessIgnoringCase(NameValue::Value(a), NameValue::Value(b));
    });
}

void TCloudService::SortHeaders(QStringList& Headers) { SortQueryParams(Headers); }

QString TCloudService::MakeQueryString(const QString& Prefix, const QStringList* QueryParameters, bool DoingURL,
                                       bool Sort) {
    return BuildQueryString(Prefix, QueryParameters, DoingURL, Sort, false);
}

QString TCloudService::BuildQueryString(const QString& Prefix, const QStringList* QueryParameters, bool DoingURL,
                                        bool Sort, bool EqualsForEmpty) {
    if (!QueryParameters || QueryParameters->isEmpty()) return Prefix;
    QStringList params = *QueryParameters;
    if (Sort) SortQueryParams(params);
    const QString start = DoingURL ? QStringLiteral("?") : (FQueryStartChar.isNull() ? QString() : QString(FQueryStartChar));
    const QChar kv = DoingURL ? QChar(u'=') : FQueryParamKeyValueSeparator;
    const QChar sep = DoingURL ? QChar(u'&') : FQueryParamSeparator;
    QString out = Prefix + start;
    QString previous;
    bool first = true;
    for (const QString& line : params) {
        const QString name = NameValue::Name(line).trimmed();
        const QString rawValue = NameValue::Value(line);
        const QString value = EncodeNameValue(first ? rawValue.trimmed() : rawValue, DoingURL);
        const QString encName = EncodeNameValue(name, DoingURL);
        if (first) {
            out += encName;
            if (EqualsForEmpty || !value.isEmpty()) out += kv + value;
            first = false;
        } else if (!previous.isEmpty() && previous.compare(name, Qt::CaseInsensitive) == 0) {
            out += (DoingURL ? QStringLiteral("%2c") : QStringLiteral(",")) + value;
        } else if (DoingURL && name.isEmpty()) {
            continue;
        } else {
            out += sep + encName;
            if (EqualsForEmpty || !value.isEmpty()) out += kv + value;
        }
        previous = name;
    }
    return out;
}

QString TCloudService::MakeCanonicalQueryPart(const QStringList* QueryParameters) {
    if (!FUseCanonicalizedResource || !QueryParameters || QueryParameters->isEmpty()) return QString();
    QString q = MakeQueryString(QString(), QueryParameters, false, true);
    if (!FQueryStartChar.isNull() && q.startsWith(FQueryStartChar)) q.remove(0, 1);
    return q;
}

QString TCloudService::MakeCanonicalHeaders(const QStringList* Headers) {
    if (!Headers) return QString();
    const QString prefix = GetCanonicalizedHeaderPrefix().toLower();
    QStringList lines;
    for (const QString& h : *Headers) {
        const QString name = NameValue::Name(h).toLower();
        if (!prefix.isEmpty() && name.startsWith(prefix)) lines << name + u':' + NameValue::Value(h).trimmed();
    }
    std::sort(lines.begin(), lines.end());
    QString out;
    for (const QString& l : lines) out += l + u'\n';
    return out;
}

QString TCloudService::MakeStringToSign(const QString& HTTPVerb, QStringList* Headers, const QString& URL) {
    QString out = MakeVerbLine(HTTPVerb);
    if (FUseCanonicalizedHeaders) out += MakeCanonicalHeaders(Headers);
    const TCloudURL u = TCloudURL::Parse(URL);
    if (FUseResourcePath) out += (u.Path.isEmpty() ? QStringLiteral("/") : u.Path) + u'\n';
    if (FUseCanonicalizedResource && !u.Query.isEmpty()) {
        const QStringList params = u.Query.split(u'&', Qt::SkipEmptyParts);
        out += MakeCanonicalQueryPart(&params);
    }
    return out;
}

void TCloudService::ApplyRequestHeaders(const QStringList* Headers, TCloudHTTP& AHttp) {
    if (!Headers) return;
    for (const QString& h : *Headers) AHttp.SetCustomHeader(NameValue::Name(h), NameValue::Value(h));
}

void TCloudService::SignRequest(TCloudHTTP& AHttp, QStringList*, const QString& StringToSign) {
    if (FAuthenticator)
        AHttp.SetCustomHeader(QStringLiteral("Authorization"), FAuthenticator->BuildAuthorizationString(StringToSign));
}

void TCloudService::ReadResponseInfo(const TCloudHTTP& AHttp, TCloudResponseInfo* ResponseInfo) {
    if (!ResponseInfo) return;
    ResponseInfo->setStatusCode(AHttp.ResponseCode());
    ResponseInfo->setStatusMessage(AHttp.ResponseText());
    QStringList headers;
    for (const auto& h : AHttp.Response().Headers) {
        const QString name = h.first.trimmed(), value = h.second.trimmed();
        const qsizetype i = NameValue::IndexOfName(headers, name);
        if (value.isEmpty()) {
            if (i >= 0) headers.removeAt(i);
        } else {
            NameValue::SetValue(headers, name, value);
        }
    }
    ResponseInfo->setHeaders(headers);
}

std::unique_ptr<TCloudHTTP> TCloudService::OpenRequest() {
    auto http = std::make_unique<TCloudHTTP>();
    if (!FConnectionInfo->RequestProxyHost().isEmpty())
        http->SetProxy(FConnectionInfo->RequestProxyHost(), FConnectionInfo->RequestProxyPort());
    http->SetConnectTo(FConnectionInfo->ConnectTo());
    http->SetCAFile(FConnectionInfo->CAFile());
    http->SetTimeout(FConnectionInfo->RequestTimeout());
    return http;
}

bool TCloudService::RetryRequest(const TCloudHTTP&, const QByteArray&, QStringList*, int) { return false; }

std::unique_ptr<TCloudHTTP> TCloudService::IssueRequest(const QString& Verb, const QString& URL, QStringList* Headers,
                                                        TCloudResponseInfo* ResponseInfo, QIODevice* Content,
                                                        QIODevice* ResponseContent, QByteArray* ResponseBody) {
    const QString url = PrepareURL(URL);
    const qint64 contentStart = Content ? Content->pos() : 0;
    for (int attempt = 1;; ++attempt) {
        auto http = OpenRequest();
        if (FAuthenticator) {
            const QString stringToSign = MakeStringToSign(Verb, Headers, url);
            SignRequest(*http, Headers, stringToSign);
        }
        ApplyRequestHeaders(Headers, *http);
        http->SetHoldErrorBody(ResponseContent != nullptr);
        http->SetOnReceiveData(FOnReceiveData);
        if (Content) Content->seek(contentStart);
        QByteArray body = http->Execute(Verb, url, Content, ResponseContent);
        if (RetryRequest(*http, ResponseContent ? http->ErrorBody() : body, Headers, attempt)) continue;
        if (ResponseContent && !http->ErrorBody().isEmpty()) {
            const QByteArray& e = http->ErrorBody();
            if (!Files::writeAll(*ResponseContent, e))
                throw EInOutError(QStringLiteral("Erro ao gravar os dados recebidos: %1").arg(ResponseContent->errorString()));
        }
        ReadResponseInfo(*http, ResponseInfo);
        if (ResponseBody) *ResponseBody = std::move(body);
        return http;
    }
}

std::unique_ptr<TCloudHTTP> TCloudService::SendHead(const QString& URL, QStringList* Headers,
                                                    TCloudResponseInfo* ResponseInfo) {
    return IssueRequest(QStringLiteral("HEAD"), URL, Headers, ResponseInfo, nullptr, nullptr, nullptr);
}

std::unique_ptr<TCloudHTTP> TCloudService::SendGetToStream(const QString& URL, QStringList* Headers,
                                                           TCloudResponseInfo* ResponseInfo,
                                                           QIODevice* ResponseContent) {
    return IssueRequest(QStringLiteral("GET"), URL, Headers, ResponseInfo, nullptr, ResponseContent, nullptr);
}

std::unique_ptr<TCloudHTTP> TCloudService::SendGetText(const QString& URL, QStringList* Headers,
                                                       TCloudResponseInfo* ResponseInfo, QString& ResponseText) {
    QByteArray body;
    auto http = IssueRequest(QStringLiteral("GET"), URL, Headers, ResponseInfo, nullptr, nullptr, &body);
    ResponseText = TCloudHTTP::BodyText(body);
    return http;
}

std::unique_ptr<TCloudHTTP> TCloudService::SendGet(const QString& URL, QStringList* Headers,
                                                   TCloudResponseInfo* ResponseInfo) {
    return IssueRequest(QStringLiteral("GET"), URL, Headers, ResponseInfo, nullptr, nullptr, nullptr);
}

namespace {
void SetText(QString* target, const QByteArray& body) {
    if (target) *target = TCloudHTTP::BodyText(body);
}
} // namespace

std::unique_ptr<TCloudHTTP> TCloudService::SendPut(const QString& URL, QIODevice* Content, QStringList* Headers,
                                                   TCloudResponseInfo* ResponseInfo, QString* ResponseText) {
    QByteArray body;
    auto http = IssueRequest(QStringLiteral("PUT"), URL, Headers, ResponseInfo, Content, nullptr, &body);
    SetText(ResponseText, body);
    return http;
}

std::unique_ptr<TCloudHTTP> TCloudService::SendMerge(const QString& URL, QIODevice* Content, QStringList* Headers,
                                                     TCloudResponseInfo* ResponseInfo) {
    return IssueRequest(QStringLiteral("MERGE"), URL, Headers, ResponseInfo, Content, nullptr, nullptr);
}

std::unique_ptr<TCloudHTTP> TCloudService::SendPost(const QString& URL, QIODevice* Content, QStringList* Headers,
                                                    TCloudResponseInfo* ResponseInfo, QString* ResponseText) {
    QByteArray body;
    auto http = IssueRequest(QStringLiteral("POST"), URL, Headers, ResponseInfo, Content, nullptr, &body);
    SetText(ResponseText, body);
    return http;
}

std::unique_ptr<TCloudHTTP> TCloudService::SendDelete(const QString& URL, QStringList* Headers,
                                                      TCloudResponseInfo* ResponseInfo, QString* ResponseText) {
    QByteArray body;
    auto http = IssueRequest(QStringLiteral("DELETE"), URL, Headers, ResponseInfo, nullptr, nullptr, &body);
    SetText(ResponseText, body);
    return http;
}

std::unique_ptr<TCloudHTTP> TCloudService::SendOptions(const QString& URL, QStringList* Headers,
                                                       TCloudResponseInfo* ResponseInfo, QString* ResponseText) {
    QByteArray body;
    auto http = IssueRequest(QStringLiteral("OPTIONS"), URL, Headers, ResponseInfo, nullptr, nullptr, &body);
    SetText(ResponseText, body);
    return http;
}
