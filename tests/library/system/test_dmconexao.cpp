// Per-thread connections of the connection module, on the private Firebird server.
#include "BancoTeste.h"
#include "uDmConexao.h"
#include "uTConfiguracaoSistema.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A TCP forwarder in front of the real server: until it starts, nothing listens on
// its port, which is what a client sees of a server that is down.
class TEncaminhador {
public:
    explicit TEncaminhador(int destino) : FDestino(destino) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        FPorta = ntohs(a.sin_port);
        ::close(s);
    }
    ~TEncaminhador() { Parar(); }
    int Porta() const { return FPorta; }

    void Iniciar() {
        FEscuta = ::socket(AF_INET, SOCK_STREAM, 0);
        int um = 1;
        ::setsockopt(FEscuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a = endereco(FPorta);
        if (::bind(FEscuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FEscuta, 8) != 0)
            throw std::runtime_error("cannot listen");
        FAceitar = std::thread([this] {
            for (;;) {
                const int c = ::accept(FEscuta, nullptr, nullptr);
                if (c < 0) return;
                FLigacoes.emplace_back([this, c] { Bombear(c); });
            }
        });
    }

    void Parar() {
        if (FEscuta < 0) return;
        FParar = true;
        ::shutdown(FEscuta, SHUT_RDWR);
        ::close(FEscuta);
        FEscuta = -1;
        FAceitar.join();
        for (auto& t : FLigacoes) t.join();
    }

private:
    static sockaddr_in endereco(int porta) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    void Bombear(int cliente) {
        const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = endereco(FDestino);
        if (::connect(servidor, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            pollfd fds[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
            char buf[65536];
            while (!FParar) {
                if (::poll(fds, 2, 100) <= 0) continue;
                bool fim = false;
                for (int i = 0; i < 2 && !fim; ++i) {
                    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                    if (n <= 0 || ::write(fds[1 - i].fd, buf, static_cast<size_t>(n)) != n) fim = true;
                }
                if (fim) break;
            }
        }
        ::close(servidor);
        ::close(cliente);
    }

    int FDestino;
    int FPorta = 0;
    int FEscuta = -1;
    std::atomic<bool> FParar{false};
    std::thread FAceitar;
    std::vector<std::thread> FLigacoes;
};

class DmConexaoTeste : public ::testing::Test {
protected:
    void SetUp() override {
        plataforma = std::make_unique<platform::ScopedPlatform>(
            std::make_unique<TPlataformaTeste>("C:\\Dorventa\\exe\\DorventaERP.exe"));
        banco.ConfigurarSistema();
    }

    std::unique_ptr<platform::ScopedPlatform> plataforma;
    TBancoTeste banco;
};

QString Consultar(TFDConnection* c, const QString& sql) {
    TFDQuery q(c);
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0).AsString();
}

TEST_F(DmConexaoTeste, UmaConexaoPorThread) {
    TdmConexao dm;
    TFDConnection* a = dm.getConexaoThread();
    EXPECT_EQ(dm.getConexaoThread(), a);
    EXPECT_TRUE(a->Connected());
    EXPECT_TRUE(a->ConnectionName().startsWith(QLatin1String("Conexao FDConnection DORVENTAERP ")));
    static const QRegularExpression formato(QStringLiteral("^Conexao FDConnection DORVENTAERP \\d+$"));
    EXPECT_TRUE(formato.match(a->ConnectionName()).hasMatch()) << a->ConnectionName().toStdString();
    EXPECT_EQ(a->ConnectionName(), TdmConexao::NomeConexaoThread());

    TFDConnection* b = nullptr;
    TFDConnection* b2 = nullptr;
    QString nomeB;
    std::thread t([&] {
        b = dm.getConexaoThread();
        b2 = dm.getConexaoThread();
        nomeB = Consultar(b, QStringLiteral("SELECT MON$ATTACHMENT_NAME FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    });
    t.join();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b, b2);
    EXPECT_NE(b->ConnectionName(), a->ConnectionName());
    // two attachments of the server, not one shared
    EXPECT_NE(Consultar(a, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")),
              Consultar(b, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")));
    EXPECT_TRUE(nomeB.endsWith(QLatin1String(".fdb"))) << nomeB.toStdString();
}

TEST_F(DmConexaoTeste, ServidorForaDoArETentadoDeNovoNaChamadaSeguinte) {
    const QString servidor = TBancoTeste::Servidor();   // "127.0.0.1/port"
    TEncaminhador encaminhador(servidor.section(QLatin1Char('/'), 1).toInt());
    ConfiguracaoSistema().set_sistema_bd_servidor(QStringLiteral("127.0.0.1/") + QString::number(encaminhador.Porta()));
    {
        TdmConexao dm;
        try {
            dm.getConexaoThread();
            FAIL() << "connected to a port where nothing listens";
        } catch (const EFDDBEngineException& e) {
            EXPECT_FALSE(e.Message().isEmpty());
            EXPECT_FALSE(e.Message().contains(TBancoTeste::Senha()));
        }
        encaminhador.Iniciar();
        TFDConnection* c = dm.getConexaoThread();
        EXPECT_EQ(Consultar(c, QStringLiteral("SELECT COUNT(*) FROM PARAMETRO")), QStringLiteral("12"));
        EXPECT_EQ(dm.getConexaoThread(), c);
    }
    encaminhador.Parar();
}

TEST_F(DmConexaoTeste, SemServidorAbreOArquivoPeloMotorEmbutido) {
    TBancoTeste proprio;   // a file the server has never opened
    ConfiguracaoSistema().set_sistema_bd_servidor(QString());
    ConfiguracaoSistema().set_sistema_bd_endereco(proprio.Arquivo());
    TdmConexao dm;
    TFDConnection* c = dm.getConexaoThread();
    EXPECT_EQ(Consultar(c, QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
              QString());
    EXPECT_EQ(Consultar(c, QStringLiteral("SELECT COUNT(*) FROM PARAMETRO")), QStringLiteral("12"));
}

} // namespace
