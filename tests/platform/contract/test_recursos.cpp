// Program resources (RCDATA) by name.
#include "Lado.h"

#include <gtest/gtest.h>

TEST(ContratoRecursos, PorNome) {
    const std::string esperado = lado::PrepararRecurso();
    platform::Platform& p = platform::current();
    EXPECT_EQ(p.programResource("DADOS"), esperado);
    EXPECT_EQ(p.programResource("NAO_EXISTE"), std::nullopt);
}
