/*
 * Builds the business test environment and reads back what the tests left in the database. The
 * constructor installs a test platform rooted in the temporary folder, resets the settings and
 * installation key, and prepares the database. It then points the connection module, message
 * recorder and company globals at its own members, and the destructor clears them in reverse
 * order. Fila and Linhas each open a connection of their own configured by Banco.
 */
#include "NegocioTeste.h"

#include "uTChaveInstalacao.h"
#include "uTConfiguracaoSistema.h"

QStringList TExibidorTeste::Mensagens() const {
    QStringList r;
    for (const TDialogoMensagem& d : Dialogos) r << d.Msg;
    return r;
}

TAmbienteNegocio::TAmbienteNegocio(bool pIntegrador, int pEmpresaId) : Empresa(pEmpresaId, pIntegrador) {
    // The executable path lies inside Pasta, which, as the first declared member, already exists
    // here.
    const std::string exe = platform::createNative()->windowsPath(Pasta.path().toStdString() + "/DorventaERP.exe");
    Plataforma = std::make_unique<platform::ScopedPlatform>(std::make_unique<TPlataformaTeste>(exe));
    ConfiguracaoSistema() = TConfiguracaoSistema();
    TChaveInstalacao::Esquecer();
    Banco.ConfigurarSistema();
    Dm = std::make_unique<TdmConexao>();
    // The global only borrows the module; Dm keeps ownership.
    dmConexao = Dm.get();
    set_ExibidorMensagem(&Exibidor);
    SetEmpresaAtual(&Empresa);
}

TAmbienteNegocio::~TAmbienteNegocio() {
    // Globals are cleared before Dm is released, so none of them keeps pointing at a destroyed
    // module.
    SetEmpresaAtual(nullptr);
    set_ExibidorMensagem(nullptr);
    dmConexao = nullptr;
    Dm.reset();
    TChaveInstalacao::Esquecer();
    ConfiguracaoSistema() = TConfiguracaoSistema();
}

QStringList TAmbienteNegocio::Fila() const {
    TFDConnection c;
    Banco.Configurar(c);
    TFDQuery q(&c);
    q.SQL().Add(QStringLiteral("SELECT SQL FROM INTEGRADOR_ENVIO ORDER BY INTEGRADOR_ENVIO_ID"));
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) r << q.Fields(0).AsString();
    return r;
}

QStringList LinhasTabela(TFDConnection& pConexao, const QString& pTabela, const QString& pOrdem) {
    TFDQuery q(&pConexao);
    q.SQL().Add(QStringLiteral("SELECT * FROM ") + pTabela + QStringLiteral(" ORDER BY ") + pOrdem);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList colunas;
        for (int i = 0; i < q.FieldCount(); ++i)
            colunas << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

QStringList TAmbienteNegocio::Linhas(const QString& pTabela, const QString& pOrdem) const {
    TFDConnection c;
    Banco.Configurar(c);
    return LinhasTabela(c, pTabela, pOrdem);
}
