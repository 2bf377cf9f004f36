// ZIP archives, checked by Debian's unzip: Deflate entries named without their folder,
// sources deleted only once the archive is whole.
#include "Apoio.h"
#include "uTSistema.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct TSaida {
    int codigo = -1;
    QString texto;
};

TSaida Unzip(const QStringList& pArgumentos) {
    QProcess p;
    p.start(QStringLiteral("unzip"), pArgumentos);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// The archive passes `unzip -t`, and these are its entries, each compressed with Deflate.
void ConferirZip(const QString& pHost, QStringList pEntradas) {
    const TSaida teste = Unzip({QStringLiteral("-t"), pHost});
    EXPECT_EQ(teste.codigo, 0) << teste.texto.toStdString();
    EXPECT_TRUE(teste.texto.contains(QStringLiteral("No errors detected"))) << teste.texto.toStdString();
    const TSaida lista = Unzip({QStringLiteral("-Z"), QStringLiteral("-l"), pHost});
    QStringList nomes;
    for (const QString& linha : lista.texto.split(u'\n')) {
        if (!linha.startsWith(u'-')) continue;   // entry lines begin with the permissions
        EXPECT_TRUE(linha.contains(QStringLiteral(" def"))) << linha.toStdString();
        nomes << linha.section(u' ', -1);
    }
    nomes.sort();
    pEntradas.sort();
    EXPECT_EQ(nomes, pEntradas);
}

QByteArray Conteudo(const QString& pHost, const QString& pEntrada) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), pHost, pEntrada});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

} // namespace

TEST(GerarZip, ArquivoTiraFbkEmMaiusculasEApagaSoOArquivo) {
    TPasta pasta;
    const QByteArray banco(300000, 'b');
    pasta.Gravar(QStringLiteral("BANCO.FBK"), banco);
    pasta.Gravar(QStringLiteral("banco.fbk"), "minúsculas");
    pasta.Gravar(QStringLiteral("BANCO.zip"), "arquivo antigo");
    pasta.Gravar(QStringLiteral("outro.txt"), "fica");

    EXPECT_EQ(TSistema::GerarZip(QStringLiteral("ARQUIVO"), pasta.win, QStringLiteral("BANCO.FBK"), QString()),
              pasta.win + QStringLiteral("BANCO.zip"));
    ConferirZip(pasta.host(QStringLiteral("BANCO.zip")), {QStringLiteral("BANCO.FBK")});
    EXPECT_EQ(Conteudo(pasta.host(QStringLiteral("BANCO.zip")), QStringLiteral("BANCO.FBK")), banco);
    EXPECT_LT(QFileInfo(pasta.host(QStringLiteral("BANCO.zip"))).size(), 10000);

    EXPECT_EQ(TSistema::GerarZip(QStringLiteral("ARQUIVO"), pasta.win, QStringLiteral("banco.fbk"), QString()),
              pasta.win + QStringLiteral("banco.fbk.zip"));
    ConferirZip(pasta.host(QStringLiteral("banco.fbk.zip")), {QStringLiteral("banco.fbk")});
    EXPECT_EQ(pasta.Nomes(), (QStringList{QStringLiteral("BANCO.zip"), QStringLiteral("banco.fbk.zip"), QStringLiteral("outro.txt")}));
}

TEST(GerarZip, PastaGuardaEApagaCadaArquivoMenosOProprioZip) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("a.txt"), "aaa");
    pasta.Gravar(QStringLiteral("relatório.csv"), "x;y\r\n");
    pasta.Gravar(QStringLiteral("sem-extensao"), "");
    pasta.Gravar(QStringLiteral("dados.zip"), "um arquivo antigo que não é ZIP");

    EXPECT_EQ(TSistema::GerarZip(QStringLiteral("PASTA"), pasta.win, QStringLiteral("dados"), QString()),
              pasta.win + QStringLiteral("dados.zip"));
    ConferirZip(pasta.host(QStringLiteral("dados.zip")),
                {QStringLiteral("a.txt"), QStringLiteral("relatório.csv"), QStringLiteral("sem-extensao")});
    EXPECT_EQ(Conteudo(pasta.host(QStringLiteral("dados.zip")), QStringLiteral("relatório.csv")), "x;y\r\n");
    EXPECT_EQ(pasta.Nomes(), QStringList{QStringLiteral("dados.zip")});
}

TEST(GerarZip, BackupComNomeDoZipApagaOBanco) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("QEL.FBK"), "backup");
    EXPECT_EQ(TSistema::GerarZip(QStringLiteral("BACKUP"), pasta.win, QStringLiteral("QEL.FBK"), QStringLiteral("QEL-20261215.zip")),
              pasta.win + QStringLiteral("QEL-20261215.zip"));
    ConferirZip(pasta.host(QStringLiteral("QEL-20261215.zip")), {QStringLiteral("QEL.FBK")});
    EXPECT_EQ(pasta.Nomes(), QStringList{QStringLiteral("QEL-20261215.zip")});
}

// The mended fault: a failure leaves every source in place and no archive, not even a
// temporary one.
TEST(GerarZip, FalhaDeixaAsOrigensESemZip) {
    {
        SCOPED_TRACE("a subfolder in PASTA");
        TPasta pasta;
        pasta.Gravar(QStringLiteral("a.txt"), "a");
        pasta.Gravar(QStringLiteral("sub/b.txt"), "b");
        pasta.Gravar(QStringLiteral("z.txt"), "z");
        EXPECT_THROW(TSistema::GerarZip(QStringLiteral("PASTA"), pasta.win, QStringLiteral("dados"), QString()), Exception);
        EXPECT_EQ(pasta.Nomes(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub"), QStringLiteral("z.txt")}));
    }
    {
        SCOPED_TRACE("the archive cannot be written");
        TPasta pasta;
        pasta.Gravar(QStringLiteral("QEL.FBK"), "backup");
        pasta.Gravar(QStringLiteral("saida.zip/ocupado"), "");   // a folder where the archive should go
        try {
            TSistema::GerarZip(QStringLiteral("BACKUP"), pasta.win, QStringLiteral("QEL.FBK"), QStringLiteral("saida.zip"));
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao gerar o arquivo ZIP \"") + pasta.win)) << e.what();
        }
        EXPECT_EQ(pasta.Nomes(), (QStringList{QStringLiteral("QEL.FBK"), QStringLiteral("saida.zip")}));
        EXPECT_EQ(pasta.Ler(QStringLiteral("QEL.FBK")), "backup");
    }
}

TEST(GerarZip, TipoDesconhecidoNaoFazNada) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("a.txt"), "a");
    for (const char* tipo : {"pasta", "Arquivo", "", "ZIP"})
        EXPECT_EQ(TSistema::GerarZip(QString::fromLatin1(tipo), pasta.win, QStringLiteral("a.txt"), QStringLiteral("a.zip")), QString());
    EXPECT_EQ(pasta.Nomes(), QStringList{QStringLiteral("a.txt")});
}
