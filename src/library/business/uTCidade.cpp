/*
 * Persists cities keyed by CIDADE_ID alone through the persistencia helpers. Vincular binds the
 * columns for insert and update, and Ler copies a selected row back. The service-invoice provider
 * and the country are built lazily from the stored ids and kept in owned pointers. Two static
 * look-ups each return one integer column and raise with their own message prefix.
 */
#include "uTCidade.h"

#include "uTPersistencia.h"

namespace {

// Prefixes passed to ComFalha by the two static look-ups, so their failures raise with these
// messages instead of the cadastro ones.
const TFalha kFalhaBuscarDescricao{TEstiloFalha::Levantar, QStringLiteral("Erro ao carregar cidade!\r\n")};
const TFalha kFalhaBuscarIbge{TEstiloFalha::Levantar, QStringLiteral("Erro ao carregar NSU!\r\n")};

const QString kChave = QStringLiteral("CIDADE_ID");

} // namespace

TCidade::TCidade() = default;
TCidade::~TCidade() = default;

TNFSProvedor* TCidade::nfs_provedor() {
    // Built only once: a later set_nfs_provedor_id leaves this object on the old provider. The id
    // is set before Carregar so the load reads the right row.
    if (!FNfsProvedor) {
        FNfsProvedor = std::make_unique<TNFSProvedor>();
        FNfsProvedor->set_nfs_provedor_id(FNfsProvedorId);
        FNfsProvedor->Carregar();
    }
    return FNfsProvedor.get();
}

TPais* TCidade::pais() {
    // The country only receives its id here; this method makes no load call for it.
    if (!FPais) {
        FPais = std::make_unique<TPais>();
        FPais->set_pais_id(FPaisId);
    }
    return FPais.get();
}

void TCidade::Vincular(TComandoSQL& c, TAcao pAcao) const {
    // Only the key goes through Chave with the action, so insert and update differ only there;
    // every other column binds the same way for both.
    c.Chave(kChave, FCidadeId, pAcao);
    c.Texto(QStringLiteral("DESCRICAO"), FDescricao);
    c.Texto(QStringLiteral("UF"), FUf);
    c.Id(QStringLiteral("PAIS_ID"), FPaisId);
    c.Id(QStringLiteral("CODIGO_UF"), FCodigoUf);
    c.Id(QStringLiteral("CIDADE_COD"), FCidadeCod);
    c.Valor(QStringLiteral("ICMS_INTERNO_UF"), FIcmsInternoUf);
    c.Valor(QStringLiteral("ICMS_INTER_RS"), FIcmsInterRs);
    c.Valor(QStringLiteral("ICMS_FECP"), FIcmsFecp);
    c.Id(QStringLiteral("NFS_PROVEDOR_ID"), FNfsProvedorId);
    c.Texto(QStringLiteral("CODIGO_TRIBUTACAO"), FCodigoTributacao);
}

// Shared by Carregar; the names read here must match Carregar's select list column for column.
void TCidade::Ler(TFDQuery& q) {
    FCidadeId = q.FieldByName(kChave).AsInteger();
    FDescricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    FUf = q.FieldByName(QStringLiteral("UF")).AsString();
    FPaisId = q.FieldByName(QStringLiteral("PAIS_ID")).AsInteger();
    FCodigoUf = q.FieldByName(QStringLiteral("CODIGO_UF")).AsInteger();
    FCidadeCod = q.FieldByName(QStringLiteral("CIDADE_COD")).AsInteger();
    FIcmsInternoUf = q.FieldByName(QStringLiteral("ICMS_INTERNO_UF")).AsFloat();
    FIcmsInterRs = q.FieldByName(QStringLiteral("ICMS_INTER_RS")).AsFloat();
    FIcmsFecp = q.FieldByName(QStringLiteral("ICMS_FECP")).AsFloat();
    FNfsProvedorId = q.FieldByName(QStringLiteral("NFS_PROVEDOR_ID")).AsInteger();
    FCodigoTributacao = q.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO")).AsString();
}

