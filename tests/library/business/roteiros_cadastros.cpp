// Countries, cities, service-invoice providers and users in the end-to-end checks.
#include "RoteirosNegocio.h"

#include "Exceptions.h"
#include "uTCidade.h"
#include "uTUsuario.h"

#include <map>

namespace {

// Texts that must travel as parameters and come back unchanged.
const QString kDificil = QStringLiteral("D'Ávila; DELETE FROM PAIS; -- :UF , ) RETURNING 日本語");

// Entry for countries, cities and service-invoice providers; CIDADE is listed before PAIS among
// the tables it writes.
TRoteiroNegocio Geografia() {
    TRoteiroNegocio r;
    r.nome = "TPais, TCidade, TNFSProvedor";
    r.tabelas = {{QStringLiteral("CIDADE"), QStringLiteral("CIDADE_ID")}, {QStringLiteral("PAIS"), QStringLiteral("PAIS_ID")}};
    // providers are reference data: their writes are not queued
    r.referencia = {QStringLiteral("INSERT INTO NFS_PROVEDOR (NFS_PROVEDOR_ID, DESCRICAO, ARQUIVO_INI) "
                                   "VALUES (900, 'Provedor de referência', 'ref.ini')")};
    // Mixes every write kind. Two countries are inserted and one of them is updated by id. Four
    // cities are inserted, one of them updated and one deleted. A third country is inserted and
    // deleted at once.
    r.replicar = [] {
        TPais brasil;
        brasil.set_codigo(QStringLiteral("1058"));
        brasil.set_descricao(QStringLiteral("Brasil"));
        brasil.Gravar();
        TPais grecia;
        grecia.set_codigo(QStringLiteral("3018"));
        grecia.set_descricao(QStringLiteral("Ελλάδα ' \"x\""));
        grecia.Gravar();
        grecia.set_descricao(QStringLiteral("Grécia"));
        // The description stored on insert holds Greek text and both quote kinds, then is replaced
        // by the update.
        grecia.Alterar(grecia.pais_id());
        for (int i = 0; i < 4; ++i) {
            TCidade c;
            c.set_descricao(kDificil + QString::number(i));
            // Odd i gets UF "GO" and Brazil's id, even i an empty UF and country 0; for i = 3 ICMS
            // is 20.25 with FECP 2.0.
            c.set_uf(i % 2 ? QStringLiteral("GO") : QString());
            c.set_pais_id(i % 2 ? brasil.pais_id() : 0);
            c.set_codigo_uf(52);
            c.set_cidade_cod(5200000 + i);
            c.set_icms_interno_uf(17.25 + i);
            c.set_icms_fecp(i == 3 ? 2.0 : 0);
            // City 1 points at provider 900, the row inserted through referencia.
            c.set_nfs_provedor_id(i == 1 ? 900 : 0);
            // The value carries its own quote marks, e.g. "'2'" for i = 2.
            c.set_codigo_tributacao(QStringLiteral("'%1'").arg(i));
            c.Gravar();
            // City 2 is rewritten after its insert: new name, ICMS 0 and now linked to Brazil.
            if (i == 2) {
                c.set_descricao(QStringLiteral("São Paulo d'Oeste"));
                c.set_icms_interno_uf(0);
                c.set_pais_id(brasil.pais_id());
                c.Alterar();
            }
            // City 0 is deleted right after its insert, so only cities 1 to 3 remain.
            if (i == 0) c.Excluir();
        }
        TPais apagado;
        apagado.set_codigo(QStringLiteral("9999"));
        apagado.set_descricao(QStringLiteral("Apagado"));
        apagado.Gravar();
        apagado.Excluir(apagado.pais_id());
    };
    // Each thread works only on its own city. Its IBGE code is pThread * 100000 + pRodada, e.g.
    // thread 3, round 7 gives 300007, which stays distinct while rounds stay below 100000.
    r.rodada = [](int pThread, int pRodada) {
        TRodada feito;
        TCidade c;
        const QString nome = QStringLiteral("Cidade %1/%2 ação").arg(pThread).arg(pRodada);
        c.set_descricao(nome);
        c.set_uf(QStringLiteral("SP"));
        c.set_cidade_cod(pThread * 100000 + pRodada);
        c.set_icms_interno_uf(18);
        c.Gravar();
        TCidade lida;
        lida.set_cidade_id(c.cidade_id());
        lida.Carregar();
        Conferir("cidade gravada", lida.descricao(), nome);
        lida.set_icms_interno_uf(12.5);
        lida.Alterar();
        TCidade alterada;
        alterada.set_cidade_id(c.cidade_id());
        alterada.Carregar();
        Conferir("cidade alterada", alterada.icms_interno_uf(), 12.5);
        // buscarCodigoIbge looks the code up by the city's id, and the result must match what was
        // written.
        Conferir("código IBGE", QString::number(TCidade::buscarCodigoIbge(c.cidade_id())), QString::number(c.cidade_cod()));
        feito.operacoes = 6;
        // Rounds 0, 5, 10… keep their city and report it in deixadas; the others delete it and
        // count two more operations.
        if (pRodada % 5 == 0) {
            feito.deixadas = 1;
        } else {
            alterada.Excluir();
            // Once the row is gone, the lookup must give 0.
            Conferir("cidade excluída", QString::number(TCidade::buscarCodigoIbge(c.cidade_id())), QStringLiteral("0"));
            feito.operacoes += 2;
        }
        return feito;
    };
    // Table-qualified column names with their widths; gravarELer dispatches on the prefix.
    r.campos = {{"PAIS.CODIGO", 10}, {"PAIS.DESCRICAO", 100}, {"CIDADE.DESCRICAO", 100}, {"CIDADE.UF", 2},
                {"CIDADE.CODIGO_TRIBUTACAO", 20}, {"NFS_PROVEDOR.DESCRICAO", 100}, {"NFS_PROVEDOR.ARQUIVO_INI", 255}};
    // Writes an object that is otherwise valid, with only one property replaced by pValor.
    r.gravarELer = [](const char* pCampo, const QString& pValor) -> QString {
        const QString campo = QString::fromUtf8(pCampo);
        if (campo.startsWith(QLatin1String("PAIS."))) {
            TPais p;
            // A country starts with a code and a description, so only the tested property carries
            // the unusual value.
            p.set_codigo(QStringLiteral("1"));
            p.set_descricao(QStringLiteral("x"));
            (campo.endsWith(QLatin1String("CODIGO")) ? p.set_codigo(pValor) : p.set_descricao(pValor));
            p.Gravar();
            TPais lido;
            lido.set_pais_id(p.pais_id());
            return campo.endsWith(QLatin1String("CODIGO")) ? lido.codigo() : lido.descricao();
        }
        if (campo.startsWith(QLatin1String("CIDADE."))) {
            const std::map<QString, std::pair<void (TCidade::*)(const QString&), QString (TCidade::*)() const>> props = {
                {QStringLiteral("CIDADE.DESCRICAO"), {&TCidade::set_descricao, &TCidade::descricao}},
                {QStringLiteral("CIDADE.UF"), {&TCidade::set_uf, &TCidade::uf}},
                {QStringLiteral("CIDADE.CODIGO_TRIBUTACAO"), {&TCidade::set_codigo_tributacao, &TCidade::codigo_tributacao}},
            };
            // at throws std::out_of_range for a CIDADE name missing from the map.
            const auto& [set, get] = props.at(campo);
            TCidade c;
            (c.*set)(pValor);
            c.Gravar();
            TCidade lida;
            lida.set_cidade_id(c.cidade_id());
            lida.Carregar();
            return (lida.*get)();
        }
        // Any name without the PAIS. or CIDADE. prefix is handled as a provider property.
        TNFSProvedor p;
        (campo.endsWith(QLatin1String("ARQUIVO_INI")) ? p.set_arquivo_ini(pValor) : p.set_descricao(pValor));
        p.Gravar();
        TNFSProvedor lido;
        lido.set_nfs_provedor_id(p.nfs_provedor_id());
        lido.Carregar();
        return campo.endsWith(QLatin1String("ARQUIVO_INI")) ? lido.arquivo_ini() : lido.descricao();
    };
    // Load and delete on an id with no row must complete and leave the object unchanged.
    r.idInvalido = [](int pId) {
        TPais p;
        p.Carregar(pId);
        p.Excluir(pId);
        TCidade c;
        // The description is preset so the check below shows that Carregar without a matching row
        // keeps fields as they were.
        c.set_cidade_id(pId);
        c.set_descricao(QStringLiteral("fica"));
        c.Carregar();
        Conferir("cidade sem linha", c.descricao(), QStringLiteral("fica"));
        c.Excluir();
        Conferir("código IBGE", QString::number(TCidade::buscarCodigoIbge(pId)), QStringLiteral("0"));
        TNFSProvedor n;
        n.set_nfs_provedor_id(pId);
        n.Carregar();
        n.Excluir();
    };
    return r;
}

// Builds an unsaved active user with a given login, password and company; the name is derived from
// the login.
TUsuario Usuario(const QString& pLogin, const QString& pSenha, int pEmpresa) {
    TUsuario u;
    u.set_nome(QStringLiteral("Usuário ") + pLogin);
    u.set_login(pLogin);
    u.set_senha(pSenha);
    u.set_status(QStringLiteral("ATIVO"));
    u.set_empresa_id(pEmpresa);
    return u;
}

TRoteiroNegocio Usuarios() {
    TRoteiroNegocio r;
    r.nome = "TUsuario";
    // Rows are ordered by both columns of the key, because every load and delete below takes the
    // company as well.
    r.tabelas = {{QStringLiteral("USUARIO"), QStringLiteral("USUARIO_ID, EMPRESA_ID")}};
    r.replicar = [] {
        // Ana, in company 1, has a password with a quote and an accented letter, and an email with
        // the awkward text.
        TUsuario a = Usuario(QStringLiteral("ana"), QStringLiteral("s'enha ç"), 1);
        a.set_email(kDificil);
        a.Gravar();
        // Bia, in company 2, gets a barcode and is then made inactive with a new password.
        TUsuario b = Usuario(QStringLiteral("bia"), QStringLiteral("b"), 2);
        b.set_codigo_barras(QStringLiteral("2000000000015"));
        b.Gravar();
        b.set_status(QStringLiteral("INATIVO"));
        b.set_senha(QStringLiteral("nova"));
        b.Alterar();
        TUsuario c = Usuario(QStringLiteral("caio"), QStringLiteral("c"), 1);
        c.Gravar();
        // Caio is deleted by id and company 1 right after his insert.
        c.Excluir(c.usuarioId(), 1);
    };
    r.rodada = [](int pThread, int pRodada) {
        TRodada feito;
        // The login is unique per thread and round, e.g. "u3_7". Odd threads use company 2 and
        // even threads company 1.
        const QString login = QStringLiteral("u%1_%2").arg(pThread).arg(pRodada);
        TUsuario u = Usuario(login, QStringLiteral("senha %1").arg(pRodada), 1 + pThread % 2);
        u.Gravar();
        TUsuario lido;
        lido.CarregarUsuario(u.usuarioId(), u.empresa_id());
        Conferir("usuário gravado", lido.login(), login);
        // The barcode is compared with what u holds after Gravar, whatever that value is.
        Conferir("código de barras", lido.codigo_barras(), u.codigo_barras());
        // The password is checked through ValidarSenha with the login, never read back as text.
        if (!TUsuario::ValidarSenha(login, QStringLiteral("senha %1").arg(pRodada)))
            throw Exception(QStringLiteral("a senha gravada não confere: ") + login);
        lido.set_senha(QStringLiteral("trocada"));
        lido.Alterar();
        TUsuario busca;
        // The changed password must find the same user id through BuscarUsuario.
        if (!busca.BuscarUsuario(login, QStringLiteral("trocada")) || busca.usuarioId() != u.usuarioId())
            throw Exception(QStringLiteral("a senha alterada não confere: ") + login);
        feito.operacoes = 6;
        // Every fifth round keeps its user; the others delete it, and after that the changed
        // password must no longer validate.
        if (pRodada % 5 == 0) {
            feito.deixadas = 1;
        } else {
            lido.Excluir(u.usuarioId(), u.empresa_id());
            if (TUsuario::ValidarSenha(login, QStringLiteral("trocada")))
                throw Exception(QStringLiteral("usuário excluído ainda entra: ") + login);
            feito.operacoes += 2;
        }
        return feito;
    };
    // Unqualified column names; SENHA is listed with width 0.
    r.campos = {{"NOME", 100}, {"LOGIN", 50}, {"EMAIL", 150}, {"STATUS", 10}, {"CODIGO_BARRAS", 20}, {"SENHA", 0}};
    r.gravarELer = [](const char* pCampo, const QString& pValor) -> QString {
        const std::map<QString, std::pair<void (TUsuario::*)(const QString&), QString (TUsuario::*)() const>> props = {
            {QStringLiteral("NOME"), {&TUsuario::set_nome, &TUsuario::nome}},
            {QStringLiteral("LOGIN"), {&TUsuario::set_login, &TUsuario::login}},
            {QStringLiteral("EMAIL"), {&TUsuario::set_email, &TUsuario::email}},
            {QStringLiteral("STATUS"), {&TUsuario::set_status, &TUsuario::status}},
            {QStringLiteral("CODIGO_BARRAS"), {&TUsuario::set_codigo_barras, &TUsuario::codigo_barras}},
            {QStringLiteral("SENHA"), {&TUsuario::set_senha, &TUsuario::senha}},
        };
        const auto& [set, get] = props.at(QString::fromUtf8(pCampo));
        // Every call reuses the login "login" in company 1, with only the tested property
        // replaced.
        TUsuario u = Usuario(QStringLiteral("login"), QStringLiteral("senha"), 1);
        (u.*set)(pValor);
        u.Gravar();
        if (QLatin1String(pCampo) == QLatin1String("SENHA")) {
            // the password comes back as a login, never as the stored text
            return TUsuario::ValidarSenha(u.login(), pValor) ? pValor : QStringLiteral("<senha não confere>");
        }
        TUsuario lido;
        // Loaded with company 1, where Usuario placed it.
        lido.CarregarUsuario(u.usuarioId(), 1);
        return (lido.*get)();
    };
    r.idInvalido = [](int pId) {
        TUsuario u;
        u.set_nome(QStringLiteral("fica"));
        // Both the id and the company are the invalid value, and the preset name must survive the
        // load.
        u.CarregarUsuario(pId, pId);
        Conferir("usuário sem linha", u.nome(), QStringLiteral("fica"));
        u.Excluir(pId, 1);
    };
    return r;
}

} // namespace

void Conferir(const char* pOque, const QString& pLido, const QString& pEscrito) {
    // Exact comparison; the message quotes both values, read first and written second.
    if (pLido != pEscrito)
        throw Exception(QStringLiteral("%1: '%2' != '%3'").arg(QString::fromUtf8(pOque), pLido, pEscrito));
}

void Conferir(const char* pOque, double pLido, double pEscrito) {
    // Absolute tolerance of 1e-9, so 12.5 against 12.5000000001 passes.
    if (qAbs(pLido - pEscrito) > 1e-9)
        throw Exception(QStringLiteral("%1: %2 != %3").arg(QString::fromUtf8(pOque)).arg(pLido).arg(pEscrito));
}

TRoteiroNegocio RoteiroEntidadeEndereco();   // roteiros_entidade.cpp
TRoteiroNegocio RoteiroEstoque();            // roteiros_estoque.cpp

// This list sets the order in which the end-to-end checks meet the entries.
std::vector<TRoteiroNegocio> RoteirosNegocio() {
    // each group of classes adds its entry here
    return {Geografia(), Usuarios(), RoteiroEntidadeEndereco(), RoteiroEstoque()};
}
