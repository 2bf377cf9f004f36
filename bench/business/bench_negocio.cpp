// One city's round trip (insert, load, update, delete) through TCidade, and the same
// four statements through the raw Firebird OO API: prepared once, each run in its own
// committed transaction as the library's automatic commit does. Same connection, same
// run. Each runs twice, interleaved.
#include "BancoBench.h"
#include "uDmConexao.h"
#include "uTCidade.h"
#include "uTConfiguracaoSistema.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Function-local static, so the database copy and its connection are made on the first call. The
// same one then serves both benchmarks and all four registrations for the rest of the process.
TBancoBench& Banco() {
    static TBancoBench banco(QStringLiteral("bench-negocio.fdb"));
    return banco;
}


// Each iteration creates a city, loads it back by its id, changes ICMS_INTERNO_UF from 18 to 12
// and deletes it, so the table ends each iteration as it began.
void BM_CidadeObjeto(benchmark::State& state) {
    // Called before the loop so that whatever getConexaoThread does on first use falls outside the
    // timed part.
    Banco().dm->getConexaoThread();
    int i = 0;
    for (auto _ : state) {
        TCidade c;
        // The counter gives each city a distinct description: "Cidade 1", "Cidade 2", and so on.
        c.set_descricao(QStringLiteral("Cidade ") + QString::number(++i));
        c.set_uf(QStringLiteral("SP"));
        c.set_cidade_cod(3550308);
        c.set_icms_interno_uf(18);
        c.Gravar();
        TCidade lida;
        lida.set_cidade_id(c.cidade_id());
        lida.Carregar();
        lida.set_icms_interno_uf(12);
        lida.Alterar();
        lida.Excluir();
    }
    // One item is one full round trip, so the reported rate is round trips per second.
    state.SetItemsProcessed(state.iterations());
}

using namespace Firebird;

