/*
 * Persists an entity's addresses in ENTIDADE_ENDERECO, builds their text and splits imported
 * address lines. Writes go through Vincular and reads through Ler, whose column names must match
 * the select list that ListaSelecao builds. Carregar appends WHERE fragments to that list
 * according to the key kind. Alterar and Excluir first call ValidarEnderecoCadastrado, which
 * copies the id and company of the entity's first stored address into the object, so their WHERE
 * clauses act on that row. The city comes from a cached TCidade that is reloaded when cidade_id
 * changes.
 */
#include "uTEntidadeEndereco.h"

#include "uTPersistencia.h"
#include "uTSistema.h"

namespace {

// One prefix per operation, handed to persistencia or ComFalha; it starts the message raised on
// failure.
const TFalha kFalhaCarregar{TEstiloFalha::Levantar,
                            QStringLiteral("Erro ao CARREGAR cadastro de entidade endereço, verifique!\r\n")};
const TFalha kFalhaConsultar{TEstiloFalha::Levantar, QStringLiteral("Erro ao CONSULTAR cadastro, verifique!\r\n")};
const TFalha kFalhaValidar{TEstiloFalha::Levantar, QStringLiteral("Erro ao VALIDAR CADASTRO , verifique!\r\n")};
const TFalha kFalhaGravar{TEstiloFalha::Levantar, QStringLiteral("Erro ao GRAVAR cadastro, verifique!\r\n")};
const TFalha kFalhaAlterar{TEstiloFalha::Levantar, QStringLiteral("Erro ao ALTERAR cadastro, verifique!\r\n")};
const TFalha kFalhaExcluir{TEstiloFalha::Levantar, QStringLiteral("Erro ao EXCLUIR cadastro, verifique!\r\n")};

const QString kChave = QStringLiteral("ENTIDADE_ENDERECO_ID");
const QString kEntidade = QStringLiteral("ENTIDADE_ID");
const QString kEntidadeEmp = QStringLiteral("ENTIDADE_EMP_ID");
const QString kEmpresa = QStringLiteral("EMPRESA_ID");
const QString kTipo = QStringLiteral("ENDERECO_TIPO_ID");
// Stored as NUMERO when the number is blank, and set by the import split for a street written
// without a number.
const QString kSemNumero = QStringLiteral("S/N");

// The select list without its first line, shared by the loads.
const QStringList& ColunasEndereco() {
    // Built once on first call; both variants of ListaSelecao append it, so any column added here
    // must also be read in Ler.
    static const QStringList colunas{QStringLiteral(" TIPO_LOGRADOURO, LOGRADOURO, NUMERO, COMPLEMENTO, REFERENCIA,"),
                                     QStringLiteral(" BAIRRO, CEP, EMPRESA_ID, ENTIDADE_EMP_ID"),
                                     QStringLiteral(" FROM ENTIDADE_ENDERECO")};
    return colunas;
}

QStringList ListaSelecao(bool pPrimeiro) {
    // FIRST 1 limits Carregar to one row; CarregarLista takes the variant without it.
    return QStringList{pPrimeiro ? QStringLiteral(" SELECT FIRST 1 ENTIDADE_ENDERECO_ID, ENTIDADE_ID, ENDERECO_TIPO_ID, CIDADE_ID,")
                                 : QStringLiteral(" SELECT ENTIDADE_ENDERECO_ID, ENTIDADE_ID, ENDERECO_TIPO_ID, CIDADE_ID,")} +
           ColunasEndereco();
}

// WHERE fragments appended by Carregar and CarregarLista; kPorTipo always binds ENDERECO_TIPO_ID,
// so appending it twice still uses one parameter.
const QString kPorEntidade = QStringLiteral(" WHERE ENTIDADE_ENDERECO.ENTIDADE_ID = :ENTIDADE_ID");
const QString kPorEntidadeEmp = QStringLiteral(" AND ENTIDADE_ENDERECO.ENTIDADE_EMP_ID = :ENTIDADE_EMP_ID");
const QString kPorTipo = QStringLiteral(" AND ENTIDADE_ENDERECO.ENDERECO_TIPO_ID = :ENDERECO_TIPO_ID");

// The text after the first comma; the whole text when there is none.
QString AposVirgula(const QString& s) { return s.mid(s.indexOf(u',') + 1); }

} // namespace

TEntidadeEndereco::TEntidadeEndereco() = default;
TEntidadeEndereco::~TEntidadeEndereco() = default;

