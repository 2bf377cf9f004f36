#pragma once
// Test support for the business objects: a fresh database on the private server
// reached through the connection module, a message box that records what it was
// asked to show, and a current company (TEmpresaTeste of BancoTeste.h).
#include "BancoTeste.h"
#include "uDmConexao.h"
#include "uTMensagem.h"
#include "uTSistemaAtual.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <vector>

// Records every dialog and answers with the given result (from any thread).
class TExibidorTeste : public IExibidorMensagem {
public:
    int Exibir(const TDialogoMensagem& pDialogo) override {
        std::lock_guard trava(FTrava);
        Dialogos.push_back(pDialogo);
        return Resposta;
    }
    QStringList Mensagens() const;
    std::vector<TDialogoMensagem> Dialogos;
    int Resposta = mrOk;

private:
    std::mutex FTrava;
};

// One database per object; the connection module, the message box and the current
// company are installed for the object's life (the company uses the integrator). The
// program runs from a temporary folder (its QEL.ini, with fresh settings there).
class TAmbienteNegocio {
public:
    explicit TAmbienteNegocio(bool pIntegrador = true, int pEmpresaId = 1);
    ~TAmbienteNegocio();
    TAmbienteNegocio(const TAmbienteNegocio&) = delete;
    TAmbienteNegocio& operator=(const TAmbienteNegocio&) = delete;

    // The statements queued for the integrator, in order.
    QStringList Fila() const;
    // Every row of the table ordered by pOrdem, one line per row, columns as text
    // separated by "|" and NULL written as "<null>".
    QStringList Linhas(const QString& pTabela, const QString& pOrdem) const;
    // The first column of the first row, as text.
    QString Consultar(const QString& pSQL) const { return Banco.Consultar(pSQL); }
    void Executar(const QString& pSQL) const { Banco.Executar(pSQL); }

    QTemporaryDir Pasta;
    std::unique_ptr<platform::ScopedPlatform> Plataforma;
    TBancoTeste Banco;
    TExibidorTeste Exibidor;
    TEmpresaTeste Empresa;
    std::unique_ptr<TdmConexao> Dm;
};

// Every row of a table on a connection of its own, as TAmbienteNegocio::Linhas.
QStringList LinhasTabela(TFDConnection& pConexao, const QString& pTabela, const QString& pOrdem);