// A statement prepared once with its input message laid out by the server.
struct TComandoApi {
    // Owned by this object and freed in the destructor, together with both metadata objects.
    IStatement* stmt = nullptr;
    IMessageMetadata* in = nullptr;
    IMessageMetadata* out = nullptr;
    // Zero-filled at the message lengths the server reports. bufIn is rewritten field by field
    // before each execution; bufOut receives RETURNING values or fetched rows.
    std::vector<unsigned char> bufIn, bufOut;
    TComandoApi(IAttachment* att, ITransaction* tra, ThrowStatusWrapper& st, const char* sql) {
        // Prepared within the caller's transaction, but executed later under other transactions.
        stmt = att->prepare(&st, tra, 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        in = stmt->getInputMetadata(&st);
        out = stmt->getOutputMetadata(&st);
        bufIn.assign(in->getMessageLength(&st), 0);
        bufOut.assign(out->getMessageLength(&st), 0);
    }
    // A null indicator of -1 marks parameter k as NULL; its data bytes are left as they were.
    void Nulo(ThrowStatusWrapper& st, unsigned k) { *reinterpret_cast<short*>(&bufIn[in->getNullOffset(&st, k)]) = -1; }
    void Inteiro(ThrowStatusWrapper& st, unsigned k, int v) {
        *reinterpret_cast<short*>(&bufIn[in->getNullOffset(&st, k)]) = 0;
        // Clears the null indicator, then copies the four bytes of v to parameter k's offset, so
        // parameter k must be a 32-bit integer.
        std::memcpy(&bufIn[in->getOffset(&st, k)], &v, sizeof v);
    }
    void Texto(ThrowStatusWrapper& st, unsigned k, const QByteArray& v) {
        *reinterpret_cast<short*>(&bufIn[in->getNullOffset(&st, k)]) = 0;
        const auto len = static_cast<unsigned short>(v.size());
        // VARCHAR layout is a 2-byte length followed by the bytes, so "SP" becomes length 2 then
        // 'S' and 'P'.
        std::memcpy(&bufIn[in->getOffset(&st, k)], &len, 2);
        std::memcpy(&bufIn[in->getOffset(&st, k) + 2], v.constData(), len);
    }
    // NUMERIC(9,4) is a scaled 32-bit integer on the wire.
    void Taxa(ThrowStatusWrapper& st, unsigned k, double v) { Inteiro(st, k, static_cast<int>(v * 10000)); }
    ~TComandoApi() {
        // No status is passed in, so the destructor makes and disposes of its own status wrapper.
        ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
        in->release();
        out->release();
        stmt->free(&st);
        st.dispose();
    }
};

void BM_CidadeApiDireta(benchmark::State& state) {
    // The raw API uses the attachment under the same connection that TCidade uses.
    IAttachment* att = Banco().dm->getConexaoThread()->Attachment();
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    // Read committed with record versions, waiting on lock conflicts; every transaction in this
    // benchmark uses these parameters.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_wait};
    {
        // All four statements are prepared in this one transaction, which is committed right
        // after. The braces end their lifetimes, freeing them, before st is disposed below.
        ITransaction* tp = att->startTransaction(&st, sizeof tpb, tpb);
        TComandoApi ins(att, tp, st,
                        "INSERT INTO CIDADE (CIDADE_ID, DESCRICAO, UF, PAIS_ID, CODIGO_UF, CIDADE_COD, ICMS_INTERNO_UF, "
                        "ICMS_INTER_RS, ICMS_FECP, NFS_PROVEDOR_ID, CODIGO_TRIBUTACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                        "RETURNING CIDADE.CIDADE_ID");
        TComandoApi sel(att, tp, st,
                        "SELECT CIDADE_ID, DESCRICAO, UF, PAIS_ID, CODIGO_UF, CIDADE_COD, ICMS_INTERNO_UF, ICMS_INTER_RS, "
                        "ICMS_FECP, NFS_PROVEDOR_ID, CODIGO_TRIBUTACAO FROM CIDADE WHERE CIDADE.CIDADE_ID = ?");
        TComandoApi upd(att, tp, st,
                        "UPDATE CIDADE SET CIDADE_ID = ?, DESCRICAO = ?, UF = ?, PAIS_ID = ?, CODIGO_UF = ?, CIDADE_COD = ?, "
                        "ICMS_INTERNO_UF = ?, ICMS_INTER_RS = ?, ICMS_FECP = ?, NFS_PROVEDOR_ID = ?, CODIGO_TRIBUTACAO = ? "
                        "WHERE CIDADE.CIDADE_ID = ?");
        TComandoApi del(att, tp, st, "DELETE FROM CIDADE WHERE CIDADE.CIDADE_ID = ?");
        tp->commit(&st);
        // Runs f in a fresh transaction and commits it, so each statement pays for its own start
        // and commit.
        auto transacao = [&](auto&& f) {
            ITransaction* t = att->startTransaction(&st, sizeof tpb, tpb);
            f(t);
            t->commit(&st);
        };
        // Fills the eleven columns in the INSERT's column order, starting at parameter base. A
        // non-positive id is sent as NULL, as the insert does with 0, while the update passes the
        // real id. UF, CIDADE_COD and the rate match the values BM_CidadeObjeto sets.
        auto linha = [&](TComandoApi& c, unsigned base, int id, const QByteArray& descricao, double icms) {
            if (id > 0) c.Inteiro(st, base, id);
            else c.Nulo(st, base);
            c.Texto(st, base + 1, descricao);
            c.Texto(st, base + 2, QByteArrayLiteral("SP"));
            c.Nulo(st, base + 3);
            c.Nulo(st, base + 4);
            c.Inteiro(st, base + 5, 3550308);
            c.Taxa(st, base + 6, icms);
            c.Nulo(st, base + 7);
            c.Nulo(st, base + 8);
            c.Nulo(st, base + 9);
            c.Nulo(st, base + 10);
        };
        int i = 0;
        for (auto _ : state) {
            const QByteArray descricao = (QStringLiteral("Cidade ") + QString::number(++i)).toUtf8();
            int id = 0;
            transacao([&](ITransaction* t) {
                linha(ins, 0, 0, descricao, 18);
                ins.stmt->execute(&st, t, ins.in, ins.bufIn.data(), ins.out, ins.bufOut.data());
                // Reads the RETURNING column as a 32-bit integer from its offset in the output
                // message; the load, update and delete all use this id.
                std::memcpy(&id, &ins.bufOut[ins.out->getOffset(&st, 0)], sizeof id);
            });
            transacao([&](ITransaction* t) {
                sel.Inteiro(st, 0, id);
                // The row is fetched into bufOut and then discarded; only the load itself is
                // measured.
                IResultSet* rs = sel.stmt->openCursor(&st, t, sel.in, sel.bufIn.data(), sel.out, 0);
                rs->fetchNext(&st, sel.bufOut.data());
                rs->close(&st);
            });
            transacao([&](ITransaction* t) {
                linha(upd, 0, id, descricao, 12);
                // Parameter 11 is the WHERE key, which comes after the eleven SET values.
                upd.Inteiro(st, 11, id);
                upd.stmt->execute(&st, t, upd.in, upd.bufIn.data(), nullptr, nullptr);
            });
            transacao([&](ITransaction* t) {
                del.Inteiro(st, 0, id);
                del.stmt->execute(&st, t, del.in, del.bufIn.data(), nullptr, nullptr);
            });
        }
    }
    // Disposed only after the inner block, whose statement destructors have already run.
    st.dispose();
    state.SetItemsProcessed(state.iterations());
}

// Each registration runs for at least three seconds and reports microseconds per iteration.
BENCHMARK(BM_CidadeApiDireta)->MinTime(3.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CidadeObjeto)->MinTime(3.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CidadeApiDireta)->MinTime(3.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CidadeObjeto)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs the registrations in the order written above.
BENCHMARK_MAIN();
