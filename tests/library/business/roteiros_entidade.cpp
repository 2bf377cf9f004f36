// Entity addresses and additional information in the end-to-end checks.
#include "RoteirosNegocio.h"

#include "Exceptions.h"
#include "uTEntidadeEndereco.h"
#include "uTEntidadeInformacaoesAdicionais.h"

#include <atomic>
#include <map>

namespace {

// Free text mixing a quote, a statement separator, SQL-like words, a comment marker, a colon
// token, a comma, a parenthesis and non-Latin characters. The replication script below writes it
// into an address complement and a father's name.
const QString kDificil = QStringLiteral("D'Ávila; DELETE FROM ENTIDADE_ENDERECO; -- :CEP , ) RETURNING 日本語");

// An entity no other write of the process uses (the additional information is one per entity).
int NovaEntidade() {
    // Static and atomic, so every thread of the process draws from one counter without repeats.
    // The first call returns 500001, well above the fixed entities 10 to 13 that the replication
    // script writes.
    static std::atomic<int> proxima{500000};
    return ++proxima;
}

// Sets the keys and a minimal street. The row's company and the entity's company both receive
// pEmpresa. Callers then override single fields before writing.
void PreencherEndereco(TEntidadeEndereco& e, int pEntidade, int pEmpresa, int pTipo) {
    e.set_entidade_id(pEntidade);
    e.set_entidade_emp_id(pEmpresa);
    e.set_empresa_id(pEmpresa);
    e.set_endereco_tipo_id(pTipo);
    e.set_tipo_logradouro(QStringLiteral("RUA"));
    e.set_logradouro(QStringLiteral("das Flores"));
    e.set_numero(QStringLiteral("10"));
    e.set_cep(QStringLiteral("01310-100"));
}

// Sets the entity keys and the row's company to pEmpresa, plus a mother's name, so the row always
// has one text column filled.
void PreencherInformacoes(TEntidadeInformacoesAdicionais& i, int pEntidade, int pEmpresa) {
    i.set_entidade_id(pEntidade);
    i.set_entidade_emp_id(pEmpresa);
    i.set_empresa_id(pEmpresa);
    i.set_mae_nome(QStringLiteral("Maria"));
}

using TTexto = std::pair<void (TEntidadeEndereco::*)(const QString&), QString (TEntidadeEndereco::*)() const>;
using TTextoInfo = std::pair<void (TEntidadeInformacoesAdicionais::*)(const QString&),
                             QString (TEntidadeInformacoesAdicionais::*)() const>;

} // namespace

