// Files and folders: exists, copy with and without overwriting, delete, folders one
// level and whole paths, removal of empty folders only.
#include "Lado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

TEST(ContratoArquivos, CopiarEApagar) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    const std::string a = d.win + "origem ção.txt", b = d.win + "destino.txt";
    TPastaTeste::Gravar(a, "um");
    EXPECT_TRUE(p.fileExists(a));
    EXPECT_FALSE(p.directoryExists(a));
    EXPECT_FALSE(p.fileExists(d.win + "nada.txt"));

    EXPECT_TRUE(p.copyFile(a, b, true));
    TPastaTeste::Gravar(a, "dois");
    EXPECT_FALSE(p.copyFile(a, b, true));   // exists: left as it was
    EXPECT_EQ(TPastaTeste::Ler(b), "um");
    EXPECT_TRUE(p.copyFile(a, b, false));
    EXPECT_EQ(TPastaTeste::Ler(b), "dois");
    EXPECT_FALSE(p.copyFile(d.win + "nada.txt", d.win + "c.txt", false));

    EXPECT_TRUE(p.deleteFile(b));
    EXPECT_FALSE(p.fileExists(b));
    EXPECT_FALSE(p.deleteFile(b));
}

TEST(ContratoArquivos, Pastas) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    EXPECT_FALSE(p.createDirectory(d.win + "x\\y"));   // one level only
    EXPECT_FALSE(p.directoryExists(d.win + "x"));
    EXPECT_TRUE(p.createDirectory(d.win + "x"));
    EXPECT_FALSE(p.createDirectory(d.win + "x"));       // already there
    EXPECT_TRUE(p.directoryExists(d.win + "x\\"));
    EXPECT_FALSE(p.fileExists(d.win + "x"));

    EXPECT_TRUE(p.forceDirectories(d.win + "a\\b ção\\c\\"));
    EXPECT_TRUE(p.directoryExists(d.win + "a\\b ção\\c"));
    EXPECT_TRUE(p.forceDirectories(d.win + "a\\b ção"));   // existing: true

    TPastaTeste::Gravar(d.win + "a\\f.txt", "");
    EXPECT_FALSE(p.forceDirectories(d.win + "a\\f.txt\\g"));   // a file in the way
    EXPECT_FALSE(p.removeDirectory(d.win + "a"));              // not empty
    EXPECT_TRUE(p.removeDirectory(d.win + "a\\b ção\\c"));
    EXPECT_FALSE(p.directoryExists(d.win + "a\\b ção\\c"));
    EXPECT_FALSE(p.removeDirectory(d.win + "a\\b ção\\c"));
}

// Write-behind on a file being written: accepted on an open file, which keeps every
// byte; refused without one.
TEST(ContratoArquivos, EscritaAntecipada) {
    TPastaTeste d;
    const std::string caminho = d.win + "grande.bin";
    std::FILE* f = std::fopen(platform::current().hostPath(caminho).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string dados;
    const std::int64_t bloco = 1 << 20;
    for (int i = 0; i < 3; ++i) {
        const std::string parte(static_cast<std::size_t>(bloco), static_cast<char>('a' + i));
        ASSERT_EQ(std::fwrite(parte.data(), 1, parte.size(), f), parte.size());
        ASSERT_EQ(std::fflush(f), 0);
        dados += parte;
        EXPECT_TRUE(platform::writeBehind(fileno(f), std::max<std::int64_t>(0, (i - 1) * bloco), i * bloco, bloco)) << i;
    }
    EXPECT_TRUE(platform::writeBehind(fileno(f), 2 * bloco, 3 * bloco, 0));  // waits only
    std::fclose(f);
    EXPECT_EQ(TPastaTeste::Ler(caminho), dados);
    EXPECT_FALSE(platform::writeBehind(-1, 0, 0, bloco));
}
