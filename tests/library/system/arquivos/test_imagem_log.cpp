// Pictures loaded by their extension, and the point-of-sale operations log.
#include "Apoio.h"
#include "BancoTeste.h"
#include "TextFiles.h"
#include "uTSistema.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(Imagem, CarregaJpegEPngPelaExtensao) {
    TPasta pasta;
    QImage original(7, 5, QImage::Format_RGB32);
    original.fill(Qt::white);
    original.setPixel(3, 2, qRgb(200, 10, 30));
    ASSERT_TRUE(original.save(pasta.host(QStringLiteral("logo.png")), "PNG"));
    ASSERT_TRUE(original.save(pasta.host(QStringLiteral("foto.jpeg")), "JPEG"));
    ASSERT_TRUE(original.save(pasta.host(QStringLiteral("FOTO2.JPG")), "JPEG"));

    QImage bmp;
    EXPECT_EQ(TSistema::TratarImagem(&bmp, pasta.win + QStringLiteral("logo.png")), &bmp);
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), original);
    for (const char* nome : {"foto.jpeg", "FOTO2.JPG"}) {
        QImage jpeg;
        EXPECT_EQ(TSistema::TratarImagem(&jpeg, pasta.win + QString::fromLatin1(nome)), &jpeg) << nome;
        EXPECT_EQ(jpeg.size(), original.size()) << nome;
    }
    // another extension: nothing loaded, the bitmap as it was
    pasta.Gravar(QStringLiteral("logo.bmp"), pasta.Ler(QStringLiteral("logo.png")));
    const QImage antes = bmp;
    EXPECT_EQ(TSistema::TratarImagem(&bmp, pasta.win + QStringLiteral("logo.bmp")), nullptr);
    EXPECT_EQ(TSistema::TratarImagem(&bmp, pasta.win + QStringLiteral("sem.extensao\\logo")), nullptr);
    EXPECT_EQ(bmp, antes);
}

TEST(Imagem, ArquivoQueNaoEDoFormatoDaExtensaoDaErro) {
    TPasta pasta;
    QImage original(4, 4, QImage::Format_RGB32);
    original.fill(Qt::blue);
    ASSERT_TRUE(original.save(pasta.host(QStringLiteral("png.jpg")), "PNG"));   // read as JPEG, as its name says
    pasta.Gravar(QStringLiteral("cortada.png"), pasta.Ler(QStringLiteral("png.jpg")).left(30));
    for (const char* nome : {"png.jpg", "cortada.png", "nao-existe.png"}) {
        QImage bmp = original;
        try {
            TSistema::TratarImagem(&bmp, pasta.win + QString::fromLatin1(nome));
            ADD_FAILURE() << nome << ": no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(pasta.win + QString::fromLatin1(nome))) << e.what();
        }
        EXPECT_EQ(bmp, original) << nome;
    }
}

TEST(LogPdv, AcrescentaUmRegistroPorLinhaEmAnsi) {
    TPasta pasta;
    platform::ScopedPlatform p(std::make_unique<TPlataformaTeste>((pasta.win + QStringLiteral("DorventaERP.exe")).toStdString()));
    TSistema::GravarLogPdv(5, 1, 12, 3, 1, QStringLiteral("Sangria"), 150);
    TSistema::GravarLogPdv(7, 2, 40, 9, 2, QStringLiteral("Retirada João"), 1234.5);
    TSistema::GravarLogPdv(7, 2, 41, 9, 2, QString(), -1234567.891);

    const QByteArray bytes = pasta.Ler(QStringLiteral("DorventaERP_PDV_log.txt"));
    EXPECT_TRUE(bytes.contains("Retirada Jo\xE3o|"));   // Windows-1252
    const QStringList linhas = TextFiles::fromWindows1252(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[3], QString());
    const QRegularExpression data(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}\\|\\d\\d:\\d\\d:\\d\\d\\|"));
    const char* resto[] = {"5|1|12|3|1|Sangria|150,00", "7|2|40|9|2|Retirada João|1.234,50", "7|2|41|9|2||-1.234.567,89"};
    for (int i = 0; i < 3; ++i) {
        const auto m = data.match(linhas[i]);
        ASSERT_TRUE(m.hasMatch()) << linhas[i].toStdString();
        EXPECT_EQ(linhas[i].mid(m.capturedLength()), QString::fromUtf8(resto[i]));
    }
    EXPECT_FALSE(bytes.contains("\n\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
}