// Builds the scenario for the address and additional-information classes. It holds the tables with
// their key columns, a fixed replication script, a per-thread round, the text columns with their
// lengths, a per-column write-and-read probe and a probe with a key that has no row.
TRoteiroNegocio RoteiroEntidadeEndereco() {
    TRoteiroNegocio r;
    r.nome = "TEntidadeEndereco, TEntidadeInformacoesAdicionais";
    // Each table is paired with its key columns. Address rows need the id plus EMPRESA_ID, while
    // information rows are keyed by their id alone.
    r.tabelas = {{QStringLiteral("ENTIDADE_ENDERECO"), QStringLiteral("ENTIDADE_ENDERECO_ID, EMPRESA_ID")},
                 {QStringLiteral("ENTIDADE_INFORMACOES"), QStringLiteral("ENTIDADE_INFORMACOES_ID")}};
    // Each group of steps uses its own entity (10, 11, 12 or 13), so every insert, update and
    // delete path lands on rows that no other step touches.
    r.replicar = [] {
        TEntidadeEndereco a;
        PreencherEndereco(a, 10, 1, 1);
        a.set_numero(QStringLiteral("  "));   // written S/N
        a.set_complemento(kDificil);
        a.Gravar();
        TEntidadeEndereco cobranca;
        // A second address of entity 10, of type 4 and with a city. The Alterar below then runs on
        // an entity that already holds two addresses.
        PreencherEndereco(cobranca, 10, 1, 4);
        cobranca.set_cidade_id(3550308);
        cobranca.Gravar();
        a.set_bairro(QStringLiteral("Centro d'Oeste"));
        a.set_referencia(QStringLiteral("   "));   // written NULL
        a.Alterar();   // the entity's first address
        TEntidadeEndereco outra;
        PreencherEndereco(outra, 11, 2, 1);
        outra.Alterar();   // none yet: inserted
        TEntidadeEndereco apagar;
        PreencherEndereco(apagar, 12, 1, 1);
        // Entity 12 gets one address that is deleted straight away, so the delete path runs on a
        // row that exists.
        apagar.Gravar();
        apagar.Excluir();
        TEntidadeEndereco todos;
        PreencherEndereco(todos, 13, 1, 1);
        // The same object is written twice for entity 13. ExcluirEntidade then removes entity 13's
        // addresses as a whole rather than by one key.
        todos.Gravar();
        todos.Gravar();
        todos.ExcluirEntidade();

        TEntidadeInformacoesAdicionais i;
        PreencherInformacoes(i, 10, 1);
        i.set_pai_nome(kDificil);
        i.set_renda(3210.75);
        i.set_naturalidade_id(3550308);
        i.Gravar();
        i.set_renda(0);   // written NULL
        i.set_profissao(QStringLiteral("Técnica"));
        i.Alterar();
        // Entity 12 also gets an information row that is written and then deleted.
        TEntidadeInformacoesAdicionais j;
        PreencherInformacoes(j, 12, 1);
        j.Gravar();
        j.Excluir();
    };
    // Each round uses a fresh entity from NovaEntidade, so threads never share rows. The company
    // alternates by thread parity, for example thread 3 gives company 2.
    r.rodada = [](int pThread, int pRodada) {
        TRodada feito;
        const int entidade = NovaEntidade();
        const int empresa = 1 + pThread % 2;
        TEntidadeEndereco e;
        // The address type cycles through 1 to 4. Round 5 gives type 2.
        PreencherEndereco(e, entidade, empresa, 1 + pRodada % 4);
        // Unique per thread and round, and non-ASCII. For example, thread 2 in round 7 gives "Rua
        // 2/7 ação".
        const QString logradouro = QStringLiteral("Rua %1/%2 ação").arg(pThread).arg(pRodada);
        e.set_logradouro(logradouro);
        e.Gravar();
        TEntidadeEndereco lido;
        lido.set_entidade_id(entidade);
        lido.set_entidade_emp_id(empresa);
        // Loads by entity and entity company. The entity is fresh, so the only address found is
        // the one just written.
        lido.Carregar(tcExtrangeira);
        Conferir("endereço gravado", lido.logradouro(), logradouro);
        // The loaded key must equal the key that Gravar assigned to e. Both are compared as
        // decimal text.
        Conferir("chave do endereço", QString::number(lido.entidade_endereco_id()), QString::number(e.entidade_endereco_id()));
        // Empties the number before Alterar. The reload by primary key below must then read "S/N".
        lido.set_numero(QString());
        lido.Alterar();
        TEntidadeEndereco alterado;
        alterado.set_entidade_endereco_id(e.entidade_endereco_id());
        alterado.set_empresa_id(empresa);
        // A primary-key load needs both the address id and the row's company.
        alterado.Carregar(tcPrimaria);
        Conferir("número vazio", alterado.numero(), QStringLiteral("S/N"));

        TEntidadeInformacoesAdicionais i;
        PreencherInformacoes(i, entidade, empresa);
        // Always 1000 or more, e.g. 1007 in round 7. It is never 0, which the replication script
        // shows is written as NULL.
        i.set_renda(1000 + pRodada);
        i.Gravar();
        TEntidadeInformacoesAdicionais li;
        li.set_entidade_id(entidade);
        li.set_entidade_emp_id(empresa);
        // Carregar with no key kind finds the row by the entity id and entity company set just
        // above.
        li.Carregar();
        Conferir("renda", li.renda(), 1000 + pRodada);
        // Rounds divisible by 5 (0, 5, 10, …) keep their rows and report one left behind. All
        // other rounds delete them and count three more operations.
        feito.operacoes = 8;
        if (pRodada % 5 == 0) {
            feito.deixadas = 1;
        } else {
            // alterado was loaded by primary key, so the entity keys are set here before
            // ExcluirEntidade removes every address of the entity.
            alterado.set_entidade_id(entidade);
            alterado.set_entidade_emp_id(empresa);
            alterado.ExcluirEntidade();
            li.Excluir();
            // After the deletes, the entity must have no registered address, otherwise the round
            // fails with the entity id.
            if (alterado.ValidarEnderecoCadastrado(entidade, empresa))
                throw Exception(QStringLiteral("endereço excluído ainda existe: %1").arg(entidade));
            feito.operacoes += 3;
        }
        return feito;
    };
    // Each entry pairs PREFIX.COLUMN with the column length. ENDERECO. selects the address class
    // and INFO. selects the additional information.
    r.campos = {{"ENDERECO.TIPO_LOGRADOURO", 30}, {"ENDERECO.LOGRADOURO", 150}, {"ENDERECO.NUMERO", 20},
                {"ENDERECO.COMPLEMENTO", 100},    {"ENDERECO.REFERENCIA", 150}, {"ENDERECO.BAIRRO", 100},
                {"ENDERECO.CEP", 10},             {"INFO.PAI_NOME", 150},       {"INFO.MAE_NOME", 150},
                {"INFO.ESTADO_CIVIL", 20},        {"INFO.CONJUGE_NOME", 150},   {"INFO.PROFISSAO", 100},
                {"INFO.EMPRESA_NOME", 150},       {"INFO.EMPRESA_TELEFONE", 20}};
    // Writes pValor into one column of a new row on a fresh entity. It reads the row back through
    // a separate object and returns the text read. A column not found in the map makes map::at
    // throw std::out_of_range.
    r.gravarELer = [](const char* pCampo, const QString& pValor) -> QString {
        const QString campo = QString::fromUtf8(pCampo);
        const int entidade = NovaEntidade();
        if (campo.startsWith(QLatin1String("ENDERECO."))) {
            // Built once on first use. The language makes that initialisation thread-safe.
            static const std::map<QString, TTexto> props = {
                {QStringLiteral("TIPO_LOGRADOURO"), {&TEntidadeEndereco::set_tipo_logradouro, &TEntidadeEndereco::tipo_logradouro}},
                {QStringLiteral("LOGRADOURO"), {&TEntidadeEndereco::set_logradouro, &TEntidadeEndereco::logradouro}},
                {QStringLiteral("NUMERO"), {&TEntidadeEndereco::set_numero, &TEntidadeEndereco::numero}},
                {QStringLiteral("COMPLEMENTO"), {&TEntidadeEndereco::set_complemento, &TEntidadeEndereco::complemento}},
                {QStringLiteral("REFERENCIA"), {&TEntidadeEndereco::set_referencia, &TEntidadeEndereco::referencia}},
                {QStringLiteral("BAIRRO"), {&TEntidadeEndereco::set_bairro, &TEntidadeEndereco::bairro}},
                {QStringLiteral("CEP"), {&TEntidadeEndereco::set_cep, &TEntidadeEndereco::cep}},
            };
            // mid(9) drops "ENDERECO.", so "ENDERECO.CEP" gives "CEP".
            const auto& [set, get] = props.at(campo.mid(9));
            TEntidadeEndereco e;
            PreencherEndereco(e, entidade, 1, 1);
            (e.*set)(pValor);
            e.Gravar();
            TEntidadeEndereco lido;
            lido.set_entidade_endereco_id(e.entidade_endereco_id());
            lido.set_empresa_id(1);
            // Reads back by primary key with company 1, the company PreencherEndereco gave the
            // row.
            lido.Carregar(tcPrimaria);
            return (lido.*get)();
        }
        static const std::map<QString, TTextoInfo> props = {
            {QStringLiteral("PAI_NOME"), {&TEntidadeInformacoesAdicionais::set_pai_nome, &TEntidadeInformacoesAdicionais::pai_nome}},
            {QStringLiteral("MAE_NOME"), {&TEntidadeInformacoesAdicionais::set_mae_nome, &TEntidadeInformacoesAdicionais::mae_nome}},
            {QStringLiteral("ESTADO_CIVIL"),
             {&TEntidadeInformacoesAdicionais::set_estado_civil, &TEntidadeInformacoesAdicionais::estado_civil}},
            {QStringLiteral("CONJUGE_NOME"),
             {&TEntidadeInformacoesAdicionais::set_conjuge_nome, &TEntidadeInformacoesAdicionais::conjuge_nome}},
            {QStringLiteral("PROFISSAO"), {&TEntidadeInformacoesAdicionais::set_profissao, &TEntidadeInformacoesAdicionais::profissao}},
            {QStringLiteral("EMPRESA_NOME"),
             {&TEntidadeInformacoesAdicionais::set_empresa_nome, &TEntidadeInformacoesAdicionais::empresa_nome}},
            {QStringLiteral("EMPRESA_TELEFONE"),
             {&TEntidadeInformacoesAdicionais::set_empresa_telefone, &TEntidadeInformacoesAdicionais::empresa_telefone}},
        };
        // mid(5) drops "INFO.", so "INFO.PROFISSAO" gives "PROFISSAO".
        const auto& [set, get] = props.at(campo.mid(5));
        TEntidadeInformacoesAdicionais i;
        PreencherInformacoes(i, entidade, 1);
        (i.*set)(pValor);
        i.Gravar();
        TEntidadeInformacoesAdicionais lida;
        lida.set_entidade_id(entidade);
        lida.set_entidade_emp_id(1);
        // Reads by entity keys. The entity is fresh, so this call's row is the only one it can
        // find.
        lida.Carregar();
        return (lida.*get)();
    };
    // pId is a key with no rows. Address loads must leave the preset street "fica" untouched,
    // while the information load must clear profissao. Deletes run against the missing key, and
    // any exception they raise propagates out of the probe.
    r.idInvalido = [](int pId) {
        TEntidadeEndereco e;
        e.set_entidade_endereco_id(pId);
        e.set_empresa_id(pId);
        e.set_entidade_id(pId);
        e.set_entidade_emp_id(pId);
        e.set_logradouro(QStringLiteral("fica"));
        // Tries all three key kinds, passing pId also as the extra type.
        for (TTipoChave chave : {tcPrimaria, tcExtrangeira, tcComposta}) e.Carregar(chave, pId);
        Conferir("endereço sem linha", e.logradouro(), QStringLiteral("fica"));
        if (!e.CarregarLista().empty()) throw Exception(QStringLiteral("lista de uma entidade sem endereços"));
        // The result is dereferenced without a check, so an object is expected back even when no
        // billing row exists, with an empty street.
        Conferir("cobrança sem linha", e.GetEnderecoCobrancaOfEntidadeId(pId, pId)->logradouro(), QString());
        e.Excluir();
        e.ExcluirEntidade();
        TEntidadeInformacoesAdicionais i;
        i.set_entidade_id(pId);
        i.set_entidade_emp_id(pId);
        i.set_profissao(QStringLiteral("some"));
        i.Carregar();
        Conferir("informações sem linha", i.profissao(), QString());
        i.Excluir();
    };
    return r;
}
