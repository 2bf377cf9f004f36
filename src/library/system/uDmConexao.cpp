#include "uDmConexao.h"

#include "uTConfiguracaoSistema.h"
#include "uTLog.h"

#include <functional>
#include <thread>

TdmConexao* dmConexao = nullptr;

namespace {
const QString kBancoPadrao = QStringLiteral("C:\\QEL\\dados\\FISCAL_1-45.FDB");
const QString kUsuarioPadrao = QStringLiteral("SYSDBA");
} // namespace

TdmConexao::TdmConexao() {
    fdConnection.set_DriverName(QStringLiteral("FB"));
    fdConnection.set_LoginPrompt(false);
    fdConnectionBeforeConnect();
}

TdmConexao::~TdmConexao() {
    std::lock_guard trava(FLock);
    FConexoes.clear();
}

void TdmConexao::fdConnectionBeforeConnect() {
    const TConfiguracaoSistema& cfg = ConfiguracaoSistema();
    const QString banco = cfg.sistema_bd_endereco().isEmpty() ? kBancoPadrao : cfg.sistema_bd_endereco();
    const QString usuario = cfg.sistema_bd_usuario().isEmpty() ? kUsuarioPadrao : cfg.sistema_bd_usuario();
    QStringList& p = fdConnection.Params();
    p.clear();
    p << QStringLiteral("DriverID=FB") << QStringLiteral("Database=") + banco;
    if (!cfg.sistema_bd_servidor().isEmpty()) p << QStringLiteral("Server=") + cfg.sistema_bd_servidor();
    p << QStringLiteral("User_Name=") + usuario << QStringLiteral("Password=") + cfg.sistema_bd_senha()
      << QStringLiteral("CharacterSet=UTF8");
}

QString TdmConexao::NomeConexaoThread() {
    QString exe = uTLog::CaminhoExecutavel();
    exe = exe.mid(exe.lastIndexOf(QLatin1Char('\\')) + 1).toUpper();
    exe.remove(QStringLiteral(".EXE"));
    const std::size_t id = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return QStringLiteral("Conexao FDConnection ") + exe + QLatin1Char(' ') + QString::number(id);
}

TFDConnection* TdmConexao::getConexaoThread() {
    const QString nome = NomeConexaoThread();
    {
        std::lock_guard trava(FLock);
        auto it = FConexoes.constFind(nome);
        if (it != FConexoes.constEnd()) return it.value().get();
    }
    // An unreadable stored password would reach the server as an empty one, whose
    // refusal reads like a wrong password.
    if (ConfiguracaoSistema().SegredoIlegivel(QStringLiteral("bd_senha")))
        throw ESegredoIlegivel({QStringLiteral("bd_senha")});
    // Only this thread creates its own entry, so the open runs outside the lock.
    auto conexao = std::make_shared<TFDConnection>();
    conexao->set_LoginPrompt(false);
    conexao->Params().clear();
    conexao->set_DriverName(fdConnection.DriverName());
    conexao->Params() = fdConnection.Params();
    conexao->set_ConnectionName(nome);
    conexao->Open();
    std::lock_guard trava(FLock);
    FConexoes.insert(nome, conexao);
    return conexao.get();
}
