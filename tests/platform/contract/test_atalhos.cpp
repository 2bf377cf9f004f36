// The shell link object: what is set is what the saved link holds.
#include "Lado.h"

#include <gtest/gtest.h>

TEST(ContratoAtalhos, GravaEReleAtalho) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    const std::string alvo = d.win + "exe\\Programa ção.exe";
    ASSERT_TRUE(p.forceDirectories(d.win + "exe"));
    TPastaTeste::Gravar(alvo, "MZ");
    auto link = p.createShellLink();
    link->setDescription("DORVENTA ERP – suporte");
    link->setPath(alvo);
    link->setArguments("--modo teste");
    link->setWorkingDirectory(d.win + "exe");
    ASSERT_TRUE(link->save(d.win + "DORVENTA ERP.lnk"));

    const auto lido = lado::LerAtalho(d.win + "DORVENTA ERP.lnk");
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->alvo, alvo);
    EXPECT_EQ(lido->argumentos, "--modo teste");
    EXPECT_EQ(lido->pasta, d.win + "exe");
    EXPECT_EQ(lido->descricao, "DORVENTA ERP – suporte");

    EXPECT_FALSE(p.createShellLink()->save(d.win + "nao existe\\x.lnk"));
}
