// The FTP client against the local pure-ftpd (scripts/services/ftp.sh): folders,
// listing, size and retrieval; every failure leaves the destination as it was.
#include "ClienteFTP.h"
#include "LimiteTamanhoArquivo.h"
#include "ServidorFTP.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using teste::ServidorFTP;

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

QByteArray Aleatorio(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(b.data()), n / 4);
    return b;
}

QByteArray Ler(const QString& c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ClienteFTPTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        REQUER_FTP(FServidor);
        FPasta = FServidor.PastaPropria(QStringLiteral("cliente"));
    }
    void TearDown() override { QDir(FServidor.Raiz + u'/' + FPasta).removeRecursively(); }
    void Configurar(TClienteFTP& c) const {
        c.Host = FServidor.Host;
        c.Porta = FServidor.Porta;
        c.Usuario = FServidor.Usuario;
        c.setSenha(FServidor.Senha);
    }
    QString Destino() const { return FDir.filePath(QStringLiteral("destino.bin")); }
    QStringList Arquivos() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden); }

    ServidorFTP FServidor = ServidorFTP::Local();
    QString FPasta;
    QTemporaryDir FDir;
};

TEST_F(ClienteFTPTeste, ListaMedeEBaixaByteAByteSobreOArquivoAntigo) {
    const QByteArray conteudo = Aleatorio(3 * 1024 * 1024 + 7);
    FServidor.Colocar(FPasta + QStringLiteral("/pacote ção.bin"), conteudo);
    {
        QFile f(Destino());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }

    TClienteFTP c;
    Configurar(c);
    QList<qint64> eventos;
    c.OnWork = [&](TClienteFTP::TModoTrabalho modo, qint64 n) {
        EXPECT_EQ(modo, TClienteFTP::wmRead);
        eventos << n;
    };
    c.Conectar();
    c.MudarPasta(FPasta);
    const QStringList lista = c.Listar();
    ASSERT_EQ(lista.size(), 1);
    EXPECT_TRUE(lista[0].endsWith(QStringLiteral(" pacote ção.bin"))) << lista[0].toStdString();
    ASSERT_FALSE(eventos.isEmpty());  // the listing moves data too
    EXPECT_GE(eventos.last(), lista[0].toUtf8().size());
    EXPECT_EQ(c.Tamanho(QStringLiteral("pacote ção.bin")), conteudo.size());

    eventos.clear();
    c.Baixar(QStringLiteral("pacote ção.bin"), Destino(), QStringLiteral("C:\\destino.bin"));
    EXPECT_EQ(Ler(Destino()), conteudo);
    EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("destino.bin")});
    ASSERT_FALSE(eventos.isEmpty());
    EXPECT_EQ(eventos.last(), conteudo.size());
    EXPECT_TRUE(std::is_sorted(eventos.begin(), eventos.end()));
}

// Folders relative to the current one or absolute; the current one stays when the
// server refuses a change.
TEST_F(ClienteFTPTeste, PastasRelativasEAbsolutas) {
    FServidor.Colocar(FPasta + QStringLiteral("/a/b/dez.bin"), QByteArray(10, 'x'));
    TClienteFTP c;
    Configurar(c);
    const struct {
        const char* pasta;
        const char* arquivo;
        qint64 tamanho;
    } casos[] = {
        {"/pub", "mil.bin", 1000},
        {"..", "pub/texto.txt", 31},
        {"", "pub/mil.bin", 1000},
        {"/", "pub/mil.bin", 1000},
        {"/vazia", "../pub/mil.bin", 1000},
    };
    for (const auto& caso : casos) {
        c.MudarPasta(QString::fromUtf8(caso.pasta));
        EXPECT_EQ(c.Tamanho(QString::fromUtf8(caso.arquivo)), caso.tamanho) << caso.pasta << " " << caso.arquivo;
    }
    c.MudarPasta(QStringLiteral("/") + FPasta + QStringLiteral("/a"));
    c.MudarPasta(QStringLiteral("b/"));
    EXPECT_EQ(c.Tamanho(QStringLiteral("dez.bin")), 10);
    EXPECT_THROW(c.MudarPasta(QStringLiteral("nao-existe")), EErroFTP);
    EXPECT_EQ(c.Pasta(), QStringLiteral("/") + FPasta + QStringLiteral("/a/b"));
    EXPECT_EQ(c.Tamanho(QStringLiteral("dez.bin")), 10);
}

// Each failure: an error with the server's reply or the cause, the old destination
// untouched, no temporary file left beside it, and the client still usable.
TEST_F(ClienteFTPTeste, FalhasDeixamODestinoComoEstava) {
    FServidor.Colocar(FPasta + QStringLiteral("/pequeno.bin"), Aleatorio(4096));
    ASSERT_TRUE(FServidor.LigarGrande(FPasta + QStringLiteral("/corte.bin")));
    const QByteArray antigo = "conteúdo antigo\r\n";
    const struct Caso {
        const char* nome;
        std::function<void(TClienteFTP&)> preparar;
        const char* arquivo;
        const char* mensagem;  // a part of the error text
    } casos[] = {
        {"wrong password", [&](TClienteFTP& c) { c.setSenha(FServidor.Senha + u'x'); }, "pequeno.bin", "530 "},
        {"missing file", {}, "nao-existe.bin", "550 "},
        {"missing folder", [&](TClienteFTP& c) { c.MudarPasta(QStringLiteral("/nao-existe")); }, "pequeno.bin", "550 "},
        {"control characters", {}, "x\r\nDELE pequeno.bin", "caracteres de controle"},
        {"nothing listening", [&](TClienteFTP& c) { c.Porta = 1; }, "pequeno.bin", "port 1"},
        {"server cut mid-transfer",
         [&](TClienteFTP& c) {
             c.OnWork = [&, cortado = false](TClienteFTP::TModoTrabalho, qint64 n) mutable {
                 if (n == 0 || cortado) return;
                 cortado = true;
                 EXPECT_GT(FServidor.CortarSessao(FPasta + QStringLiteral("/corte.bin")), 0);
             };
         },
         "corte.bin", ""},
        {"disk full", {}, "corte.bin", "Erro de escrita no arquivo \"C:\\destino.bin\""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile f(Destino());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(antigo);
        f.close();
        TClienteFTP c;
        Configurar(c);
        QString erro;
        try {
            if (caso.preparar) caso.preparar(c);
            c.MudarPasta(QStringLiteral("/") + FPasta);
            std::unique_ptr<TLimiteTamanhoArquivo> limite;
            if (QByteArray(caso.nome) == "disk full") limite = std::make_unique<TLimiteTamanhoArquivo>(1024 * 1024);
            c.Baixar(QString::fromUtf8(caso.arquivo), Destino(), QStringLiteral("C:\\destino.bin"));
        } catch (const Exception& e) {
            erro = e.Message();
        }
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_TRUE(erro.contains(QString::fromUtf8(caso.mensagem))) << erro.toStdString();
        EXPECT_FALSE(erro.contains(FServidor.Senha)) << erro.toStdString();
        EXPECT_EQ(Ler(Destino()), antigo);
        EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("destino.bin")});
    }
    // A failed command leaves the session usable.
    TClienteFTP c;
    Configurar(c);
    c.MudarPasta(QStringLiteral("/") + FPasta);
    EXPECT_THROW(c.Baixar(QStringLiteral("nao-existe.bin"), Destino(), QStringLiteral("d")), EErroFTP);
    c.Baixar(QStringLiteral("pequeno.bin"), Destino(), QStringLiteral("d"));
    EXPECT_EQ(Ler(Destino()).size(), 4096);
}

} // namespace
