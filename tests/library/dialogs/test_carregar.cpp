// The busy notice on a real Qt window: lifecycle, keys, and the QR code read back
// from the window's pixels by zbarimg.
#include "uFrmCarregar.h"
#include "uTCarregar.h"
#include "uTConfiguracaoSistema.h"
#include "uTQRCode.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test runs with a fresh temporary folder as the current directory, because the QR code file
// is written there and the gateway test checks that folder's contents. TearDown ends any
// processing, destroys deferred deletions, drops the window, clears the gateway setting and
// restores the folder.
class CarregarTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FPasta.isValid());
        FAnterior = QDir::currentPath();
        QDir::setCurrent(FPasta.path());
        InstalarJanelaCarregarQt();
    }
    void TearDown() override {
        TCarregar::TerminarProcessamento();
        // Runs pending deleteLater calls now, so no window from this test outlives it into the
        // next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        set_JanelaCarregar(nullptr);
        ConfiguracaoSistema().set_pix_host_gateway(QString());
        QDir::setCurrent(FAnterior);
    }

    // What zbarimg reads in the window as it is on screen.
    QString LerQRCodeDaJanela() {
        // Each failing step returns its own bracketed marker, so a wrong result shows where it
        // stopped. An empty result means zbarimg found no code.
        TfrmCarregar* janela = frmCarregar();
        if (!janela) return QStringLiteral("<sem janela>");
        const QString arquivo = FPasta.filePath(QStringLiteral("janela.png"));
        if (!janela->grab().save(arquivo, "PNG")) return QStringLiteral("<grab>");
        QProcess zbar;
        // --raw prints only the decoded data and -q drops the summary, so the output is the
        // payload plus a newline.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo});
        if (!zbar.waitForFinished(30000)) return QStringLiteral("<zbarimg>");
        QString lido = QString::fromUtf8(zbar.readAllStandardOutput());
        if (lido.endsWith(QLatin1Char('\n'))) lido.chop(1);
        return lido;
    }

    QTemporaryDir FPasta;
    QString FAnterior;
};

