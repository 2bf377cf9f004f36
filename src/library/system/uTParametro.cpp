#include "uTParametro.h"

#include "uDmConexao.h"

namespace {

// Parameters read fresh every time: they change while the program runs.
bool ForaDoCache(int pParametroId) {
    return QStringLiteral("|121|131|61|18|43|195|42|")
        .contains(QLatin1Char('|') + QString::number(pParametroId) + QLatin1Char('|'));
}

// A query on the calling thread's connection.
std::unique_ptr<TFDQuery> NovaQuery() {
    if (!dmConexao) throw EDatabaseError(QStringLiteral("O módulo de conexão não foi criado"));
    return std::make_unique<TFDQuery>(dmConexao->getConexaoThread());
}

QString TrimControle(const QString& s) {
    qsizetype i = 0, e = s.size();
    while (i < e && s[i] <= QLatin1Char(' ')) ++i;
    while (e > i && s[e - 1] <= QLatin1Char(' ')) --e;
    return s.mid(i, e - i);
}

} // namespace

TParametro::~TParametro() {
    if (FLista) FLista->clear();
}

TParametro& TParametro::Instancia() {
    static TParametro instancia;
    return instancia;
}

bool TParametro::CacheResponde(int pParametroId, QString& pValor) const {
    if (!FLista || ForaDoCache(pParametroId)) return false;
    auto it = FLista->constFind(pParametroId);
    if (it == FLista->constEnd()) return false;
    pValor = it.value();
    return true;
}

bool TParametro::RespondidoPeloCache(int pParametroId) {
    QString v;
    return Instancia().CacheResponde(pParametroId, v);
}

QString TParametro::RetornaValorParametroEmpresa(int pParametroId, int pEmpresaId) {
    QString valor;
    if (Instancia().CacheResponde(pParametroId, valor)) return valor;
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral("SELECT VALOR FROM EMPRESA_PARAMETRO"));
    q->SQL().Add(QStringLiteral("WHERE PARAMETRO_ID = :PARAMETRO_ID"));
    q->SQL().Add(QStringLiteral("AND EMPRESA_ID = :EMPRESA_ID"));
    q->ParamByName(QStringLiteral("PARAMETRO_ID")).set_AsInteger(pParametroId);
    q->ParamByName(QStringLiteral("EMPRESA_ID")).set_AsInteger(pEmpresaId);
    q->Open();
    if (q->IsEmpty()) return {};
    return q->FieldByName(QStringLiteral("VALOR")).AsString();
}

QString TParametro::RetornaValorParametroSistema(int pParametroId) {
    QString valor;
    if (Instancia().CacheResponde(pParametroId, valor)) return valor;
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral("SELECT VALOR FROM EMPRESA_PARAMETRO"));
    q->SQL().Add(QStringLiteral("WHERE PARAMETRO_ID = :PARAMETRO_ID"));
    q->ParamByName(QStringLiteral("PARAMETRO_ID")).set_AsInteger(pParametroId);
    q->Open();
    if (q->IsEmpty()) return {};
    return TrimControle(q->FieldByName(QStringLiteral("VALOR")).AsString());
}

void TParametro::AlterarValorParametroEmpresa(int pParametroId, int pEmpresaId, const QString& pNovoValor) {
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral(" UPDATE OR INSERT INTO EMPRESA_PARAMETRO"));
    q->SQL().Add(QStringLiteral(" (PARAMETRO_ID, EMPRESA_ID, VALOR) VALUES (:PARAMETRO_ID, :EMPRESA_ID, :VALOR)"));
    q->SQL().Add(QStringLiteral(" MATCHING (PARAMETRO_ID, EMPRESA_ID)"));
    q->ParamByName(QStringLiteral("PARAMETRO_ID")).set_AsInteger(pParametroId);
    q->ParamByName(QStringLiteral("EMPRESA_ID")).set_AsInteger(pEmpresaId);
    q->ParamByName(QStringLiteral("VALOR")).set_AsString(pNovoValor);
    q->ExecSQL();
}

void TParametro::AlterarValorParametroSistema(int pParametroId, const QString& pNovoValor) {
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral(" DELETE FROM EMPRESA_PARAMETRO "));
    q->SQL().Add(QStringLiteral(" WHERE PARAMETRO_ID = :PARAMETRO_ID"));
    q->ParamByName(QStringLiteral("PARAMETRO_ID")).set_AsInteger(pParametroId);
    q->ExecSQL();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral(" INSERT INTO EMPRESA_PARAMETRO"));
    q->SQL().Add(QStringLiteral(" (PARAMETRO_ID, EMPRESA_ID, VALOR) "));
    q->SQL().Add(QStringLiteral(" SELECT :PARAMETRO_ID, EMPRESA_ID, :VALOR FROM EMPRESA "));
    q->SQL().Add(QStringLiteral(" WHERE STATUS = 'ATIVO'"));
    q->ParamByName(QStringLiteral("PARAMETRO_ID")).set_AsInteger(pParametroId);
    q->ParamByName(QStringLiteral("VALOR")).set_AsString(pNovoValor);
    q->ExecSQL();
}

void TParametro::CarregarParametroEmMemoria(int pEmpresa) {
    TParametro& self = Instancia();
    if (!self.FLista) self.FLista = std::make_unique<QHash<int, QString>>();
    self.FLista->clear();
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral("SELECT PARAMETRO_ID, VALOR FROM EMPRESA_PARAMETRO"));
    q->SQL().Add(QStringLiteral("WHERE EMPRESA_ID = :EMPRESA_ID"));
    q->ParamByName(QStringLiteral("EMPRESA_ID")).set_AsInteger(pEmpresa);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        const int id = q->FieldByName(QStringLiteral("PARAMETRO_ID")).AsInteger();
        if (self.FLista->contains(id)) throw Exception(QStringLiteral("Duplicates not allowed"));
        self.FLista->insert(id, q->FieldByName(QStringLiteral("VALOR")).AsString());
    }
}

void TParametro::RemoverFkParametro() {
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral("ALTER TABLE EMPRESA_PARAMETRO DROP CONSTRAINT FK_EMPRESA_PARAMETRO_PARAMETRO"));
    q->ExecSQL();
}
