// Parameter reads from the cache and from the database; single-row inserts through the
// query facility and through a raw prepared loop of the client API on one connection.
#include "BancoBench.h"
#include "uDmConexao.h"
#include "uFDQuery.h"
#include "uTConfiguracaoSistema.h"
#include "uTParametro.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Rows per timed pass. The insert benchmarks run a single iteration each, so each reports the time
// for this many inserts.
constexpr int kInsercoes = 10000;

TBancoBench& Banco() {
    static TBancoBench banco(QStringLiteral("bench.fdb"));
    return banco;
}

void Parametro(benchmark::State& state, bool cache) {
    // Called only for its side effect of creating the database copy and its connection before the
    // parameters are written.
    Banco();
    // Both parameters get values for 1 and are then loaded into memory, all before any read is
    // timed.
    TParametro::AlterarValorParametroEmpresa(401, 1, QStringLiteral("SIM"));
    TParametro::AlterarValorParametroEmpresa(121, 1, QStringLiteral("41"));
    TParametro::CarregarParametroEmMemoria(1);
    const int id = cache ? 401 : 121;   // 121 is never answered from the cache
    // DoNotOptimize keeps the returned value alive so the call is not dropped.
    for (auto _ : state) benchmark::DoNotOptimize(TParametro::RetornaValorParametroEmpresa(id, 1));
}
void BM_ParametroCache(benchmark::State& s) { Parametro(s, true); }
void BM_ParametroBanco(benchmark::State& s) { Parametro(s, false); }
BENCHMARK(BM_ParametroCache);
BENCHMARK(BM_ParametroBanco);

// Uses named parameters for the query facility; the raw API below uses positional ? markers
// instead.
const QString kInsert = QStringLiteral("INSERT INTO PAIS (CODIGO, DESCRICAO) VALUES (:CODIGO, :DESCRICAO)");

void BM_InsercoesConsulta(benchmark::State& state) {
    TFDConnection* c = Banco().dm->getConexaoThread();
    for (auto _ : state) {
        // One query per pass with its SQL set once; only the parameter values change between rows.
        TFDQuery q(c);
        q.SQL().Add(kInsert);
        for (int i = 0; i < kInsercoes; ++i) {
            q.ParamByName(QStringLiteral("CODIGO")).set_AsString(QString::number(i));
            q.ParamByName(QStringLiteral("DESCRICAO")).set_AsString(QStringLiteral("País número ") + QString::number(i));
            q.ExecSQL();
        }
    }
}
BENCHMARK(BM_InsercoesConsulta)->Iterations(1)->Unit(benchmark::kMillisecond);

// One new query per insert, as the business objects do.
void BM_InsercoesConsultaNovaPorLinha(benchmark::State& state) {
    TFDConnection* c = Banco().dm->getConexaoThread();
    for (auto _ : state) {
        for (int i = 0; i < kInsercoes; ++i) {
            TFDQuery q(c);
            q.SQL().Add(kInsert);
            q.ParamByName(QStringLiteral("CODIGO")).set_AsString(QString::number(i));
            q.ParamByName(QStringLiteral("DESCRICAO")).set_AsString(QStringLiteral("País número ") + QString::number(i));
            q.ExecSQL();
        }
    }
}
BENCHMARK(BM_InsercoesConsultaNovaPorLinha)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same statement, prepared once, each insert in its own committed transaction.
void BM_InsercoesApiDireta(benchmark::State& state) {
    using namespace Firebird;
    TFDConnection* c = Banco().dm->getConexaoThread();
    // The raw API works on the attachment under the same connection that the query benchmarks use.
    IAttachment* att = c->Attachment();
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_wait};
    // Prepared in a short transaction that is committed at once; the statement is then executed
    // under a new transaction for each row.
    ITransaction* tra = att->startTransaction(&st, sizeof tpb, tpb);
    IStatement* stmt = att->prepare(&st, tra, 0, "INSERT INTO PAIS (CODIGO, DESCRICAO) VALUES (?, ?)", SQL_DIALECT_V6,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    tra->commit(&st);
    IMessageMetadata* meta = stmt->getInputMetadata(&st);
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    // The offsets of both parameters and of their null indicators are read once, outside the timed
    // loop.
    const unsigned off0 = meta->getOffset(&st, 0), off1 = meta->getOffset(&st, 1);
    const unsigned n0 = meta->getNullOffset(&st, 0), n1 = meta->getNullOffset(&st, 1);
    for (auto _ : state) {
        for (int i = 0; i < kInsercoes; ++i) {
            const QByteArray codigo = QString::number(i).toUtf8();
            const QByteArray descricao = (QStringLiteral("País número ") + QString::number(i)).toUtf8();
            // Writes a VARCHAR: the null indicator is cleared, then a 2-byte length, then the
            // bytes. For i = 42, CODIGO is length 2 followed by "42".
            auto put = [&](unsigned off, unsigned nul, const QByteArray& v) {
                *reinterpret_cast<short*>(&buf[nul]) = 0;
                const auto len = static_cast<unsigned short>(v.size());
                std::memcpy(&buf[off], &len, 2);
                std::memcpy(&buf[off + 2], v.constData(), len);
            };
            put(off0, n0, codigo);
            put(off1, n1, descricao);
            ITransaction* t = att->startTransaction(&st, sizeof tpb, tpb);
            stmt->execute(&st, t, meta, buf.data(), nullptr, nullptr);
            t->commit(&st);
        }
    }
    // The metadata and the statement are released only after the loop.
    meta->release();
    stmt->free(&st);
    st.dispose();
}
BENCHMARK(BM_InsercoesApiDireta)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
