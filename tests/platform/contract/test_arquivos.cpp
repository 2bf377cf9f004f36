// Files and folders: exists, copy with and without overwriting, delete, folders one
// level and whole paths, removal of empty folders only.
#include "Lado.h"

#include <gtest/gtest.h>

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