TCidade* TEntidadeEndereco::cidade() {
    // Reloads when the cached city has an id other than FCidadeId, so a changed cidade_id is
    // followed; the same TCidade object is reused, with only its id and loaded fields changing.
    if (!FCidade || FCidade->cidade_id() != FCidadeId) {
        if (!FCidade) FCidade = std::make_unique<TCidade>();
        FCidade->set_cidade_id(FCidadeId);
        FCidade->Carregar();
    }
    return FCidade.get();
}

void TEntidadeEndereco::Validar() const {
    // Both ids must be at least 1, so the default 0 fails. This runs before the insert, and in
    // Alterar after the existing row has been found.
    if (FEntidadeId < 1) throw Exception(QStringLiteral("O endereço deve conter alguma ENTIDADE associada."));
    if (FEnderecoTipoId < 1) throw Exception(QStringLiteral("O TIPO DO ENDEREÇO não foi informado."));
}

void TEntidadeEndereco::Vincular(TComandoSQL& c, TAcao pAcao) const {
    c.Chave(kChave, FEntidadeEnderecoId, pAcao);
    c.Inteiro(kEntidade, FEntidadeId);
    c.Inteiro(kTipo, FEnderecoTipoId);
    c.Id(QStringLiteral("CIDADE_ID"), FCidadeId);
    c.TextoAparado(QStringLiteral("TIPO_LOGRADOURO"), FTipoLogradouro);
    c.TextoAparado(QStringLiteral("LOGRADOURO"), FLogradouro);
    // A blank or all-space number is stored as S/N; a non-blank number is bound as given.
    c.TextoExato(QStringLiteral("NUMERO"), FNumero.trimmed().isEmpty() ? kSemNumero : FNumero);
    c.TextoAparado(QStringLiteral("COMPLEMENTO"), FComplemento);
    c.TextoAparado(QStringLiteral("REFERENCIA"), FReferencia);
    c.TextoAparado(QStringLiteral("BAIRRO"), FBairro);
    c.TextoAparado(QStringLiteral("CEP"), FCep);
    c.Inteiro(kEmpresa, FEmpresaId);
    c.Inteiro(kEntidadeEmp, FEntidadeEmpId);
}

// EMPRESA_ID is read only when pEmpresa is set. GetEnderecoCobrancaOfEntidadeId's select has no
// such column, and Carregar keeps the company already in the object. ENTIDADE_EMP_ID is always
// read.
void TEntidadeEndereco::Ler(TFDQuery& q, bool pEmpresa) {
    FEntidadeEnderecoId = q.FieldByName(kChave).AsInteger();
    FEntidadeId = q.FieldByName(kEntidade).AsInteger();
    FEnderecoTipoId = q.FieldByName(kTipo).AsInteger();
    FCidadeId = q.FieldByName(QStringLiteral("CIDADE_ID")).AsInteger();
    FTipoLogradouro = q.FieldByName(QStringLiteral("TIPO_LOGRADOURO")).AsString();
    FLogradouro = q.FieldByName(QStringLiteral("LOGRADOURO")).AsString();
    FNumero = q.FieldByName(QStringLiteral("NUMERO")).AsString();
    FComplemento = q.FieldByName(QStringLiteral("COMPLEMENTO")).AsString();
    FReferencia = q.FieldByName(QStringLiteral("REFERENCIA")).AsString();
    FBairro = q.FieldByName(QStringLiteral("BAIRRO")).AsString();
    FCep = q.FieldByName(QStringLiteral("CEP")).AsString();
    if (pEmpresa) FEmpresaId = q.FieldByName(kEmpresa).AsInteger();
    FEntidadeEmpId = q.FieldByName(kEntidadeEmp).AsInteger();
}

void TEntidadeEndereco::Gravar() {
    Validar();
    // Validar throws before any SQL runs; the key returned by RETURNING replaces
    // FEntidadeEnderecoId.
    FEntidadeEnderecoId = persistencia::Gravar(
        kFalhaGravar,
        {" INSERT INTO ENTIDADE_ENDERECO (", " ENTIDADE_ENDERECO_ID, ENTIDADE_ID, ENDERECO_TIPO_ID, CIDADE_ID,",
         " TIPO_LOGRADOURO, LOGRADOURO, NUMERO, COMPLEMENTO,", " REFERENCIA, BAIRRO, CEP, EMPRESA_ID, ENTIDADE_EMP_ID",
         "  ) VALUES (", " :ENTIDADE_ENDERECO_ID, :ENTIDADE_ID, :ENDERECO_TIPO_ID, :CIDADE_ID,",
         " :TIPO_LOGRADOURO, :LOGRADOURO, :NUMERO, :COMPLEMENTO,", " :REFERENCIA, :BAIRRO, :CEP, :EMPRESA_ID, :ENTIDADE_EMP_ID",
         "  )", " RETURNING ENTIDADE_ENDERECO.ENTIDADE_ENDERECO_ID"},
        kChave, [&](TComandoSQL& c) { Vincular(c, TAcao::Inserir); });
}

