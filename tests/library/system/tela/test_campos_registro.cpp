// Screen fields in the current user's registry (a private store for the test).
#include "Platform.h"
#include "uTSistema.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CamposRegistro : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        anterior = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", pasta.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", anterior); }

    QTemporaryDir pasta;
    QByteArray anterior;
};

TEST_F(CamposRegistro, GravaELeCadaTipo) {
    struct Caso {
        const char* campo;
        const char* gravado;
        TTipoCampo tipo;
        const char* lido;
    };
    const Caso casos[] = {
        {"chkImprimir", "V", ttcBool, "-1"},   {"chkNao", "F", ttcBool, "0"},     {"chkOutro", "true", ttcBool, "0"},
        {"edtNome", "Ação São", ttcString, "Ação São"}, {"edtVazio", "", ttcString, ""},
        {"edtQtd", "42", ttcInteger, "42"},    {"edtNeg", "-7", ttcInteger, "-7"},
    };
    for (const Caso& c : casos) {
        TSistema::SalvarCampoRegistro(QStringLiteral("frmVenda"), QLatin1String(c.campo), QString::fromUtf8(c.gravado), c.tipo);
        EXPECT_EQ(TSistema::CarregarCampoRegistro(QStringLiteral("frmVenda"), QLatin1String(c.campo), c.tipo),
                  QString::fromUtf8(c.lido))
            << c.campo;
    }
    // field and screen names ignore case, as the registry's do
    EXPECT_EQ(TSistema::CarregarCampoRegistro(QStringLiteral("FRMVENDA"), QStringLiteral("CHKIMPRIMIR"), ttcBool),
              QStringLiteral("-1"));
    const auto v = platform::current().registryRead("DORVENTA_ERP\\frmVenda", "edtQtd");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->type, platform::RegistryType::DWord);
}

TEST_F(CamposRegistro, CampoNuncaGravadoETiposTrocados) {
    EXPECT_EQ(TSistema::CarregarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("a"), ttcBool), QStringLiteral("false"));
    EXPECT_EQ(TSistema::CarregarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("b"), ttcString), QString());
    EXPECT_EQ(TSistema::CarregarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("c"), ttcInteger), QStringLiteral("0"));
    EXPECT_TRUE(platform::current().registryKeyExists("DORVENTA_ERP\\frmNova"));   // the read made the key

    EXPECT_THROW(TSistema::SalvarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("d"), QStringLiteral("abc"), ttcInteger),
                 EConvertError);
    EXPECT_EQ(platform::current().registryRead("DORVENTA_ERP\\frmNova", "d"), std::nullopt);

    TSistema::SalvarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("texto"), QStringLiteral("12"), ttcString);
    TSistema::SalvarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("numero"), QStringLiteral("12"), ttcInteger);
    EXPECT_THROW(TSistema::CarregarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("texto"), ttcInteger),
                 ERegistryException);
    EXPECT_THROW(TSistema::CarregarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("texto"), ttcBool),
                 ERegistryException);
    try {
        TSistema::CarregarCampoRegistro(QStringLiteral("frmNova"), QStringLiteral("numero"), ttcString);
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type for 'numero'"));
    }
}

} // namespace
