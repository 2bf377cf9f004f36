// Downloads through a loopback server that misbehaves: the destination file is
// either the whole, checked object or exactly what it was before.
#include "LimiteTamanhoArquivo.h"
#include "StorageSupport.h"
#include "uDmAmazon.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace teste;

namespace {

QByteArray Objeto(qsizetype tamanho) {
    QByteArray o(tamanho, Qt::Uninitialized);
    for (qsizetype i = 0; i < tamanho; ++i) o[i] = static_cast<char>('a' + (i * 31 + i / 97) % 26);
    return o;
}

QByteArray Md5(const QByteArray& d) { return QCryptographicHash::hash(d, QCryptographicHash::Md5).toHex(); }

QByteArray Cabecalho(const char* status, qint64 tamanho, const QByteArray& etag) {
    QByteArray h = QByteArray("HTTP/1.1 ") + status + "\r\nConnection: close\r\n";
    if (tamanho >= 0) h += "Content-Length: " + QByteArray::number(tamanho) + "\r\n";
    else h += "Transfer-Encoding: chunked\r\n";
    if (!etag.isEmpty()) h += "ETag: \"" + etag + "\"\r\n";
    return h + "\r\n";
}

class Falhas : public ::testing::Test {
protected:
    void Servidor(ServidorTeste::Tratador t) {
        FServidor = std::make_unique<ServidorTeste>(std::move(t));
        FConnect.reset();
        FConnect = std::make_unique<VariavelAmbiente>("DORVENTA_S3_CONNECT_TO", FServidor->ConnectTo().toUtf8());
        FDm = std::make_unique<TdmAmazon>(nullptr);
    }
    // Downloads into a destination that already holds older content; returns the error text.
    QString Baixar() {
        GravarArquivo(Destino(), kAntigo);
        try {
            FDm->DownloadObjectV2(QStringLiteral("pasta"), QStringLiteral("arquivo.bin"), Destino());
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    QString Destino() const { return FDir.filePath(QStringLiteral("arquivo.bin")); }
    QStringList Arquivos() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden); }

    const QByteArray kAntigo = "conteudo antigo, que deve sobreviver a qualquer falha";
    QTemporaryDir FDir;
    VariavelAmbiente FId{"DORVENTA_S3_ACCESS_KEY_ID", "AKIDEXAMPLE"};
    VariavelAmbiente FSegredo{"DORVENTA_S3_SECRET_ACCESS_KEY", "segredo"};
    VariavelAmbiente FProtocolo{"DORVENTA_S3_PROTOCOL", "http"};
    VariavelAmbiente FTempo{"DORVENTA_S3_TIMEOUT", "2"};
    VariavelAmbiente FCA{"DORVENTA_S3_CA_FILE", QByteArray()};
    std::unique_ptr<ServidorTeste> FServidor;
    std::unique_ptr<VariavelAmbiente> FConnect;
    std::unique_ptr<TdmAmazon> FDm;
};

TEST_F(Falhas, DestinationIsNeverCorrupted) {
    const QByteArray objeto = Objeto(200 * 1024);
    struct Caso {
        const char* nome;
        std::function<void(int, ServidorTeste&)> responder;
        const char* erro;  // expected in the message after "Error Message"
    };
    const Caso casos[] = {
        {"body cut short",
         [&](int fd, ServidorTeste&) {
             ServidorTeste::Enviar(fd, Cabecalho("200 OK", objeto.size(), Md5(objeto)) + objeto.left(70000));
         },
         "Erro de comunicação com o servidor (18)"},
        {"chunked body cut short",
         [&](int fd, ServidorTeste&) {
             ServidorTeste::Enviar(fd, Cabecalho("200 OK", -1, QByteArray()) + "10000\r\n" + objeto.left(5000));
         },
         "Erro de comunicação com o servidor"},
        {"internal error",
         [&](int fd, ServidorTeste&) {
             const QByteArray doc = "<?xml version=\"1.0\"?><Error><Code>InternalError</Code>"
                                    "<Message>We encountered an internal error.</Message></Error>";
             ServidorTeste::Enviar(fd, Cabecalho("500 Internal Server Error", doc.size(), QByteArray()) + doc);
         },
         "O servidor recusou o download de \"pasta/arquivo.bin\": HTTP 500 Internal Server Error - "
         "We encountered an internal error. (InternalError)"},
        {"stalled body",
         [&](int fd, ServidorTeste& servidor) {
             ServidorTeste::Enviar(fd, Cabecalho("200 OK", objeto.size(), Md5(objeto)) + objeto.left(1000));
             for (int i = 0; i < 600 && servidor.Ativo(); ++i) {
                 char c;
                 if (::recv(fd, &c, 1, MSG_DONTWAIT) == 0) break;  // the client gave up
                 ::usleep(50000);
             }
         },
         "Erro de comunicação com o servidor (28)"},
        {"content that does not match its ETag",
         [&](int fd, ServidorTeste&) {
             QByteArray errado = objeto;
             errado[5000] = 'X';
             ServidorTeste::Enviar(fd, Cabecalho("200 OK", errado.size(), Md5(objeto)) + errado);
         },
         "Conteúdo inválido no download de \"pasta/arquivo.bin\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Servidor([&](int fd, const QByteArray&, ServidorTeste& s) { c.responder(fd, s); });
        QElapsedTimer relogio;
        relogio.start();
        const QString erro = Baixar();
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Error Message") + QString::fromUtf8(c.erro))) << erro.toStdString();
        EXPECT_LT(relogio.elapsed(), 15000);
        EXPECT_EQ(LerArquivo(Destino()), kAntigo);
        EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("arquivo.bin")});  // no temporary file left
        FDm.reset();
        FServidor.reset();
    }

