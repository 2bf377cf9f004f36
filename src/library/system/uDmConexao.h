#pragma once
// The database connections of the business library: one per thread, opened on first
// use and kept in a process-wide table for the life of the module.
#include "uFDQuery.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

class TdmConexao {
public:
    // DataModuleCreate: the template takes the database settings of the shared
    // settings instance (load it with CarregarArquivoIni first).
    TdmConexao();
    // DataModuleDestroy: closes and frees every per-thread connection.
    ~TdmConexao();
    TdmConexao(const TdmConexao&) = delete;
    TdmConexao& operator=(const TdmConexao&) = delete;

    // The calling thread's open connection; callers never free it. A failed open
    // raises the driver's error and is tried again on the next call.
    TFDConnection* getConexaoThread();

    // "Conexao FDConnection <EXE> <thread number>"
    static QString NomeConexaoThread();

    // Fills the template's database, user and password from the shared settings.
    void fdConnectionBeforeConnect();

    // The template of every per-thread connection: driver name and parameters are copied.
    TFDConnection fdConnection;

private:
    std::mutex FLock;
    QHash<QString, std::shared_ptr<TFDConnection>> FConexoes;
};

// The module of the process, created and freed by the host program.
extern TdmConexao* dmConexao;
