// The identity getters over the current company and user, and the multi-company list
// read from the company's parameters on the private server.
#include "BancoTeste.h"
#include "uDmConexao.h"
#include "uTParametro.h"
#include "uTSistema.h"
#include "uTSistemaAtual.h"

#include <gtest/gtest.h>

namespace {

class TPerfil : public IPerfilUsuarioAtual {
public:
    int usuario_id() const override { return 7; }
    int usuario_emp_id() const override { return 2; }
    QString perfil_tipo() const override { return QStringLiteral("ADMINISTRADOR"); }
    bool acesso_multi_empresa() const override { return multi; }
    static inline bool multi = false;
};

class TEmpresa : public IEmpresaAtual {
public:
    int empresa_id() const override { return 3; }
    QString cnpj() const override { return QStringLiteral("11222333000181"); }
    bool utilizaIntegrador() const override { return false; }
    void CarregarEmpresaSelecionada() override {}
};

class IdentidadeTeste : public ::testing::Test {
protected:
    void TearDown() override {
        UsarIdsFixos = false;
        TPerfil::multi = false;
        FinalizarSistemaAtual();
        dmConexao = nullptr;
    }
    void Entrar() {
        RegistrarCriacaoPerfilUsuario([] { return std::make_unique<TPerfil>(); });
        RegistrarCriacaoEmpresa([] { return std::make_unique<TEmpresa>(); });
    }
};

TEST_F(IdentidadeTeste, IdsFixosAntesDoLoginEDepois) {
    FinalizarSistemaAtual();
    EXPECT_THROW(TSistema::getIdEmpresaAtual(), Exception);
    EXPECT_THROW(TSistema::getIdUsuarioAtual(), Exception);
    UsarIdsFixos = true;
    EXPECT_EQ(TSistema::getIdEmpresaAtual(), 1);
    EXPECT_EQ(TSistema::getIdUsuarioAtual(), 1);
    EXPECT_EQ(TSistema::getUsuarioEmpIdAtual(), 1);
    EXPECT_THROW(TSistema::getCnpjEmpresaAtual(), Exception);   // needs the company even then

    Entrar();
    EXPECT_EQ(TSistema::getIdEmpresaAtual(), 1);
    UsarIdsFixos = false;
    EXPECT_EQ(TSistema::getIdEmpresaAtual(), 3);
    EXPECT_EQ(TSistema::getIdUsuarioAtual(), 7);
    EXPECT_EQ(TSistema::getUsuarioEmpIdAtual(), 2);
    EXPECT_EQ(TSistema::getTipoUsuario(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(TSistema::getCnpjEmpresaAtual(), QStringLiteral("11222333000181"));
    // without multi-company access nothing is read (there is no database here)
    EXPECT_EQ(TSistema::getIdMultiEmpresa(), QString());

    TInfoSS::getInstancia().set_CodigoEmpresaAtual(3);
    EXPECT_EQ(&TInfoSS::getInstancia(), &TInfoSS::getInstancia());
    EXPECT_EQ(TInfoSS::getInstancia().CodigoEmpresaAtual(), 3);
}

TEST_F(IdentidadeTeste, EmpresasDoUsuarioMultiEmpresa) {
    TBancoTeste banco;
    banco.ConfigurarSistema();
    TdmConexao dm;
    dmConexao = &dm;
    banco.Executar(QStringLiteral("INSERT INTO EMPRESA (EMPRESA_ID, STATUS) VALUES (3, 'ATIVO')"));
    Entrar();
    TPerfil::multi = true;
    struct Caso {
        const char* p116;
        const char* p510;
        const char* lista;
    };
    const Caso casos[] = {{"SIM", "5,8", "3,5,8"}, {"SIM", " 5 , 8 ", "3,5,8"}, {"NAO", "5,8", ""}, {"SIM", "", ""}};
    for (const Caso& c : casos) {
        TParametro::AlterarValorParametroEmpresa(116, 3, QLatin1String(c.p116));
        TParametro::AlterarValorParametroEmpresa(510, 3, QLatin1String(c.p510));
        EXPECT_EQ(TSistema::getIdMultiEmpresa(), QLatin1String(c.lista)) << c.p116 << " " << c.p510;
    }
    // the list goes into SQL text: anything but company ids is refused
    TParametro::AlterarValorParametroEmpresa(116, 3, QStringLiteral("SIM"));
    TParametro::AlterarValorParametroEmpresa(510, 3, QStringLiteral("5) OR (1=1"));
    EXPECT_THROW(TSistema::getIdMultiEmpresa(), EConvertError);
}

} // namespace