void TEntidadeEndereco::Alterar() {
    // This call must run first: it overwrites FEntidadeEnderecoId and FEmpresaId with those of the
    // entity's first stored address, which the WHERE below then matches. When the entity has no
    // address, the call becomes an insert through Gravar, which validates on its own.
    if (!ValidarEnderecoCadastrado(FEntidadeId, FEntidadeEmpId)) {
        Gravar();
        return;
    }
    Validar();
    // Vincular binds EMPRESA_ID, but the statement uses it only in the WHERE, so the row's company
    // never changes.
    persistencia::Executar(
        kFalhaAlterar,
        {" UPDATE ENTIDADE_ENDERECO SET",
         " ENTIDADE_ID = :ENTIDADE_ID, ENDERECO_TIPO_ID = :ENDERECO_TIPO_ID, CIDADE_ID = :CIDADE_ID,",
         " TIPO_LOGRADOURO = :TIPO_LOGRADOURO, LOGRADOURO = :LOGRADOURO,",
         " NUMERO = :NUMERO, COMPLEMENTO = :COMPLEMENTO, ENTIDADE_EMP_ID = :ENTIDADE_EMP_ID,",
         " REFERENCIA = :REFERENCIA, BAIRRO = :BAIRRO, CEP = :CEP",
         " WHERE ENTIDADE_ENDERECO.ENTIDADE_ENDERECO_ID = :ENTIDADE_ENDERECO_ID", " AND ENTIDADE_ENDERECO.EMPRESA_ID = :EMPRESA_ID"},
        [&](TComandoSQL& c) { Vincular(c, TAcao::Alterar); });
}

void TEntidadeEndereco::Excluir() {
    // Uses the same lookup as Alterar: the row deleted is the entity's first stored address,
    // whatever FEntidadeEnderecoId held before the call.
    if (!ValidarEnderecoCadastrado(FEntidadeId, FEntidadeEmpId)) return;
    persistencia::Executar(kFalhaExcluir,
                           {" DELETE FROM ENTIDADE_ENDERECO",
                            " WHERE ENTIDADE_ENDERECO.ENTIDADE_ENDERECO_ID = :ENTIDADE_ENDERECO_ID",
                            " AND ENTIDADE_ENDERECO.EMPRESA_ID = :EMPRESA_ID"},
                           [&](TComandoSQL& c) {
                               c.Inteiro(kChave, FEntidadeEnderecoId);
                               c.Inteiro(kEmpresa, FEmpresaId);
                           });
}

void TEntidadeEndereco::ExcluirEntidade() {
    // Matches only the entity and ENTIDADE_EMP_ID, so every address type of that pair is deleted,
    // with no filter on EMPRESA_ID.
    persistencia::Executar(kFalhaExcluir,
                           {" DELETE FROM ENTIDADE_ENDERECO", " WHERE ENTIDADE_ENDERECO.ENTIDADE_ID = :ENTIDADE_ID",
                            " AND ENTIDADE_ENDERECO.ENTIDADE_EMP_ID = :ENTIDADE_EMP_ID"},
                           [&](TComandoSQL& c) {
                               c.Inteiro(kEntidade, FEntidadeId);
                               c.Inteiro(kEntidadeEmp, FEntidadeEmpId);
                           });
}

bool TEntidadeEndereco::ValidarEnderecoCadastrado(int pEntidadeId, int pEmpresaId) {
    // pEmpresaId is bound to ENTIDADE_EMP_ID, not EMPRESA_ID. The reader copies the id and company
    // of the row it gets into this object, even when the caller only wants the yes or no.
    return persistencia::Carregar(
        kFalhaValidar,
        {" SELECT ENTIDADE_ENDERECO_ID, EMPRESA_ID FROM ENTIDADE_ENDERECO",
         " WHERE ENTIDADE_ENDERECO.ENTIDADE_ID = :ENTIDADE_ID", " AND ENTIDADE_ENDERECO.ENTIDADE_EMP_ID = :ENTIDADE_EMP_ID"},
        [&](TComandoSQL& c) {
            c.Inteiro(kEntidade, pEntidadeId);
            c.Inteiro(kEntidadeEmp, pEmpresaId);
        },
        [&](TFDQuery& q) {
            FEntidadeEnderecoId = q.FieldByName(kChave).AsInteger();
            FEmpresaId = q.FieldByName(kEmpresa).AsInteger();
        });
}