    // The same server answering properly: the file is replaced.
    Servidor([&](int fd, const QByteArray& pedido, ServidorTeste&) {
        EXPECT_TRUE(pedido.startsWith("GET /pasta/arquivo.bin HTTP/1.1\r\n")) << pedido.toStdString();
        EXPECT_TRUE(pedido.contains("\r\nHost: almecorinda-release.s3-sa-east-1.amazonaws.com\r\n"));
        EXPECT_TRUE(pedido.contains("\r\nAuthorization: AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/"));
        ServidorTeste::Enviar(fd, Cabecalho("200 OK", objeto.size(), Md5(objeto)) + objeto);
    });
    EXPECT_EQ(Baixar(), QString());
    EXPECT_EQ(LerArquivo(Destino()), objeto);
}

TEST_F(Falhas, EtagsThatAreNotDigestsAreNotChecked) {
    const QByteArray objeto = Objeto(10000);
    const QByteArray outro = Md5("outra coisa");
    const std::pair<const char*, QByteArray> casos[] = {
        {"multipart", "ETag: \"" + outro + "-3\"\r\n"},
        {"KMS", "ETag: \"" + outro + "\"\r\nx-amz-server-side-encryption: aws:kms\r\n"},
        {"customer key", "ETag: \"" + outro + "\"\r\nx-amz-server-side-encryption-customer-algorithm: AES256\r\n"},
    };
    for (const auto& [nome, cabecalhos] : casos) {
        SCOPED_TRACE(nome);
        Servidor([&](int fd, const QByteArray&, ServidorTeste&) {
            ServidorTeste::Enviar(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                          QByteArray::number(objeto.size()) + "\r\n" + cabecalhos + "\r\n" + objeto);
        });
        EXPECT_EQ(Baixar(), QString());
        EXPECT_EQ(LerArquivo(Destino()), objeto);
        FDm.reset();
        FServidor.reset();
    }
}

