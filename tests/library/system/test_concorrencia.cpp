// The query facility and the connection module under threads: failing statements,
// connections opened and closed, the module destroyed with every thread's connection.
#include "BancoTeste.h"
#include "uDmConexao.h"
#include "FbOwnership.h"
#include "uTConfiguracaoSistema.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The release rules, on an object that counts its calls: an ending call that succeeds
// has released the object; one that fails, or none, leaves the release to the owner.
struct TObjeto {
    int liberacoes = 0;
    int abandonos = 0;
    bool recusaAbandono = false;
    void release() { ++liberacoes; }
};
void Abandonar(TObjeto* o, Firebird::ThrowStatusWrapper*) {
    ++o->abandonos;
    if (o->recusaAbandono) throw std::runtime_error("link broken");
}

TEST(PosseFirebird, RegrasDeLiberacao) {
    struct Caso {
        const char* nome;
        bool encerrar, falhaEncerrar, recusaAbandono;
        int abandonos, liberacoes;
    };
    const Caso casos[] = {
        {"commit succeeds", true, false, false, 0, 0},
        {"commit fails, rollback succeeds", true, true, false, 1, 0},
        {"commit fails, rollback fails", true, true, true, 1, 1},
        {"never ended, rollback succeeds", false, false, false, 1, 0},
        {"never ended, rollback fails", false, false, true, 1, 1},
    };
    for (const Caso& c : casos) {
        TObjeto o;
        o.recusaAbandono = c.recusaAbandono;
        {
            fb::FbEnding<TObjeto, Abandonar> posse(&o);
            if (c.encerrar) {
                auto fim = [&](TObjeto*, Firebird::ThrowStatusWrapper*) {
                    if (c.falhaEncerrar) throw std::runtime_error("commit failed");
                };
                if (c.falhaEncerrar) EXPECT_THROW(posse.end(fim), std::runtime_error) << c.nome;
                else posse.end(fim);
                EXPECT_EQ(static_cast<bool>(posse), c.falhaEncerrar) << c.nome;
            }
        }
        EXPECT_EQ(o.abandonos, c.abandonos) << c.nome;
        EXPECT_EQ(o.liberacoes, c.liberacoes) << c.nome;
    }

    TObjeto contado;
    {
        fb::FbRef<TObjeto> a(&contado);
        fb::FbRef<TObjeto> b(std::move(a));
        fb::FbRef<TObjeto> c;
        c = std::move(b);
    }
    EXPECT_EQ(contado.liberacoes, 1);
}

constexpr int kThreads = 8;

class ConcorrenciaTeste : public ::testing::Test {
protected:
    void SetUp() override {
        plataforma = std::make_unique<platform::ScopedPlatform>(
            std::make_unique<TPlataformaTeste>("C:\\Dorventa\\exe\\DorventaERP.exe"));
        banco.ConfigurarSistema();
        banco.Executar(QStringLiteral("INSERT INTO PAIS (PAIS_ID, CODIGO, DESCRICAO) VALUES (1, '1058', 'BRASIL')"));
    }

    // Runs f(thread number) on kThreads threads at once; an exception that escapes is a failure.
    template <class F>
    void EmThreads(F f) {
        std::atomic<int> escapados{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                try {
                    f(t);
                } catch (...) {
                    ++escapados;
                }
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(escapados.load(), 0);
    }

    std::unique_ptr<platform::ScopedPlatform> plataforma;
    TBancoTeste banco;
};

// Every failure reaches its thread as the driver's error, and the connection goes on working.
TEST_F(ConcorrenciaTeste, ComandosQueFalhamEmOitoThreads) {
    constexpr int kVoltas = 12;
    TdmConexao dm;
    std::atomic<int> violacoes{0}, sintaxe{0}, gravadas{0};
    EmThreads([&](int t) {
        TFDConnection* c = dm.getConexaoThread();
        for (int i = 0; i < kVoltas; ++i) {
            TFDQuery dup(c);
            dup.SQL().Add(QStringLiteral("INSERT INTO PAIS (PAIS_ID, CODIGO, DESCRICAO) VALUES (:ID, :C, :D)"));
            dup.ParamByName(QStringLiteral("ID")).set_AsInteger(1);
            dup.ParamByName(QStringLiteral("C")).set_AsString(QStringLiteral("X"));
            dup.ParamByName(QStringLiteral("D")).set_AsString(QStringLiteral("repetido"));
            try {
                dup.ExecSQL();
            } catch (const EFDDBEngineException& e) {
                if (e.Message().contains(QLatin1String("PK_PAIS"))) ++violacoes;
            }
            TFDQuery errada(c);
            errada.SQL().Add(QStringLiteral("SELECT NAO_EXISTE FROM PAIS WHERE PAIS_ID = :ID"));
            errada.ParamByName(QStringLiteral("ID")).set_AsInteger(1);
            try {
                errada.Open();
            } catch (const EFDDBEngineException& e) {
                if (e.Message().contains(QLatin1String("NAO_EXISTE"))) ++sintaxe;
            }
            TFDQuery nova(c);
            nova.SQL().Add(QStringLiteral("INSERT INTO PAIS (PAIS_ID, DESCRICAO) VALUES (:ID, :D) RETURNING PAIS_ID"));
            nova.ParamByName(QStringLiteral("ID")).set_AsInteger(1000 + t * kVoltas + i);
            nova.ParamByName(QStringLiteral("D")).set_AsString(QStringLiteral("país ") + QString::number(t));
            nova.Open();
            if (nova.Fields(0).AsInteger() == 1000 + t * kVoltas + i) ++gravadas;
        }
    });
    EXPECT_EQ(violacoes.load(), kThreads * kVoltas);
    EXPECT_EQ(sintaxe.load(), kThreads * kVoltas);
    EXPECT_EQ(gravadas.load(), kThreads * kVoltas);
    EXPECT_EQ(banco.Consultar(QStringLiteral("SELECT COUNT(*) FROM PAIS")), QString::number(kThreads * kVoltas + 1));
}

// Connections opened, used and closed by many threads at once, by Close and by their
// destructor, then a module that owns one connection per thread destroyed.
TEST_F(ConcorrenciaTeste, ConexoesAbertasEFechadasEmOitoThreads) {
    constexpr int kVoltas = 6;
    std::atomic<int> consultas{0};
    EmThreads([&](int t) {
        for (int i = 0; i < kVoltas; ++i) {
            TFDConnection c;
            banco.Configurar(c);
            c.Open();
            TFDQuery q(&c);
            q.SQL().Add(QStringLiteral("SELECT DESCRICAO FROM PAIS WHERE PAIS_ID = 1"));
            q.Open();
            if (q.Fields(0).AsString() == QLatin1String("BRASIL")) ++consultas;
            if ((t + i) % 2 == 0) {
                c.Close();
                EXPECT_FALSE(c.Connected());
                c.Close();   // a second close does nothing
            }
        }
    });
    EXPECT_EQ(consultas.load(), kThreads * kVoltas);

    {
        TdmConexao dm;
        EmThreads([&](int) {
            TFDQuery q(dm.getConexaoThread());
            q.SQL().Add(QStringLiteral("SELECT COUNT(*) FROM PAIS"));
            q.Open();
            if (q.Fields(0).AsInteger() == 1) ++consultas;
        });
    }
    EXPECT_EQ(consultas.load(), kThreads * kVoltas + kThreads);
    // every attachment of this test is gone from the server
    EXPECT_EQ(banco.Consultar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                             "AND MON$REMOTE_PROTOCOL IS NOT NULL")),
              QStringLiteral("0"));
}

} // namespace
