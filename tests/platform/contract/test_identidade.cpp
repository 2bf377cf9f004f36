// User, computer and the running program.
#include "Lado.h"

#include <gtest/gtest.h>

TEST(ContratoIdentidade, UsuarioComputadorEPrograma) {
    platform::Platform& p = platform::current();
    EXPECT_EQ(p.userName(), lado::UsuarioEsperado());
    EXPECT_FALSE(p.computerName().empty());
    const std::string exe = p.executablePath();
    const std::string nome = exe.substr(exe.rfind('\\') + 1);
    EXPECT_TRUE(nome == "test_platform_contract" || nome == "test_platform_contract.exe") << exe;
    EXPECT_TRUE(p.fileExists(exe)) << exe;
}
