#include "StorageSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace teste {

bool S3Disponivel() {
    return !qEnvironmentVariableIsEmpty("DORVENTA_S3_ACCESS_KEY_ID") &&
           !qEnvironmentVariableIsEmpty("DORVENTA_S3_CONNECT_TO");
}

void ConfigurarLocal(TAmazonConnectionInfo& info) {
    info.setAccountName(qEnvironmentVariable("DORVENTA_S3_ACCESS_KEY_ID"));
    info.setAccountKey(qEnvironmentVariable("DORVENTA_S3_SECRET_ACCESS_KEY"));
    info.setStorageEndpoint(AmazonHosts::DashRegional(QStringLiteral("sa-east-1")));
    info.setUseDefaultEndpoints(false);
    info.setProtocol(qEnvironmentVariable("DORVENTA_S3_PROTOCOL", QStringLiteral("https")));
    info.setConnectTo(qEnvironmentVariable("DORVENTA_S3_CONNECT_TO"));
    info.setCAFile(qEnvironmentVariable("DORVENTA_S3_CA_FILE"));
}

QString NovoBalde(const char* prefixo) {
    static std::atomic<int> contador{0};
    return QStringLiteral("%1-%2-%3-%4")
        .arg(QLatin1String(prefixo))
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch() % 1000000)
        .arg(++contador);
}

void CriarBalde(TAmazonStorageService& s3, const QString& balde, bool versionado) {
    TAmazonConnectionInfo* ci = s3.GetConnectionInfo();
    QStringList h = s3.InitHeaders(balde);
    TCloudResponseInfo info;
    auto http = s3.SendPut(ci->StorageURL(balde) + u'/', nullptr, &h, &info);
    if (http->ResponseCode() != 200)
        throw Exception(QStringLiteral("bucket %1 not created: %2").arg(balde).arg(http->ResponseCode()));
    if (!versionado) return;
    QByteArray corpo = "<VersioningConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                       "<Status>Enabled</Status></VersioningConfiguration>";
    QBuffer conteudo(&corpo);
    conteudo.open(QIODevice::ReadOnly);
    QStringList hv = s3.InitHeaders(balde);
    NameValue::SetValue(hv, QStringLiteral("x-amz-content-sha256"), CloudHash::Sha256Hex(corpo));
    auto v = s3.SendPut(ci->StorageURL(balde) + QStringLiteral("/?versioning"), &conteudo, &hv, &info);
    if (v->ResponseCode() != 200)
        throw Exception(QStringLiteral("versioning of %1 not set: %2").arg(balde).arg(v->ResponseCode()));
}

void Enviar(TAmazonStorageService& s3, const QString& balde, const QString& chave, const QByteArray& conteudo) {
    TCloudResponseInfo info;
    if (!s3.UploadObject(balde, chave, conteudo, false, nullptr, nullptr, amzbaPrivate, &info))
        throw Exception(QStringLiteral("upload of %1 failed: %2 %3").arg(chave).arg(info.StatusCode()).arg(info.StatusMessage()));
}

VariavelAmbiente::VariavelAmbiente(const char* nome, const QByteArray& valor)
    : FNome(nome), FAnterior(qgetenv(nome)), FExistia(qEnvironmentVariableIsSet(nome)) {
    if (valor.isNull()) qunsetenv(nome);
    else qputenv(nome, valor);
}

VariavelAmbiente::~VariavelAmbiente() {
    if (FExistia) qputenv(FNome, FAnterior);
    else qunsetenv(FNome);
}

QByteArray LerArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

void GravarArquivo(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
        throw Exception(QStringLiteral("cannot write %1").arg(caminho));
}

// --- loopback server -----------------------------------------------------------

ServidorTeste::ServidorTeste(Tratador tratador) : FTratador(std::move(tratador)) {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    ::setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FSocket, 16) != 0)
        throw Exception(QStringLiteral("test server: cannot listen"));
    socklen_t len = sizeof a;
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &len);
    FPorta = ntohs(a.sin_port);
    FThread = std::thread([this] { Aceitar(); });
}

ServidorTeste::~ServidorTeste() {
    FParar = true;
    ::shutdown(FSocket, SHUT_RDWR);
    FThread.join();
    ::close(FSocket);
    std::lock_guard g(FLock);
    for (auto& t : FConexoes) t.join();
}

QString ServidorTeste::ConnectTo() const { return QStringLiteral("::127.0.0.1:%1").arg(FPorta); }

void ServidorTeste::Enviar(int fd, const QByteArray& dados) {
    qsizetype feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::send(fd, dados.constData() + feito, static_cast<size_t>(dados.size() - feito), MSG_NOSIGNAL);
        if (n <= 0) return;
        feito += n;
    }
}

void ServidorTeste::Aceitar() {
    while (!FParar) {
        pollfd p{FSocket, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept(FSocket, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard g(FLock);
        FConexoes.emplace_back([this, fd] {
            QByteArray pedido;
            char buf[4096];
            // Headers, then as much body as Content-Length announces.
            while (!pedido.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                pedido.append(buf, n);
            }
            const qsizetype fim = pedido.indexOf("\r\n\r\n");
            qsizetype tamanho = 0;
            for (const QByteArray& linha : pedido.left(fim).split('\n'))
                if (linha.toLower().startsWith("content-length:")) tamanho = linha.mid(15).trimmed().toLongLong();
            while (fim >= 0 && pedido.size() - fim - 4 < tamanho) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                pedido.append(buf, n);
            }
            ++FPedidos;
            FTratador(fd, pedido, *this);
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        });
    }
}

int PortaFechada() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

} // namespace teste
