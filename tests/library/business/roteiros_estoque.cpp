// Price tables, storage centres and stock operations in the end-to-end checks.
#include "RoteirosNegocio.h"

#include "Exceptions.h"
#include "uTOperacaoEstoque.h"
#include "uTParametro.h"
#include "uTTabelaPreco.h"

#include <atomic>
#include <map>

namespace {

// Free text mixing a quote, a statement separator, SQL-like words, a comment marker, a colon
// token, a comma, a parenthesis and non-Latin characters. It is written as a price-table and a
// storage-centre description.
const QString kDificil = QStringLiteral("D'Ávila; DROP TABLE TABELA_PRECO; -- :STATUS , ) 日本語");

// A description no other stock operation of the process uses (the column is unique).
QString NovaDescricao(const QString& pBase) {
    // Shared by every thread, so each description gets a distinct suffix. The first call on
    // "Operação 1" returns "Operação 1 #1".
    static std::atomic<int> proxima{0};
    return pBase + QStringLiteral(" #%1").arg(++proxima);
}

// Sets every field the writes below need besides keys. The two movement flags are single
// characters, matching their length of 1 in campos.
void PreencherOperacao(TOperacaoEstoque& o, const QString& pDescricao) {
    o.set_descricao(pDescricao);
    o.set_status(QStringLiteral("ATIVO"));
    o.set_movimentar_financeiro(QStringLiteral("V"));
    o.set_movimentar_estoque(QStringLiteral("F"));
    o.set_direcao_estoque_empresa(QStringLiteral("ENTRADA"));
    o.set_cadastro_automatico(QStringLiteral("V"));
}

// A setter and getter pair for one text column of any class, so one map shape serves all three
// classes.
template <class T>
using TTexto = std::pair<void (T::*)(const QString&), QString (T::*)() const>;

} // namespace

