#include "BancoTeste.h"

#include "uTConfiguracaoSistema.h"

#include <QFile>
#include <QUuid>

#include <stdexcept>

namespace {
QString Variavel(const char* nome) {
    const QString v = qEnvironmentVariable(nome);
    if (v.isEmpty())
        throw std::runtime_error(std::string(nome) +
                                 " is not set: start the test server with scripts/services/firebird.sh "
                                 "(scripts/test.sh does it)");
    return v;
}
} // namespace

TBancoTeste::TBancoTeste() {
    const QString modelo = Variavel("QEL_FB_TEMPLATE");
    FArquivo = Variavel("QEL_FB_DATA_DIR") + QStringLiteral("/teste-") +
               QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb");
    if (!QFile::copy(modelo, FArquivo)) throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(FArquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TBancoTeste::~TBancoTeste() { QFile::remove(FArquivo); }

QString TBancoTeste::Servidor() { return Variavel("QEL_FB_SERVER"); }
QString TBancoTeste::Usuario() { return Variavel("QEL_FB_USER"); }
QString TBancoTeste::Senha() { return Variavel("QEL_FB_PASSWORD"); }

void TBancoTeste::Configurar(TFDConnection& pConexao) const {
    pConexao.Params() = QStringList{QStringLiteral("DriverID=FB"), QStringLiteral("Server=") + Servidor(),
                                    QStringLiteral("Database=") + FArquivo, QStringLiteral("User_Name=") + Usuario(),
                                    QStringLiteral("Password=") + Senha(), QStringLiteral("CharacterSet=UTF8")};
}

void TBancoTeste::ConfigurarSistema() const {
    TConfiguracaoSistema& c = ConfiguracaoSistema();
    c.set_sistema_bd_servidor(Servidor());
    c.set_sistema_bd_endereco(FArquivo);
    c.set_sistema_bd_usuario(Usuario());
    c.set_sistema_bd_senha(Senha());
}

void TBancoTeste::Executar(const QString& pSQL) const {
    TFDConnection c;
    Configurar(c);
    TFDQuery q(&c);
    q.SQL().Add(pSQL);
    q.ExecSQL();
}

QString TBancoTeste::Consultar(const QString& pSQL) const {
    TFDConnection c;
    Configurar(c);
    TFDQuery q(&c);
    q.SQL().Add(pSQL);
    q.Open();
    return q.IsEmpty() ? QStringLiteral("<nenhuma linha>") : q.Fields(0).AsString();
}

TPlataformaTeste::TPlataformaTeste(std::string executavel, std::string usuario)
    : FExecutavel(std::move(executavel)), FUsuario(std::move(usuario)), FNativa(platform::createNative()) {}