void TEntidadeEndereco::Carregar(TTipoChave pChave, int pEnderecoTipoId) {
    ComFalha(kFalhaCarregar, [&] {
        TComandoSQL c(ListaSelecao(true));
        TSQLLines& sql = c.Query().SQL();
        // tcPrimaria matches the address key and company. Any other key kind matches the entity
        // and ENTIDADE_EMP_ID, and tcComposta also matches the object's own address type.
        if (pChave == tcPrimaria) {
            sql.Add(QStringLiteral(" WHERE ENTIDADE_ENDERECO.ENTIDADE_ENDERECO_ID = :ENTIDADE_ENDERECO_ID"));
            sql.Add(QStringLiteral(" AND ENTIDADE_ENDERECO.EMPRESA_ID = :EMPRESA_ID"));
            c.Inteiro(kChave, FEntidadeEnderecoId);
            c.Inteiro(kEmpresa, FEmpresaId);
        } else {
            sql.Add(kPorEntidade);
            sql.Add(kPorEntidadeEmp);
            c.Inteiro(kEntidade, FEntidadeId);
            c.Inteiro(kEntidadeEmp, FEntidadeEmpId);
            if (pChave == tcComposta) {
                sql.Add(kPorTipo);
                c.Inteiro(kTipo, FEnderecoTipoId);
            }
        }
        // Example: tcComposta with FEnderecoTipoId 2 and pEnderecoTipoId 4 appends the type
        // condition twice but binds 4 last, so only type-4 rows match.
        if (pEnderecoTipoId > 0) {
            sql.Add(kPorTipo);   // the same parameter as tcComposta's: this value wins
            c.Inteiro(kTipo, pEnderecoTipoId);
        }
        // With no row nothing is read and the object keeps its fields; EMPRESA_ID is never read on
        // this path.
        if (c.Abrir()) Ler(c.Query(), false);
    });
}

std::vector<std::unique_ptr<TEntidadeEndereco>> TEntidadeEndereco::CarregarLista() {
    return ComFalha(kFalhaConsultar, [&] {
        // Without FIRST 1, each row of the entity and ENTIDADE_EMP_ID becomes a new object; this
        // object's fields only supply the filter and are left unchanged.
        TComandoSQL c(ListaSelecao(false) + QStringList{kPorEntidade, kPorEntidadeEmp});
        c.Inteiro(kEntidade, FEntidadeId);
        c.Inteiro(kEntidadeEmp, FEntidadeEmpId);
        // Unlike Carregar, each new object also reads EMPRESA_ID.
        return c.Listar<TEntidadeEndereco>([](TEntidadeEndereco& e, TFDQuery& q) { e.Ler(q, true); });
    });
}

std::unique_ptr<TEntidadeEndereco> TEntidadeEndereco::GetEnderecoCobrancaOfEntidadeId(int pEntidade_Id, int pEmpresaId) {
    auto endereco = std::make_unique<TEntidadeEndereco>();
    // Type 4 is fixed in the SQL. The company filter here uses EMPRESA_ID, not ENTIDADE_EMP_ID as
    // the other entity queries do.
    TComandoSQL c({" SELECT ENTIDADE_ENDERECO_ID, ENTIDADE_ID, ENDERECO_TIPO_ID, CIDADE_ID,",
                   " TIPO_LOGRADOURO, LOGRADOURO, NUMERO, COMPLEMENTO, REFERENCIA,", " BAIRRO, CEP, ENTIDADE_EMP_ID",
                   " FROM ENTIDADE_ENDERECO",
                   " WHERE (ENTIDADE_ENDERECO.ENTIDADE_ID = :ENTIDADE_ID) AND (ENDERECO_TIPO_ID = 4)",
                   " AND ENTIDADE_ENDERECO.EMPRESA_ID = :EMPRESA_ID"});
    c.Inteiro(kEntidade, pEntidade_Id);
    c.Inteiro(kEmpresa, pEmpresaId);
    // With no row, the returned object keeps all defaults: ids of 0 and empty texts.
    if (c.Abrir()) {
        // EMPRESA_ID is not selected, so the copy's empresa_id stays 0.
        endereco->Ler(c.Query(), false);
        endereco->FEntidadeEnderecoId = 0;   // the key is not taken
    }
    return endereco;
}

