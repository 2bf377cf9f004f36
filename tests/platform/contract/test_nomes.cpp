// Names Windows refuses and drives that do not exist name nothing and create nothing.
#include "Lado.h"

#include <gtest/gtest.h>

TEST(ContratoNomes, NomesRecusadosENadaCriado) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    EXPECT_EQ(p.pathError(d.win + "pasta\\arquivo ção.txt"), std::nullopt);
    EXPECT_EQ(p.pathError(d.win + "pasta\\..\\.\\arquivo.txt"), std::nullopt);
    for (const char* nome : {"a<b", "a>b", "a:b", "a\"b", "a|b", "a?b", "a*b", "a\tb", "CON", "nul.txt", "COM1.exe",
                                   "LPT9", "ponto.", "branco "}) {
        const std::string caminho = d.win + nome + "\\x";
        const auto erro = p.pathError(caminho);
        ASSERT_TRUE(erro.has_value()) << nome;
        EXPECT_EQ(erro->code, platform::kErrorInvalidName) << nome;
        EXPECT_FALSE(erro->message.empty()) << nome;
        EXPECT_FALSE(p.forceDirectories(caminho)) << nome;
    }
    EXPECT_TRUE(p.listDirectory(d.win).empty());

    std::string sem;
    for (char letra = 'Y'; letra >= 'M' && sem.empty(); --letra)
        if (!p.directoryExists(std::string(1, letra) + ":\\")) sem = std::string(1, letra) + ":\\";
    ASSERT_FALSE(sem.empty());
    const auto erro = p.pathError(sem + "Dorventa\\");
    ASSERT_TRUE(erro.has_value());
    EXPECT_EQ(erro->code, platform::kErrorPathNotFound);
    EXPECT_FALSE(p.forceDirectories(sem + "Dorventa\\"));
    EXPECT_FALSE(p.directoryExists(sem));
}