void TCidade::Gravar() {
    // The key returned by RETURNING replaces FCidadeId.
    FCidadeId = persistencia::Gravar(
        FalhasCadastro().gravar,
        {" INSERT INTO CIDADE (", " CIDADE_ID, DESCRICAO, UF, PAIS_ID, CODIGO_UF, CIDADE_COD, ICMS_INTERNO_UF,",
         " ICMS_INTER_RS, ICMS_FECP, NFS_PROVEDOR_ID, CODIGO_TRIBUTACAO ", " ) VALUES ( ",
         " :CIDADE_ID, :DESCRICAO, :UF, :PAIS_ID, :CODIGO_UF, :CIDADE_COD, :ICMS_INTERNO_UF,",
         " :ICMS_INTER_RS, :ICMS_FECP, :NFS_PROVEDOR_ID, :CODIGO_TRIBUTACAO", " )", " RETURNING CIDADE.CIDADE_ID"},
        kChave, [&](TComandoSQL& c) { Vincular(c, TAcao::Inserir); });
}

void TCidade::Alterar() {
    // The WHERE matches CIDADE_ID only, and the SET writes CIDADE_ID from the same parameter, so
    // the row keeps its key.
    persistencia::Executar(FalhasCadastro().alterar,
                           {" UPDATE CIDADE SET", " CIDADE_ID = :CIDADE_ID, DESCRICAO = :DESCRICAO, UF = :UF,",
                            " PAIS_ID = :PAIS_ID, CODIGO_UF = :CODIGO_UF, CIDADE_COD = :CIDADE_COD,",
                            " ICMS_INTERNO_UF = :ICMS_INTERNO_UF, ICMS_INTER_RS = :ICMS_INTER_RS,",
                            " ICMS_FECP = :ICMS_FECP, NFS_PROVEDOR_ID = :NFS_PROVEDOR_ID, CODIGO_TRIBUTACAO = :CODIGO_TRIBUTACAO ",
                            " WHERE CIDADE.CIDADE_ID = :CIDADE_ID"},
                           [&](TComandoSQL& c) { Vincular(c, TAcao::Alterar); });
}

void TCidade::Excluir() {
    persistencia::Executar(FalhasCadastro().excluir, {" DELETE FROM CIDADE", " WHERE CIDADE.CIDADE_ID = :CIDADE_ID"},
                           [&](TComandoSQL& c) { c.Inteiro(kChave, FCidadeId); });
}

void TCidade::Carregar() {
    // The found flag is discarded, so a missing row keeps every field as it was.
    persistencia::Carregar(
        FalhasCadastro().carregar,
        {" SELECT", " CIDADE_ID, DESCRICAO, UF, PAIS_ID, CODIGO_UF, CIDADE_COD,",
         " ICMS_INTERNO_UF, ICMS_INTER_RS, ICMS_FECP, NFS_PROVEDOR_ID, CODIGO_TRIBUTACAO ", " FROM CIDADE",
         " WHERE CIDADE.CIDADE_ID = :CIDADE_ID"},
        [&](TComandoSQL& c) { c.Inteiro(kChave, FCidadeId); }, [&](TFDQuery& q) { Ler(q); });
}

int TCidade::buscarCodigoIbge(int pCidadeId) {
    // ComFalha wraps the query, so a database failure raises with kFalhaBuscarIbge's message;
    // PrimeiroInteiro gives the single column of the first row.
    return ComFalha(kFalhaBuscarIbge, [&] {
        TComandoSQL c({" SELECT", " CIDADE_COD FROM CIDADE", " WHERE CIDADE_ID = :CIDADE_ID"});
        c.Inteiro(kChave, pCidadeId);
        return c.PrimeiroInteiro();
    });
}

int TCidade::buscarCodigoDescricaoUf(const QString& pDescricao, const QString& pUf) {
    return ComFalha(kFalhaBuscarDescricao, [&] {
        // TextoExato binds both texts for an exact match; with several matching cities only the
        // first row's id comes back.
        TComandoSQL c({" SELECT", " CIDADE_ID FROM CIDADE", " WHERE DESCRICAO = :DESCRICAO", " AND UF = :UF"});
        c.TextoExato(QStringLiteral("DESCRICAO"), pDescricao);
        c.TextoExato(QStringLiteral("UF"), pUf);
        return c.PrimeiroInteiro();
    });
}
