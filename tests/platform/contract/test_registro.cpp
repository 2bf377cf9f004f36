// The current user's registry: keys made on demand, typed values, names without case.
#include "Lado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using platform::RegistryType;
using platform::RegistryValue;

TEST(ContratoRegistro, ChavesEValoresTipados) {
    platform::Platform& p = platform::current();
    const std::string raiz = "QEL_CONTRATO_" + std::to_string(std::random_device{}());
    const std::string tela = raiz + "\\DORVENTA_ERP\\frmVenda ção";
    struct Remover {
        platform::Platform& p;
        std::string k;
        ~Remover() { p.registryDeleteTree(k); }
    } remover{p, raiz};

    EXPECT_FALSE(p.registryKeyExists(tela));
    EXPECT_EQ(p.registryRead(tela, "chkImprimir"), std::nullopt);
    ASSERT_TRUE(p.registryCreateKey(tela));
    EXPECT_TRUE(p.registryKeyExists(raiz + "\\dorventa_erp\\FRMVENDA ÇÃO"));

    const RegistryValue valores[] = {{RegistryType::DWord, {}, 1},
                                     {RegistryType::String, "Ação – 10/12/2026", 0},
                                     {RegistryType::String, "", 0},
                                     {RegistryType::DWord, {}, 0xFFFFFFFFu},
                                     {RegistryType::Binary, std::string("\0\x01\xFF", 3), 0}};
    for (std::size_t i = 0; i < std::size(valores); ++i) {
        const std::string nome = "campo" + std::to_string(i);
        ASSERT_TRUE(p.registryWrite(tela, nome, valores[i])) << nome;
        EXPECT_EQ(p.registryRead(tela, nome), valores[i]) << nome;
    }
    // a write replaces the value and its type; the name keeps the case it was made with
    ASSERT_TRUE(p.registryWrite(tela, "CAMPO0", {RegistryType::String, "texto", 0}));
    EXPECT_EQ(p.registryRead(tela, "Campo0"), (RegistryValue{RegistryType::String, "texto", 0}));
    auto nomes = p.registryValueNames(tela);
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"campo0", "campo1", "campo2", "campo3", "campo4"}));

    // values of a key that does not exist yet create it
    ASSERT_TRUE(p.registryWrite(raiz + "\\Grade\\Colunas", "Largura", {RegistryType::DWord, {}, 120}));
    auto filhas = p.registrySubkeys(raiz);
    std::sort(filhas.begin(), filhas.end());
    EXPECT_EQ(filhas, (std::vector<std::string>{"DORVENTA_ERP", "Grade"}));

    EXPECT_TRUE(p.registryDeleteTree(raiz + "\\Grade"));
    EXPECT_FALSE(p.registryKeyExists(raiz + "\\Grade\\Colunas"));
    EXPECT_EQ(p.registryRead(raiz + "\\Grade\\Colunas", "Largura"), std::nullopt);
    EXPECT_TRUE(p.registryKeyExists(tela));
    EXPECT_FALSE(p.registryDeleteTree(""));
}
