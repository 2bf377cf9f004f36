// TSistema::BaixarArquivo: the server and login come from QEL.ini (the password kept
// protected there); the destination is replaced only by the whole file.
#include "BancoTeste.h"
#include "ClienteFTP.h"
#include "ServidorFTP.h"
#include "uTConfiguracaoSistema.h"
#include "uTSistema.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using teste::ServidorFTP;

namespace {

QByteArray Ler(const QString& c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SistemaFTPTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        REQUER_FTP(FServidor);
        const std::string exe = platform::createNative()->windowsPath(FDir.path().toStdString() + "/PDV.exe");
        FEscopo = std::make_unique<platform::ScopedPlatform>(std::make_unique<TPlataformaTeste>(exe));
        ConfiguracaoSistema() = TConfiguracaoSistema();
        FPasta = FServidor.PastaPropria(QStringLiteral("sistema"));
        QDir().mkpath(FDir.filePath(QStringLiteral("recebidos")));
    }
    void TearDown() override {
        ConfiguracaoSistema() = TConfiguracaoSistema();
        QDir(FServidor.Raiz + u'/' + FPasta).removeRecursively();
    }
    // The settings saved to QEL.ini and loaded back, as a program finds them at start.
    void Configurar(const QString& pSenha) {
        TConfiguracaoSistema& c = ConfiguracaoSistema();
        c.set_ftp_servidor(FServidor.Host);
        c.set_ftp_porta(FServidor.Porta);
        c.set_ftp_usuario(FServidor.Usuario);
        c.set_ftp_senha(pSenha);
        c.SalvarArquivoIni();
        ConfiguracaoSistema() = TConfiguracaoSistema();
        TConfiguracaoSistema().CarregarArquivoIni();
    }
    QString Destino() const { return FDir.filePath(QStringLiteral("recebidos/nota.xml")); }
    QString DestinoWindows() const { return QString::fromStdString(platform::current().windowsPath(Destino().toStdString())); }

    ServidorFTP FServidor = ServidorFTP::Local();
    QTemporaryDir FDir;
    QString FPasta;
    std::unique_ptr<platform::ScopedPlatform> FEscopo;
};

TEST_F(SistemaFTPTeste, BaixaComServidorELoginDoArquivoDeConfiguracao) {
    QByteArray conteudo(200 * 1024 + 3, Qt::Uninitialized);
    for (char& ch : conteudo) ch = static_cast<char>(QRandomGenerator::global()->bounded(256));
    FServidor.Colocar(FPasta + QStringLiteral("/notas fiscais/nota 1.xml"), conteudo);
    Configurar(FServidor.Senha);
    const QByteArray ini = Ler(FDir.filePath(QStringLiteral("QEL.ini")));
    EXPECT_TRUE(ini.contains("[FTP]\r\nftp_servidor=" + FServidor.Host.toUtf8() + "\r\n")) << ini.toStdString();
    EXPECT_FALSE(ini.contains(FServidor.Senha.toUtf8()));

    TSistema::BaixarArquivo(QStringLiteral("nota 1.xml"), DestinoWindows(), FPasta + QStringLiteral("/notas fiscais"));
    EXPECT_EQ(Ler(Destino()), conteudo);
}

// The server's reply reaches the caller; the old file stays and nothing is left beside it.
TEST_F(SistemaFTPTeste, FalhaTrazARespostaDoServidorEGuardaOArquivoAntigo) {
    FServidor.Colocar(FPasta + QStringLiteral("/nota.xml"), "<nova/>");
    const struct {
        const char* nome;
        bool senhaErrada;
        const char* arquivo;
        const char* pasta;
        const char* resposta;
    } casos[] = {
        {"wrong password", true, "nota.xml", "", "530 "},
        {"missing folder", false, "nota.xml", "/nao-existe", "550 "},
        {"missing file", false, "outra.xml", "", "550 "},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        {
            QFile f(Destino());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<antiga/>");
        }
        Configurar(caso.senhaErrada ? FServidor.Senha + u'x' : FServidor.Senha);
        const QString pasta = *caso.pasta ? QString::fromUtf8(caso.pasta) : FPasta;
        try {
            TSistema::BaixarArquivo(QString::fromUtf8(caso.arquivo), DestinoWindows(), pasta);
            ADD_FAILURE() << "no error";
        } catch (const EErroFTP& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(caso.resposta))) << e.what();
            EXPECT_FALSE(e.Message().contains(FServidor.Senha)) << e.what();
        }
        EXPECT_EQ(Ler(Destino()), QByteArray("<antiga/>"));
        EXPECT_EQ(QDir(FDir.filePath(QStringLiteral("recebidos"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("nota.xml")});
    }
}

} // namespace