QString TEntidadeEndereco::MontarEnderecoEntidade(bool pQuebraLinha) {
    // Example: RUA, FLORES, 10, an empty complement and CENTRO, with breaks, give "RUA FLORES, 10,
    // , CENTRO \r\n" followed by city, UF, " - ", country, " \r\n" and the CEP. An empty part
    // still leaves its separators.
    const QString quebra = pQuebraLinha ? QStringLiteral("\r\n") : QString();
    // This may load the city from the database when cidade_id changed since the last call.
    TCidade* c = cidade();
    return FTipoLogradouro + u' ' + FLogradouro + QStringLiteral(", ") + FNumero + QStringLiteral(", ") + FComplemento +
           QStringLiteral(", ") + FBairro + u' ' + quebra + c->descricao() + QStringLiteral(", ") + c->uf() +
           QStringLiteral(" - ") + c->pais()->descricao() + u' ' + quebra + FCep;
}

QString TEntidadeEndereco::BuscarEnderecoEntidade(int pEntidadeId, int pEmpresaId, int pTipoEndereco, bool pQuebraLinha) {
    // A temporary object searched by tcComposta. When no such address exists, every address field
    // stays empty, so the text holds only separators plus whatever the city loaded for id 0.
    TEntidadeEndereco endereco;
    endereco.set_entidade_id(pEntidadeId);
    endereco.set_entidade_emp_id(pEmpresaId);
    endereco.set_endereco_tipo_id(pTipoEndereco);
    endereco.Carregar(tcComposta);
    return endereco.MontarEnderecoEntidade(pQuebraLinha);
}

void TEntidadeEndereco::FiltrarEnderecoImportacao(const QString& pLinha) {
    // Every search below works on the normalized line, not on pLinha.
    const QString linha = TSistema::NormalizarEndereco(pLinha);

    // The first keyword found anywhere in the line decides the street type and where
    // the street starts (counted from 1, from the line's start or the keyword's).
    struct TChave {
        const char* chave;
        const char* tipo;
        qsizetype inicio;
        bool aposChave;
        bool semVirgulaSemNumero;   // without a comma: the rest is the street, number S/N
    };
    // Array order decides, not the keyword's position in the line; for example, ESTRADA is checked
    // before RUA. When aposChave is false, the start counts from the line's beginning wherever the
    // keyword was found. When it is true, the start counts from the keyword.
    static const TChave kChaves[] = {
        {"R.", "RUA", 3, false, false},      {"ESTRADA", "ESTRADA", 8, false, false},
        {"R:", "RUA", 3, true, false},       {"RUA:", "RUA", 5, false, false},
        {"RUA", "RUA", 4, false, true},      {"AV.", "AVENIDA", 4, true, true},
        {"ROD.", "RODOVIA", 5, true, false}, {"AVENIDA", "AVENIDA", 8, true, true},
    };
    // With no keyword the type stays RUA, the street starts at the line's start, and the number is
    // read after the first comma.
    QString tipo = QStringLiteral("RUA");
    qsizetype inicio = 0;   // from 0 here
    bool semNumero = false;
    for (const TChave& k : kChaves) {
        const qsizetype pos = linha.indexOf(QLatin1String(k.chave));
        if (pos < 0) continue;
        tipo = QLatin1String(k.tipo);
        // Gives a 0-based index. For example, AV. at position 0 with 4 gives index 4, just past
        // "AV. ", and RUA with 4 gives index 3 from the line's start.
        inicio = k.aposChave ? pos + k.inicio : k.inicio - 1;
        semNumero = k.semVirgulaSemNumero;
        break;
    }
    FTipoLogradouro = tipo;
    const qsizetype virgula = linha.indexOf(u',');
    // Without a comma, the rest of the line is the street. For RUA, AV. and AVENIDA the number
    // becomes S/N and the method stops; for the other cases the number falls through below as
    // empty.
    if (virgula < 0) {
        FLogradouro = linha.mid(inicio).trimmed();
        if (semNumero) {
            FNumero = kSemNumero;
            return;
        }
    } else {
        // A comma at or before the start leaves the street empty.
        FLogradouro = virgula > inicio ? linha.mid(inicio, virgula - inicio).trimmed() : QString();
    }
    // What follows the first comma: the number, then, after a blank, the complement.
    const QString resto = virgula < 0 ? QString() : linha.mid(virgula + 1).trimmed();
    const qsizetype branco = resto.indexOf(u' ');
    // When no blank follows the number, FComplemento keeps its previous value.
    if (branco < 0) {
        FNumero = AposVirgula(resto).trimmed();
        return;
    }
    // Example: the normalized line "AV. BRASIL, 100 SALA 2" gives AVENIDA, BRASIL, number 100 and
    // complement SALA 2. A further comma inside the number token keeps only what follows it, so
    // "N,12 APTO" after the first comma gives number 12 and complement APTO.
    FNumero = AposVirgula(resto.left(branco)).trimmed();
    FComplemento = resto.mid(branco + 1).trimmed();
}
