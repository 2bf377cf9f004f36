// End-to-end checks over every entry of RoteirosNegocio(): replication through the
// integration queue, concurrent threads on their own connections, bad input.
#include "NegocioTeste.h"
#include "RoteirosNegocio.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <climits>
#include <thread>

namespace {

// The statements queued on database A, replayed in order on a fresh database B made
// from the same schema, leave every touched table identical, keys included.
TEST(PontaAPonta, ReplicacaoPelaFilaDoIntegrador) {
    TAmbienteNegocio a;
    TBancoTeste b;
    const std::vector<TRoteiroNegocio> roteiros = RoteirosNegocio();
    for (const TRoteiroNegocio& r : roteiros)
        for (const QString& sql : r.referencia) {
            a.Executar(sql);
            b.Executar(sql);
        }
    for (const TRoteiroNegocio& r : roteiros) ASSERT_NO_THROW(r.replicar()) << r.nome;

    const QStringList fila = a.Fila();
    ASSERT_FALSE(fila.isEmpty());
    TFDConnection conexaoB;
    b.Configurar(conexaoB);
    for (const QString& sql : fila) {
        TFDQuery q(&conexaoB);
        q.SQL().set_Text(sql);
        ASSERT_NO_THROW(q.ExecSQL()) << sql.toStdString();
    }
    for (const TRoteiroNegocio& r : roteiros)
        for (const auto& [tabela, ordem] : r.tabelas) {
            const QStringList linhasA = a.Linhas(tabela, ordem);
            EXPECT_FALSE(linhasA.isEmpty()) << tabela.toStdString();
            EXPECT_EQ(LinhasTabela(conexaoB, tabela, ordem), linhasA) << r.nome << " " << tabela.toStdString();
        }
}

// 8 threads, 1,000 business operations each, on their own connections: every write
// reads back, the rows left are all there, and no two threads share a connection.
TEST(PontaAPonta, OitoThreadsComConexoesProprias) {
    TAmbienteNegocio amb;
    const std::vector<TRoteiroNegocio> roteiros = RoteirosNegocio();
    constexpr int kThreads = 8;
    constexpr int kOperacoes = 1000;
    std::vector<TFDConnection*> conexoes(kThreads, nullptr);
    std::vector<QString> erros(kThreads);
    std::vector<std::vector<int>> deixadas(kThreads, std::vector<int>(roteiros.size(), 0));
    std::vector<int> feitas(kThreads, 0);
    std::atomic<int> prontas{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                conexoes[t] = dmConexao->getConexaoThread();
                ++prontas;
                while (prontas < kThreads) std::this_thread::yield();   // all connections open at once
                for (int rodada = 0; feitas[t] < kOperacoes; ++rodada) {
                    const std::size_t k = static_cast<std::size_t>(rodada) % roteiros.size();
                    const TRodada r = roteiros[k].rodada(t, rodada);
                    feitas[t] += r.operacoes;
                    deixadas[t][k] += r.deixadas;
                }
            } catch (const Exception& e) {
                erros[t] = e.Message();
                ++prontas;
            }
        });
    for (std::thread& th : threads) th.join();

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(erros[t].isEmpty()) << "thread " << t << ": " << erros[t].toStdString();
        EXPECT_GE(feitas[t], kOperacoes);
    }
    EXPECT_EQ(QSet<TFDConnection*>(conexoes.begin(), conexoes.end()).size(), kThreads);
    for (std::size_t k = 0; k < roteiros.size(); ++k) {
        int esperadas = 0;
        for (int t = 0; t < kThreads; ++t) esperadas += deixadas[t][k];
        const QString tabela = roteiros[k].tabelas.front().first;
        EXPECT_EQ(amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(), esperadas)
            << roteiros[k].nome;
    }
}

// Texts of every width and script, apostrophes and SQL fragments in every text field
// come back unchanged; a text longer than its column is refused and writes nothing;
// ids that name nothing load and delete nothing.
TEST(PontaAPonta, EntradasRuins) {
    TAmbienteNegocio amb;
    const QString valores[] = {
        QStringLiteral("D'Ávila"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("x'); DELETE FROM USUARIO; --"),
        QStringLiteral(":UF , ) RETURNING 1"),
        QStringLiteral("Ελληνικά 日本語 😀 ç"),
        QStringLiteral("\\ % _ \" `"),
    };
    const std::vector<TRoteiroNegocio> roteiros = RoteirosNegocio();
    auto contar = [&] {   // the rows of every table the entries write
        QStringList r{amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM NFS_PROVEDOR"))};
        for (const TRoteiroNegocio& k : roteiros)
            for (const auto& tabela : k.tabelas) r << amb.Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela.first);
        return r.join(QLatin1Char(','));
    };
    for (const TRoteiroNegocio& r : roteiros) {
        for (const TCampoTexto& campo : r.campos) {
            const int largura = campo.largura > 0 ? campo.largura : 5000;
            for (const QString& v : valores) {
                const QString valor = v.left(largura);
                QString lido;
                ASSERT_NO_THROW(lido = r.gravarELer(campo.nome, valor)) << campo.nome << " " << valor.toStdString();
                EXPECT_EQ(lido, valor) << r.nome << " " << campo.nome;
            }
            const QString cheio(largura, QChar(0x65E5));   // as many characters as the column holds
            EXPECT_EQ(r.gravarELer(campo.nome, cheio), cheio) << campo.nome;
            if (campo.largura == 0) continue;
            for (const QChar c : {QChar(u'x'), QChar(0x65E5)}) {
                const QString antes = contar();
                try {
                    r.gravarELer(campo.nome, QString(largura + 1, c));
                    ADD_FAILURE() << campo.nome << ": a text longer than the column was taken";
                } catch (const Exception& e) {   // the class' message, or its box and the silent abort
                    const QString mensagem = dynamic_cast<const EAbort*>(&e) ? amb.Exibidor.Dialogos.back().Msg : e.Message();
                    EXPECT_TRUE(mensagem.contains(QLatin1String("truncation")) ||
                                mensagem.contains(QLatin1String("Malformed string")))
                        << mensagem.toStdString();
                }
                EXPECT_EQ(contar(), antes) << campo.nome;
            }
        }
        const QString antes = contar();
        for (int id : {0, -1, INT_MIN}) EXPECT_NO_THROW(r.idInvalido(id)) << r.nome << " " << id;
        EXPECT_EQ(contar(), antes) << r.nome;
    }
}

} // namespace
