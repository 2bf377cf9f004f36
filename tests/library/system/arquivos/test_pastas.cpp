// Folders and file sizes.
#include "Apoio.h"
#include "uTSistema.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(Pastas, ListaCadaEntradaSemRecursaoComCrLf) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("a.txt"), "a");
    pasta.Gravar(QStringLiteral("sem extensão"), "");
    pasta.Gravar(QStringLiteral("sub/dentro.txt"), "");
    QStringList linhas = TSistema::GetListFilesForDirectory(pasta.win).split(QStringLiteral("\r\n"));
    EXPECT_EQ(linhas.takeLast(), QString());   // every line ends with CR LF
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{pasta.win + QStringLiteral("a.txt"), pasta.win + QStringLiteral("sem extensão"),
                                   pasta.win + QStringLiteral("sub")}));
    EXPECT_EQ(TSistema::GetListFilesForDirectory(pasta.win + QStringLiteral("sub\\vazia\\")), QString());
    pasta.Gravar(QStringLiteral("vazia/.x"), "");
    QFile::remove(pasta.host(QStringLiteral("vazia/.x")));
    EXPECT_EQ(TSistema::GetListFilesForDirectory(pasta.win + QStringLiteral("vazia\\")), QString());
}

TEST(Pastas, LimparApagaOsArquivosEDeixaAsSubpastas) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("a.txt"), "a");
    pasta.Gravar(QStringLiteral("sem-extensao"), "b");
    pasta.Gravar(QStringLiteral(".oculto"), "c");
    pasta.Gravar(QStringLiteral("sub/fica.txt"), "d");
    TSistema::LimparPasta(pasta.win);
    EXPECT_EQ(pasta.Nomes(), QStringList{QStringLiteral("sub")});
    EXPECT_EQ(pasta.Nomes(QStringLiteral("sub")), QStringList{QStringLiteral("fica.txt")});
    TSistema::LimparPasta(pasta.win + QStringLiteral("nao-existe\\"));   // silently nothing
}

TEST(Pastas, DiretorioAnterior) {
    const std::pair<const char*, const char*> casos[] = {
        {"C:\\a\\b\\c.txt", "C:\\a\\"}, {"C:\\a\\b\\", "C:\\a\\"}, {"C:\\a\\b", "C:\\"},     {"C:\\a", "C:\\"},
        {"C:\\", "C:\\"},               {"\\\\srv\\dados\\x\\", "\\\\srv\\dados\\"},
        {"c.txt", ""},                  {"", ""},
    };
    for (const auto& [entrada, saida] : casos)
        EXPECT_EQ(TSistema::DiretorioAnterior(QString::fromLatin1(entrada)), QString::fromLatin1(saida)) << entrada;
}

TEST(Pastas, TamanhoDe64Bits) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("cinco.bin"), "12345");
    EXPECT_EQ(TSistema::GetFileSize(pasta.win + QStringLiteral("cinco.bin")), 5);
    QFile grande(pasta.host(QStringLiteral("grande.bin")));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    const qint64 tamanho = 5LL * 1024 * 1024 * 1024 + 3;   // sparse: takes no disk space
    ASSERT_TRUE(grande.resize(tamanho));
    grande.close();
    EXPECT_EQ(TSistema::GetFileSize(pasta.win + QStringLiteral("grande.bin")), tamanho);
    EXPECT_THROW(TSistema::GetFileSize(pasta.win + QStringLiteral("nao-existe.bin")), EFOpenError);
}
