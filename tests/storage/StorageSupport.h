#pragma once
// Shared pieces of the storage tests: the local S3 service's settings, bucket
// set-up, a platform with the executable moved into a test folder, and a small
// loopback HTTP server that misbehaves on request.
#include "AmazonAPI.h"
#include "ExecutavelEm.h"
#include "PosixPlatform.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace teste {

// The local S3 service (scripts/services/s3.sh env). Fails the test when absent.
bool S3Disponivel();
#define REQUER_S3()                                                                                      \
    do {                                                                                                 \
        if (!::teste::S3Disponivel())                                                                    \
            FAIL() << "local S3 service not configured: run scripts/services/s3.sh start and eval its env"; \
    } while (0)

// Connection settings of the release module pointed at the local service.
void ConfigurarLocal(TAmazonConnectionInfo& info);
// A fresh bucket name, unique to this process.
QString NovoBalde(const char* prefixo);
// Creates a bucket, optionally with versioning on. Raises on failure.
void CriarBalde(TAmazonStorageService& s3, const QString& balde, bool versionado);
// Uploads a text object; raises on failure.
void Enviar(TAmazonStorageService& s3, const QString& balde, const QString& chave, const QByteArray& conteudo);

// Sets an environment variable for one scope.
class VariavelAmbiente {
public:
    VariavelAmbiente(const char* nome, const QByteArray& valor);
    ~VariavelAmbiente();

private:
    const char* FNome;
    QByteArray FAnterior;
    bool FExistia;
};


QByteArray LerArquivo(const QString& caminho);
void GravarArquivo(const QString& caminho, const QByteArray& dados);

// A loopback HTTP server: each connection gets one request, answered by the handler.
class ServidorTeste {
public:
    // The handler writes the answer on the socket; it may stall while Ativo() holds.
    using Tratador = std::function<void(int fd, const QByteArray& pedido, ServidorTeste& servidor)>;
    explicit ServidorTeste(Tratador tratador);
    ~ServidorTeste();
    int Porta() const { return FPorta; }
    int Pedidos() const { return FPedidos; }
    bool Ativo() const { return !FParar; }
    static void Enviar(int fd, const QByteArray& dados);
    // "::127.0.0.1:<port>": every host and port goes to this server.
    QString ConnectTo() const;

private:
    void Aceitar();
    int FSocket = -1;
    int FPorta = 0;
    std::atomic<bool> FParar{false};
    std::atomic<int> FPedidos{0};
    Tratador FTratador;
    std::thread FThread;
    std::mutex FLock;
    std::vector<std::thread> FConexoes;
};

// A TCP port on loopback where nothing listens.
int PortaFechada();

} // namespace teste
