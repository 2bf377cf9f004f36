#pragma once
// Test support: a database freshly copied from the schema template of the private
// Firebird server (scripts/services/firebird.sh), and a platform layer whose
// executable path and user name a test chooses.
#include "Platform.h"
#include "uFDQuery.h"
#include "uTSistemaAtual.h"

#include <QString>

#include <memory>
#include <string>

class TBancoTeste {
public:
    // Copies the template to a new file; raises when the server's variables are missing.
    TBancoTeste();
    ~TBancoTeste();
    TBancoTeste(const TBancoTeste&) = delete;
    TBancoTeste& operator=(const TBancoTeste&) = delete;

    QString Arquivo() const { return FArquivo; }
    static QString Servidor();
    static QString Usuario();
    static QString Senha();

    // Parameters of a connection to this database through the server.
    void Configurar(TFDConnection& pConexao) const;
    // The shared settings' database keys, so that TdmConexao reaches this database.
    void ConfigurarSistema() const;
    // Runs one statement on a connection of its own (set-up and checks).
    void Executar(const QString& pSQL) const;
    // The first column of the first row of a query on a connection of its own, as text.
    QString Consultar(const QString& pSQL) const;

private:
    QString FArquivo;
};

// A current company whose id and integrator flag a test chooses.
class TEmpresaTeste : public IEmpresaAtual {
public:
    TEmpresaTeste(int pId, bool pIntegrador) : FId(pId), FIntegrador(pIntegrador) {}
    int empresa_id() const override { return FId; }
    QString cnpj() const override { return QStringLiteral("11222333000181"); }
    bool utilizaIntegrador() const override { return FIntegrador; }
    void CarregarEmpresaSelecionada() override {}
    int FId;
    bool FIntegrador;
};

// The native layer with a chosen executable path and user name.
class TPlataformaTeste : public platform::Platform {
public:
    explicit TPlataformaTeste(std::string executavel, std::string usuario = "tecnico");
    std::string FExecutavel;
    std::string FUsuario;

    std::optional<std::string> specialFolder(platform::SpecialFolder k) override { return FNativa->specialFolder(k); }
    std::uint16_t nativeProcessorArchitecture() override { return FNativa->nativeProcessorArchitecture(); }
    std::unique_ptr<platform::Process> shellExecute(const std::string& f, const std::string& p) override {
        return FNativa->shellExecute(f, p);
    }
    bool shellExecuteNoWait(const std::string& v, const std::string& f) override { return FNativa->shellExecuteNoWait(v, f); }
    bool shellOpen(const std::string& f, int s, bool k) override { return FNativa->shellOpen(f, s, k); }
    std::vector<platform::ProcessEntry> processes() override { return FNativa->processes(); }
    bool terminateProcess(std::uint32_t pid) override { return FNativa->terminateProcess(pid); }
    bool trimWorkingSet() override { return FNativa->trimWorkingSet(); }
    bool keyIsDown(std::uint16_t vk) override { return FNativa->keyIsDown(vk); }
    bool fileExists(const std::string& p) override { return FNativa->fileExists(p); }
    bool directoryExists(const std::string& p) override { return FNativa->directoryExists(p); }
    bool deleteFile(const std::string& p) override { return FNativa->deleteFile(p); }
    bool copyFile(const std::string& a, const std::string& b, bool f) override { return FNativa->copyFile(a, b, f); }
    bool createDirectory(const std::string& p) override { return FNativa->createDirectory(p); }
    bool forceDirectories(const std::string& p) override { return FNativa->forceDirectories(p); }
    bool removeDirectory(const std::string& p) override { return FNativa->removeDirectory(p); }
    std::vector<platform::DirEntry> listDirectory(const std::string& p) override { return FNativa->listDirectory(p); }
    std::optional<platform::SystemError> pathError(const std::string& p) override { return FNativa->pathError(p); }
    std::unique_ptr<platform::ShellLink> createShellLink() override { return FNativa->createShellLink(); }
    std::optional<std::string> programResource(const std::string& n) override { return FNativa->programResource(n); }
    std::optional<platform::VersionResource> versionResource(const std::string& p,
                                                             const std::vector<std::string>& n) override {
        return FNativa->versionResource(p, n);
    }
    std::string hostPath(const std::string& p) override { return FNativa->hostPath(p); }
    std::string windowsPath(const std::string& p) override { return FNativa->windowsPath(p); }
    std::string localAddress() override { return FNativa->localAddress(); }
    std::string userName() override { return FUsuario; }
    std::string computerName() override { return FNativa->computerName(); }
    std::string executablePath() override { return FExecutavel; }
    std::optional<std::string> protectData(const std::string& p) override { return FNativa->protectData(p); }
    std::optional<std::string> unprotectData(const std::string& b) override { return FNativa->unprotectData(b); }
    bool isProtectedData(const std::string& b) override { return FNativa->isProtectedData(b); }
    bool registryCreateKey(const std::string& k) override { return FNativa->registryCreateKey(k); }
    bool registryKeyExists(const std::string& k) override { return FNativa->registryKeyExists(k); }
    std::optional<platform::RegistryValue> registryRead(const std::string& k, const std::string& n) override {
        return FNativa->registryRead(k, n);
    }
    bool registryWrite(const std::string& k, const std::string& n, const platform::RegistryValue& v) override {
        return FNativa->registryWrite(k, n, v);
    }
    std::vector<std::string> registryValueNames(const std::string& k) override { return FNativa->registryValueNames(k); }
    std::vector<std::string> registrySubkeys(const std::string& k) override { return FNativa->registrySubkeys(k); }
    bool registryDeleteTree(const std::string& k) override { return FNativa->registryDeleteTree(k); }

private:
    std::unique_ptr<platform::Platform> FNativa;
};
