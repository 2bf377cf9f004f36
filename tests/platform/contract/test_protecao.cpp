// Machine-bound data protection, and keeping a process that holds secrets out of dumps.
#include "Lado.h"

#include <gtest/gtest.h>


TEST(ContratoProtecao, IdaEVoltaEAlteracaoRecusada) {
    platform::Platform& p = platform::current();
    for (const std::string& claro : {std::string("senha ção €"), std::string(), std::string("a\0b", 3)}) {
        const auto blob = p.protectData(claro);
        ASSERT_TRUE(blob.has_value());
        EXPECT_EQ(blob->find("senha"), std::string::npos);
        EXPECT_TRUE(p.isProtectedData(*blob));
        EXPECT_EQ(p.unprotectData(*blob), claro);
        std::string alterado = *blob;
        alterado.back() = static_cast<char>(alterado.back() ^ 1);
        EXPECT_EQ(p.unprotectData(alterado), std::nullopt);
        EXPECT_TRUE(p.isProtectedData(alterado));   // still carries the header
    }
    EXPECT_FALSE(p.isProtectedData("masterkey"));
    EXPECT_FALSE(p.isProtectedData(""));
    EXPECT_EQ(p.unprotectData("masterkey"), std::nullopt);
}

TEST(ContratoProtecao, MemoriaForaDeDespejos) {
    platform::protectProcessMemory();
    EXPECT_TRUE(lado::MemoriaProtegida());
}