TEST_F(CarregarTeste, CicloDeVidaEEsc) {
    EXPECT_FALSE(TCarregar::EmProcesso());
    EXPECT_EQ(TCarregar::GetMensagem(), QString());
    EXPECT_FALSE(TCarregar::GetImprimirQrCode());

    int chamadas = 0;
    bool emProcessoNaChamada = true;
    // Processar shows the window and keeps the procedure. Esc closes the window and only then
    // calls the procedure, once.
    TCarregar::Processar(QStringLiteral("Buscando Ultimo Codigo"), [&] {
        ++chamadas;
        emProcessoNaChamada = TCarregar::EmProcesso();
    });
    ASSERT_TRUE(TCarregar::EmProcesso());
    TfrmCarregar* janela = frmCarregar();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Processando..."));
    // Altura reports 210 while the real height is 172. In QR mode they are 510 and 472, the same
    // gap of 38.
    EXPECT_EQ(janela->Altura(), 210);
    EXPECT_EQ(janela->size(), QSize(328, 172));
    EXPECT_TRUE(janela->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(TCarregar::GetMensagem(), QStringLiteral("Buscando Ultimo Codigo"));
    QTest::keyClick(janela, Qt::Key_Escape);
    EXPECT_FALSE(TCarregar::EmProcesso());
    EXPECT_EQ(chamadas, 1);
    EXPECT_FALSE(emProcessoNaChamada);   // closed first, then the procedure

    // without a procedure Esc only closes; TerminarProcessamento closes too
    TCarregar::Processar(QStringLiteral("a"));
    QTest::keyClick(frmCarregar(), Qt::Key_Escape);
    EXPECT_FALSE(TCarregar::EmProcesso());
    TCarregar::Processar(QStringLiteral("b"));
    TCarregar::TerminarProcessamento();
    EXPECT_FALSE(TCarregar::EmProcesso());
    EXPECT_EQ(chamadas, 1);
}

TEST_F(CarregarTeste, PedidoDeImpressaoLidoUmaVez) {
    TCarregar::Processar(QStringLiteral("Aguardando pagamento"));
    for (char tecla : {'i', 'I'}) {
        SCOPED_TRACE(tecla);
        QTest::keyClick(frmCarregar(), tecla);
        EXPECT_TRUE(TCarregar::GetImprimirQrCode());
        EXPECT_FALSE(TCarregar::GetImprimirQrCode());
    }
    QTest::keyClick(frmCarregar(), 'j');
    EXPECT_FALSE(TCarregar::GetImprimirQrCode());
}

TEST_F(CarregarTeste, ProcessarPorTempoEsperaOsSegundos) {
    QElapsedTimer relogio;
    relogio.start();
    TCarregar::ProcessarPorTempo(1, QStringLiteral("Venda gravada"));
    // The call blocks for the given second. The 950 ms floor leaves room for timer coarseness.
    EXPECT_GE(relogio.elapsed(), 950);
    EXPECT_FALSE(TCarregar::EmProcesso());
}

TEST_F(CarregarTeste, FecharQrCodeSemJanelaMostraAPequena) {
    // With no window open, FecharQrCode creates and shows the small one, and the message is the
    // label's default text.
    TCarregar::FecharQrCode();
    ASSERT_TRUE(TCarregar::EmProcesso());
    EXPECT_TRUE(frmCarregar()->isVisible());
    EXPECT_EQ(frmCarregar()->Altura(), 210);
    EXPECT_EQ(TCarregar::GetMensagem(), QStringLiteral("lblMsg"));
}

// A PIX-style payload of a few hundred characters.
QString PayloadPix() {
    return QStringLiteral(
        "00020101021226990014br.gov.bcb.pix2577pix.exemplo-psp.com.br/qr/v2/cobv/9d36b84f-c70b-478f-b95c-12729b90ca25"
        "5204000053039865406123.455802BR5925LOJA EXEMPLO DE VAREJO LT6014SAO JOSE DO RIO61081505000062290525"
        "PEDIDO2026121500001234567890980014BR.GOV.BCB.PIX0136123e4567-e12b-12d1-a456-4266554400000220Pagamento"
        " do pedido 123456304A1B2");
}

TEST_F(CarregarTeste, QRCodeDoPayloadLidoDaJanela) {
    struct Caso {
        QString texto;
        QString lido;
    };
    // In the second case the spaces around the text and the "QRCODE=" prefix are dropped before
    // encoding.
    const Caso casos[] = {
        {QStringLiteral("PIX 123"), QStringLiteral("PIX 123")},
        {QStringLiteral("  QRCODE=") + PayloadPix() + QStringLiteral("  "), PayloadPix()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lido.toStdString());
        TCarregar::Processar(QStringLiteral("Aguardando pagamento"));
        TCarregar::MostrarQRCode(c.texto);
        ASSERT_TRUE(frmCarregar());
        EXPECT_TRUE(frmCarregar()->isVisible());
        EXPECT_EQ(frmCarregar()->Altura(), 510);
        EXPECT_EQ(frmCarregar()->height(), 472);   // the picture (200 to 457) inside
        EXPECT_EQ(LerQRCodeDaJanela(), c.lido);
        // the file under the .png name is a Windows bitmap of one pixel per module
        QImage arquivo(QStringLiteral("qrcode_pix.png"), "BMP");
        EXPECT_EQ(arquivo.size(), GerarImagemQRCode(c.lido).size());

        TCarregar::FecharQrCode();
        EXPECT_EQ(frmCarregar()->Altura(), 210);
        // Closing clears the picture, so zbarimg then reads nothing.
        EXPECT_TRUE(frmCarregar()->imgQRCode->pixmap().isNull());
        EXPECT_EQ(LerQRCodeDaJanela(), QString());
    }
}

QByteArray Png(const QString& texto) {
    // The code is scaled to 200x200 so that the picture read back from the window is large enough
    // for zbarimg.
    const QImage imagem = GerarImagemQRCode(texto).scaled(200, 200);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// A record with the PNG in hexadecimal: quotes, "QRCODE;" and line breaks go, the
// digits end at the first semicolon.
TEST_F(CarregarTeste, RegistroHexadecimalComImagemPng) {
    // Uppercase digits with a line break at position 40 check that breaks inside the digits are
    // removed.
    QString hex = QString::fromLatin1(Png(QStringLiteral("imagem do registro")).toHex().toUpper());
    hex.insert(40, QStringLiteral("\r\n"));
    // The quoted "QRCODE" field, the hex digits, and a further field after the semicolon that must
    // be ignored.
    TCarregar::MostrarQRCode(QStringLiteral("\"QRCODE\";\"") + hex + QStringLiteral("\";\"ZZ outro campo\"\r\n"));
    EXPECT_EQ(frmCarregar()->Altura(), 510);
    EXPECT_EQ(LerQRCodeDaJanela(), QStringLiteral("imagem do registro"));

    struct Caso {
        QString texto;
        QString causa;
    };
    const Caso ruins[] = {
        {QStringLiteral("\"QRCODE\";\"89PZ\""), QStringLiteral("Caractere não hexadecimal na posição 3")},
        {QStringLiteral("\"QRCODE\";\"414243\""), QStringLiteral("não pôde ser lida como PNG")},
    };
    // Positions count from 1: P is the third digit of "89PZ". "414243" is valid hex but not a PNG.
    for (const Caso& c : ruins) {
        // Hides the window before each bad record, so the check below shows that a failure does
        // not show it.
        TCarregar::TerminarProcessamento();
        try {
            TCarregar::MostrarQRCode(c.texto);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao gerar qrcode do pix, \r\n"))) << e.what();
            EXPECT_TRUE(e.Message().contains(c.causa)) << e.what();
        }
        ASSERT_TRUE(frmCarregar());
        EXPECT_FALSE(frmCarregar()->isVisible());   // a hidden window stays hidden
    }
}

// The payment gateway's address: the image is downloaded from a local web server; an
// address that gives nothing leaves the picture empty but enlarges the window.
TEST_F(CarregarTeste, ImagemDoGateway) {
    QTemporaryDir site;
    QFile png(site.filePath(QStringLiteral("qr.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(Png(QStringLiteral("cobranca 42")));
    png.close();
    QProcess servidor;
    // Port 0 lets the system pick a free port. -u keeps the output unbuffered, so the "port N"
    // line reaches the pipe promptly.
    servidor.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                        QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                                        QStringLiteral("--directory"), site.path()});
    ASSERT_TRUE(servidor.waitForStarted());
    QString saida;
    QRegularExpressionMatch porta;
    // Up to 100 waits of 100 ms, about 10 s, for the server to print its port.
    for (int i = 0; i < 100 && !porta.hasMatch(); ++i) {
        servidor.waitForReadyRead(100);
        saida += QString::fromUtf8(servidor.readAllStandardOutput());
        porta = QRegularExpression(QStringLiteral("port (\\d+)")).match(saida);
    }
    ASSERT_TRUE(porta.hasMatch()) << saida.toStdString();
    const QString host = QStringLiteral("127.0.0.1:") + porta.captured(1);
    // The gateway setting is set before MostrarQRCode gets addresses on that host. TearDown clears
    // it afterwards.
    ConfiguracaoSistema().set_pix_host_gateway(host);

    TCarregar::MostrarQRCode(QStringLiteral("http://") + host + QStringLiteral("/qr.png"));
    EXPECT_EQ(LerQRCodeDaJanela(), QStringLiteral("cobranca 42"));

    // A missing file still enlarges and shows the window, but leaves the picture empty and writes
    // no qrcode_pix.png.
    TCarregar::MostrarQRCode(QStringLiteral("http://") + host + QStringLiteral("/nao-existe.png"));
    EXPECT_EQ(frmCarregar()->Altura(), 510);
    EXPECT_TRUE(frmCarregar()->isVisible());
    EXPECT_TRUE(frmCarregar()->imgQRCode->pixmap().isNull());
    EXPECT_FALSE(QFile::exists(QStringLiteral("qrcode_pix.png")));
    // The only file left is the screenshot from the first read; the download that found nothing
    // wrote no file.
    EXPECT_EQ(QDir::current().entryList(QDir::Files), QStringList{QStringLiteral("janela.png")} );

    // Stops the server so no process outlives the test.
    servidor.kill();
    servidor.waitForFinished();
}

} // namespace
