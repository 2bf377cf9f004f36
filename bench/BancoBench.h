#pragma once
// Benchmarks on the database: a fresh copy of the schema template, reached through the
// test server (eval "$(bash scripts/services/firebird.sh env)"), with the connection
// module pointed at it. One per process.
#include "uDmConexao.h"
#include "uTConfiguracaoSistema.h"

#include <QFile>

#include <cstdlib>
#include <memory>

struct TBancoBench {
    QString arquivo;
    std::unique_ptr<TdmConexao> dm;
    explicit TBancoBench(const QString& pNome) {
        arquivo = qEnvironmentVariable("QEL_FB_DATA_DIR") + QLatin1Char('/') + pNome;
        QFile::remove(arquivo);
        if (!QFile::copy(qEnvironmentVariable("QEL_FB_TEMPLATE"), arquivo)) std::abort();
        TConfiguracaoSistema& c = ConfiguracaoSistema();
        c.set_sistema_bd_servidor(qEnvironmentVariable("QEL_FB_SERVER"));
        c.set_sistema_bd_endereco(arquivo);
        c.set_sistema_bd_usuario(qEnvironmentVariable("QEL_FB_USER"));
        c.set_sistema_bd_senha(qEnvironmentVariable("QEL_FB_PASSWORD"));
        dm = std::make_unique<TdmConexao>();
        dmConexao = dm.get();
    }
};