// Builds the scenario for price tables, storage centres and stock operations. It holds the tables,
// a fixed replication script, a per-thread round, the text columns with their lengths, a
// write-and-read probe and a missing-key probe.
TRoteiroNegocio RoteiroEstoque() {
    TRoteiroNegocio r;
    r.nome = "TTabelaPreco, TCentroArmazenagem, TOperacaoEstoque";
    r.tabelas = {{QStringLiteral("TABELA_PRECO"), QStringLiteral("TABELA_PRECO_ID, EMPRESA_ID")},
                 {QStringLiteral("CENTRO_ARMAZENAGEM"), QStringLiteral("CENTRO_ARMAZENAGEM_ID, EMPRESA_ID")},
                 {QStringLiteral("OPERACAO_ESTOQUE"), QStringLiteral("OPERACAO_ESTOQUE_ID")}};
    // A fixed sequence with an insert, update and delete for each class. It also sets up links
    // from operations to centres written earlier in the same script.
    r.replicar = [] {
        TTabelaPreco t;
        t.set_empresa_id(1);
        t.set_descricao(kDificil);
        t.set_status(QStringLiteral("ATIVO"));
        // A negative percentage with four decimals and a zero fixed margin, so sign, scale and
        // zero values all reach the replication.
        t.set_percentual(-12.3456);
        t.set_margem_fixa(0);
        t.set_dia_semana(2);
        t.Gravar();
        t.set_preco_unico(19.9);
        t.set_tipo_alteracao(QStringLiteral("PERCENTUAL"));
        t.Alterar();
        // A table of company 2 is written and then deleted.
        TTabelaPreco apagar;
        apagar.set_empresa_id(2);
        apagar.set_descricao(QStringLiteral("apagar"));
        apagar.Gravar();
        apagar.Excluir();

        // Must run before c.Gravar below, which takes its code from this company 1 parameter.
        TParametro::AlterarValorParametroEmpresa(195, 1, QStringLiteral("0041"));
        TCentroArmazenagem c;
        c.set_empresa_id(1);
        c.set_descricao(QStringLiteral("Depósito 'Sul'"));
        c.set_custo_medio_unico(true);
        c.Gravar();   // code 0041 from the parameter, which only database A keeps
        TCentroArmazenagem d;
        d.set_empresa_id(2);
        // A code with spaces around it, written as given by this script.
        d.set_codigo(QStringLiteral(" 7 "));
        d.Gravar();
        d.set_descricao(kDificil);
        d.set_custo_medio_unico(true);
        d.Alterar();
        TCentroArmazenagem e;
        e.set_empresa_id(2);
        e.set_codigo(QStringLiteral("X"));
        e.Gravar();
        e.Excluir();

        TOperacaoEstoque o;
        PreencherOperacao(o, QStringLiteral("Venda ao consumidor"));
        // c's id exists only after c.Gravar above, so the centre must be written before the
        // operation that points to it.
        o.set_centro_armazenagem_id(c.centro_armazenagem_id());
        o.set_centro_armazenagem_emp_id(1);
        o.set_valor_origem(QStringLiteral("D'Ávila; -- :STATUS ) 日本"));
        o.Gravar();
        o.set_centro_armazenagem_id(0);   // NULL together with its company
        o.set_operacao_destino(QStringLiteral("Transferência"));
        o.Alterar();
        TOperacaoEstoque p;
        PreencherOperacao(p, QStringLiteral("Devolução"));
        // Links p to d, the company 2 centre, with a matching company.
        p.set_centro_armazenagem_id(d.centro_armazenagem_id());
        p.set_centro_armazenagem_emp_id(2);
        p.Gravar();
        // q is written and then deleted.
        TOperacaoEstoque q;
        PreencherOperacao(q, QStringLiteral("Apagada"));
        q.Gravar();
        q.Excluir();
    };
    // Each thread gets its own company (thread 0 gives company 1, thread 3 gives company 4).
    // Per-company queries such as the table of the day then see only this thread's rows.
    r.rodada = [](int pThread, int pRodada) {
        TRodada feito;
        const int empresa = 1 + pThread;
        TTabelaPreco t;
        t.set_empresa_id(empresa);
        t.set_descricao(QStringLiteral("Tabela %1/%2").arg(pThread).arg(pRodada));
        t.set_status(QStringLiteral("ATIVO"));
        // Round 9 gives day 2 and percentage 2.25.
        t.set_dia_semana(pRodada % 7);
        t.set_percentual(pRodada / 4.0);
        t.Gravar();
        TTabelaPreco doDia;
        doDia.set_empresa_id(empresa);
        doDia.set_dia_semana(pRodada % 7);
        doDia.CarregarPodDiaSemana();   // the newest of the thread's company for that day: this one
        // The table loaded for the day must be t, compared by id as text.
        Conferir("tabela do dia", QString::number(doDia.tabela_preco_id()), QString::number(t.tabela_preco_id()));
        Conferir("percentual", doDia.percentual(), pRodada / 4.0);
        // The status change is written through the loaded object, which carries t's keys.
        doDia.set_status(QStringLiteral("INATIVO"));
        doDia.Alterar();

        TCentroArmazenagem c;
        c.set_empresa_id(empresa);
        // Codes such as "C3" repeat across threads, but each thread writes under its own company.
        c.set_codigo(QStringLiteral("C%1").arg(pRodada));
        c.set_descricao(QStringLiteral("Centro %1/%2").arg(pThread).arg(pRodada));
        c.Gravar();
        TCentroArmazenagem lido;
        lido.set_centro_armazenagem_id(c.centro_armazenagem_id());
        lido.set_empresa_id(empresa);
        lido.Carregar();
        Conferir("centro gravado", lido.descricao(), c.descricao());

        TOperacaoEstoque o;
        // The description column is unique, so a suffixed name is drawn, e.g. "Operação 1 #17".
        PreencherOperacao(o, NovaDescricao(QStringLiteral("Operação %1").arg(pThread)));
        o.set_centro_armazenagem_id(c.centro_armazenagem_id());
        o.set_centro_armazenagem_emp_id(empresa);
        o.Gravar();
        o.set_status(QStringLiteral("INATIVO"));
        o.Alterar();
        TOperacaoEstoque vista;
        vista.set_operacao_estoque_id(o.operacao_estoque_id());
        // Loads by the operation id alone, through the view.
        vista.CarregarDaView();
        Conferir("operação pela vista", vista.descricao(), o.descricao());
        // Resolves the centre from the id and company set on o before Gravar. Its description must
        // be this round's centre.
        Conferir("centro da operação", o.centro_armazenagem()->descricao(), c.descricao());
        // Rounds divisible by 5 keep their rows. The others delete only the price table; the
        // centre and the operation stay in every round.
        feito.operacoes = 12;
        if (pRodada % 5 == 0) {
            feito.deixadas = 1;
        } else {
            // doDia holds t's id, as the check above proved, so this removes table t.
            doDia.Excluir();
            TTabelaPreco apagada;
            apagada.set_tabela_preco_id(t.tabela_preco_id());
            apagada.set_empresa_id(empresa);
            apagada.set_descricao(QStringLiteral("apagada"));
            // The table no longer exists, so the load must leave the preset description "apagada"
            // as it is.
            apagada.Carregar();
            Conferir("tabela excluída", apagada.descricao(), QStringLiteral("apagada"));
            feito.operacoes += 2;
        }
        return feito;
    };
    // Each entry pairs TABLE.COLUMN with the column length. The table part selects the class in
    // gravarELer.
    r.campos = {{"TABELA_PRECO.DESCRICAO", 100},          {"TABELA_PRECO.TIPO_TABELA", 30},
                {"TABELA_PRECO.STATUS", 10},              {"TABELA_PRECO.CAMPO_ALTERACAO", 50},
                {"TABELA_PRECO.TIPO_ALTERACAO", 50},      {"CENTRO_ARMAZENAGEM.CODIGO", 20},
                {"CENTRO_ARMAZENAGEM.DESCRICAO", 100},    {"OPERACAO_ESTOQUE.DESCRICAO", 100},
                {"OPERACAO_ESTOQUE.OPERACAO_ORIGEM", 50}, {"OPERACAO_ESTOQUE.OPERACAO_DESTINO", 50},
                {"OPERACAO_ESTOQUE.STATUS", 10},          {"OPERACAO_ESTOQUE.MOVIMENTAR_FINANCEIRO", 1},
                {"OPERACAO_ESTOQUE.MOVIMENTAR_ESTOQUE", 1}, {"OPERACAO_ESTOQUE.DIRECAO_ESTOQUE_EMPRESA", 20},
                {"OPERACAO_ESTOQUE.VALOR_ORIGEM", 50}};
    r.gravarELer = [](const char* pCampo, const QString& pValor) -> QString {
        const QString campo = QString::fromUtf8(pCampo);
        // Everything after the first dot, so "CENTRO_ARMAZENAGEM.CODIGO" gives "CODIGO". A name
        // without a dot gives indexOf -1 and the whole name.
        const QString coluna = campo.mid(campo.indexOf(u'.') + 1);
        if (campo.startsWith(QLatin1String("TABELA_PRECO."))) {
            static const std::map<QString, TTexto<TTabelaPreco>> props = {
                {QStringLiteral("DESCRICAO"), {&TTabelaPreco::set_descricao, &TTabelaPreco::descricao}},
                {QStringLiteral("TIPO_TABELA"), {&TTabelaPreco::set_tipo_tabela, &TTabelaPreco::tipo_tabela}},
                {QStringLiteral("STATUS"), {&TTabelaPreco::set_status, &TTabelaPreco::status}},
                {QStringLiteral("CAMPO_ALTERACAO"), {&TTabelaPreco::set_campo_alteracao, &TTabelaPreco::campo_alteracao}},
                {QStringLiteral("TIPO_ALTERACAO"), {&TTabelaPreco::set_tipo_alteracao, &TTabelaPreco::tipo_alteracao}},
            };
            const auto& [set, get] = props.at(coluna);
            TTabelaPreco t;
            // Only the company is preset, so the probed column is the only text the row carries.
            t.set_empresa_id(1);
            (t.*set)(pValor);
            t.Gravar();
            TTabelaPreco lida;
            lida.set_tabela_preco_id(t.tabela_preco_id());
            lida.set_empresa_id(1);
            lida.Carregar();
            return (lida.*get)();
        }
        if (campo.startsWith(QLatin1String("CENTRO_ARMAZENAGEM."))) {
            TCentroArmazenagem c;
            c.set_empresa_id(1);
            // A code is preset so a description probe still writes one. A CODIGO probe overwrites
            // it on the next line.
            c.set_codigo(QStringLiteral("1"));
            (coluna == QLatin1String("CODIGO") ? c.set_codigo(pValor) : c.set_descricao(pValor));
            c.Gravar();
            TCentroArmazenagem lido;
            lido.set_centro_armazenagem_id(c.centro_armazenagem_id());
            lido.set_empresa_id(1);
            lido.Carregar();
            // Reads back the same column the ternary above wrote.
            return coluna == QLatin1String("CODIGO") ? lido.codigo() : lido.descricao();
        }
        // Any name not starting with the two prefixes above falls through to stock operations. A
        // column missing here makes map::at throw std::out_of_range.
        static const std::map<QString, TTexto<TOperacaoEstoque>> props = {
            {QStringLiteral("DESCRICAO"), {&TOperacaoEstoque::set_descricao, &TOperacaoEstoque::descricao}},
            {QStringLiteral("OPERACAO_ORIGEM"), {&TOperacaoEstoque::set_operacao_origem, &TOperacaoEstoque::operacao_origem}},
            {QStringLiteral("OPERACAO_DESTINO"), {&TOperacaoEstoque::set_operacao_destino, &TOperacaoEstoque::operacao_destino}},
            {QStringLiteral("STATUS"), {&TOperacaoEstoque::set_status, &TOperacaoEstoque::status}},
            {QStringLiteral("MOVIMENTAR_FINANCEIRO"),
             {&TOperacaoEstoque::set_movimentar_financeiro, &TOperacaoEstoque::movimentar_financeiro}},
            {QStringLiteral("MOVIMENTAR_ESTOQUE"), {&TOperacaoEstoque::set_movimentar_estoque, &TOperacaoEstoque::movimentar_estoque}},
            {QStringLiteral("DIRECAO_ESTOQUE_EMPRESA"),
             {&TOperacaoEstoque::set_direcao_estoque_empresa, &TOperacaoEstoque::direcao_estoque_empresa}},
            {QStringLiteral("VALOR_ORIGEM"), {&TOperacaoEstoque::set_valor_origem, &TOperacaoEstoque::valor_origem}},
        };
        const auto& [set, get] = props.at(coluna);
        TOperacaoEstoque o;
        // Prefilled with a unique description because the column is unique. A DESCRICAO probe
        // replaces it with pValor.
        PreencherOperacao(o, NovaDescricao(QStringLiteral("Operação")));
        (o.*set)(pValor);
        o.Gravar();
        TOperacaoEstoque lida;
        lida.set_operacao_estoque_id(o.operacao_estoque_id());
        // Loads by the operation id alone, which Gravar assigned to o.
        lida.Carregar();
        return (lida.*get)();
    };
    // pId is a key with no rows. Table and centre loads must keep their preset "fica", while the
    // operation load must clear its description. The lookups and deletes must run on the missing
    // key.
    r.idInvalido = [](int pId) {
        TTabelaPreco t;
        t.set_tabela_preco_id(pId);
        t.set_empresa_id(pId);
        t.set_dia_semana(pId);
        t.set_descricao(QStringLiteral("fica"));
        t.Carregar();
        // Also tries the day lookup, with pId as both company and day.
        t.CarregarPodDiaSemana();
        Conferir("tabela sem linha", t.descricao(), QStringLiteral("fica"));
        t.Excluir();
        TCentroArmazenagem c;
        c.set_centro_armazenagem_id(pId);
        c.set_empresa_id(pId);
        c.set_codigo(QStringLiteral("fica"));
        c.Carregar();
        Conferir("centro sem linha", c.codigo(), QStringLiteral("fica"));
        c.Excluir();
        TOperacaoEstoque o;
        o.set_operacao_estoque_id(pId);
        o.set_descricao(QStringLiteral("some"));
        o.Carregar();
        Conferir("operação sem linha", o.descricao(), QString());
        // The view load and the delete also run on the missing id, after the check.
        o.CarregarDaView();
        o.Excluir();
    };
    return r;
}