TEST_F(Falhas, FullDiskLeavesTheDestinationAsItWas) {
    // Files may not grow beyond the limit while the download runs: writes fail as on a
    // full disk, the one that crosses the limit short (not on a block boundary); the
    // larger object fills the disk after parts of the file were already written behind.
    const std::pair<qint64, qsizetype> casos[] = {{100000, 1024 * 1024}, {20 * 1024 * 1024 + 12345, 24 * 1024 * 1024}};
    for (const auto& [limiteBytes, tamanho] : casos) {
        SCOPED_TRACE(tamanho);
        const QByteArray objeto = Objeto(tamanho);
        Servidor([&](int fd, const QByteArray&, ServidorTeste&) {
            ServidorTeste::Enviar(fd, Cabecalho("200 OK", objeto.size(), Md5(objeto)) + objeto);
        });
        GravarArquivo(Destino(), kAntigo);
        QString erro;
        try {
            TLimiteTamanhoArquivo limite(limiteBytes);
            FDm->DownloadObjectV2(QStringLiteral("pasta"), QStringLiteral("arquivo.bin"), Destino());
        } catch (const Exception& e) {
            erro = e.Message();
        }
        // The system's own reason, not "Unknown error".
        EXPECT_EQ(erro, QStringLiteral("Error MessageErro ao gravar os dados recebidos: ") +
                            QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(LerArquivo(Destino()), kAntigo);
        EXPECT_EQ(Arquivos(), QStringList{QStringLiteral("arquivo.bin")});
        FDm.reset();
        FServidor.reset();
    }
}

// The time-out is seconds with no data at all: a slow trickle goes on, a stall ends
// about when the setting says.
TEST_F(Falhas, TimeoutCountsSecondsWithoutData) {
    const QByteArray objeto = Objeto(5);
    VariavelAmbiente tempo("DORVENTA_S3_TIMEOUT", "4");
    Servidor([&](int fd, const QByteArray&, ServidorTeste& servidor) {
        ServidorTeste::Enviar(fd, Cabecalho("200 OK", objeto.size(), Md5(objeto)));
        for (qsizetype i = 0; i < objeto.size() && servidor.Ativo(); ++i) {
            ::usleep(1500000);
            ServidorTeste::Enviar(fd, objeto.mid(i, 1));
        }
    });
    EXPECT_EQ(Baixar(), QString());
    EXPECT_EQ(LerArquivo(Destino()), objeto);
    FDm.reset();
    FServidor.reset();

    VariavelAmbiente curto("DORVENTA_S3_TIMEOUT", "2");
    Servidor([&](int fd, const QByteArray&, ServidorTeste& servidor) {
        ServidorTeste::Enviar(fd, Cabecalho("200 OK", 1000, QByteArray()) + Objeto(10));
        for (int i = 0; i < 600 && servidor.Ativo(); ++i) {
            char c;
            if (::recv(fd, &c, 1, MSG_DONTWAIT) == 0) break;  // the client gave up
            ::usleep(50000);
        }
    });
    QElapsedTimer relogio;
    relogio.start();
    const QString erro = Baixar();
    const qint64 ms = relogio.elapsed();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Error MessageErro de comunicação com o servidor (28)"))) << erro.toStdString();
    EXPECT_GE(ms, 1900);
    EXPECT_LT(ms, 6000);  // 2 s and the polling of the transfer, with room for a loaded machine
}

TEST_F(Falhas, ErrorDocumentsExtendTheStatusMessage) {
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code>"
                           "<Message>Access Denied</Message><RequestId>R</RequestId></Error>";
    Servidor([&](int fd, const QByteArray&, ServidorTeste&) {
        ServidorTeste::Enviar(fd, Cabecalho("403 Forbidden", doc.size(), QByteArray()) + doc);
    });
    TCloudResponseInfo info;
    EXPECT_FALSE(FDm->S3->GetBucketObjectVersions(QStringLiteral("b"), nullptr, &info));
    EXPECT_EQ(info.StatusCode(), 403);
    EXPECT_EQ(info.StatusMessage(), QStringLiteral("Forbidden - Access Denied (AccessDenied)"));
    EXPECT_FALSE(FDm->S3->UploadObject(QStringLiteral("b"), QStringLiteral("k"), "x", false, nullptr, nullptr,
                                       amzbaPrivate, &info));
    EXPECT_EQ(info.StatusMessage(), QStringLiteral("Forbidden - Access Denied (AccessDenied)"));
    EXPECT_FALSE(FDm->S3->DeleteObject(QStringLiteral("b"), QStringLiteral("k"), &info));
    EXPECT_EQ(info.StatusMessage(), QStringLiteral("Forbidden - Access Denied (AccessDenied)"));
    // Without a record the request still completes.
    EXPECT_FALSE(FDm->S3->DeleteObject(QStringLiteral("b"), QStringLiteral("k"), nullptr));
    // The module: a refused listing is an empty list.
    EXPECT_TRUE(FDm->FolderList().isEmpty());
}

TEST_F(Falhas, AnErrorRaisedByTheProgressHandlerStopsTheTransfer) {
    const QByteArray objeto = Objeto(1024 * 1024);
    Servidor([&](int fd, const QByteArray&, ServidorTeste& servidor) {
        ServidorTeste::Enviar(fd, Cabecalho("200 OK", objeto.size(), Md5(objeto)));
        for (qsizetype i = 0; i < objeto.size() && servidor.Ativo(); i += 64 * 1024) {
            ServidorTeste::Enviar(fd, objeto.mid(i, 64 * 1024));
            ::usleep(10000);
        }
    });
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    FDm->S3->setOnReceiveData([](qint64 recebidos, qint64) {
        if (recebidos > 1000) throw EAbort(QStringLiteral("cancelado"));
    });
    EXPECT_THROW(FDm->S3->GetObject(QStringLiteral("almecorinda-release"), QStringLiteral("k"), &destino), EAbort);
    EXPECT_LT(destino.size(), objeto.size());
}

} // namespace
