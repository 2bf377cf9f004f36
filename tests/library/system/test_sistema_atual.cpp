// The current company and user profile of the process.
#include "uTSistemaAtual.h"

#include <gtest/gtest.h>

namespace {

int gCarregamentos = 0;

class TPerfilTeste : public IPerfilUsuarioAtual {
public:
    int usuario_id() const override { return FUsuario; }
    int usuario_emp_id() const override { return 1; }
    QString perfil_tipo() const override { return {}; }
    bool acesso_multi_empresa() const override { return false; }
    int FUsuario = 0;
};

class TEmpresaTeste : public IEmpresaAtual {
public:
    int empresa_id() const override { return FId; }
    QString cnpj() const override { return {}; }
    bool utilizaIntegrador() const override { return false; }
    void CarregarEmpresaSelecionada() override {
        ++gCarregamentos;
        FId = 4;
    }
    int FId = 0;
};

class SistemaAtualTeste : public ::testing::Test {
protected:
    void SetUp() override {
        gCarregamentos = 0;
        RegistrarCriacaoPerfilUsuario([] { return std::make_unique<TPerfilTeste>(); });
        RegistrarCriacaoEmpresa([] { return std::make_unique<TEmpresaTeste>(); });
    }
    void TearDown() override { FinalizarSistemaAtual(); }
};

TEST_F(SistemaAtualTeste, SemCriacaoFornecidaNaoHaPerfilNemEmpresa) {
    FinalizarSistemaAtual();
    EXPECT_EQ(PerfilUsuarioAtual(), nullptr);
    set_PermitirEmpresaSemUsuario(true);
    EXPECT_EQ(EmpresaAtual(), nullptr);
}

TEST_F(SistemaAtualTeste, EmpresaSoDepoisDoLoginEUmaVez) {
    IPerfilUsuarioAtual* perfil = PerfilUsuarioAtual();
    ASSERT_NE(perfil, nullptr);
    EXPECT_EQ(PerfilUsuarioAtual(), perfil);
    EXPECT_EQ(perfil->usuario_id(), 0);
    EXPECT_EQ(EmpresaAtual(), nullptr);
    EXPECT_EQ(gCarregamentos, 0);

    static_cast<TPerfilTeste*>(perfil)->FUsuario = 12;   // the application loads the profile at login
    IEmpresaAtual* empresa = EmpresaAtual();
    ASSERT_NE(empresa, nullptr);
    EXPECT_EQ(empresa->empresa_id(), 4);
    EXPECT_EQ(EmpresaAtual(), empresa);
    EXPECT_EQ(gCarregamentos, 1);
}

TEST_F(SistemaAtualTeste, PermitirEmpresaSemUsuario) {
    set_PermitirEmpresaSemUsuario(true);
    ASSERT_NE(EmpresaAtual(), nullptr);
    EXPECT_EQ(gCarregamentos, 1);
}

TEST_F(SistemaAtualTeste, SubstituicaoNaoLiberaNemRecarrega) {
    set_PermitirEmpresaSemUsuario(true);
    IEmpresaAtual* criada = EmpresaAtual();
    TEmpresaTeste minha;
    minha.FId = 9;
    SetEmpresaAtual(&minha);
    EXPECT_EQ(EmpresaAtual(), &minha);
    EXPECT_EQ(criada->empresa_id(), 4);   // still alive, owned by the library
    EXPECT_EQ(gCarregamentos, 1);
    SetEmpresaAtual(nullptr);
}

} // namespace
