/*
 * Keeps NFS_PROVEDOR rows through the generic persistence helpers, using the shared FalhasCadastro
 * messages; Vincular binds the two text columns for insert and update, and Ler copies a fetched
 * row back, key included.
 */
#include "uTNFSProvedor.h"

#include "uTPersistencia.h"

namespace {


const QString kChave = QStringLiteral("NFS_PROVEDOR_ID");

} // namespace

void TNFSProvedor::Vincular(TComandoSQL& c) const {
    // Empty texts are sent as NULL.
    c.Texto(QStringLiteral("DESCRICAO"), FDescricao);
    c.Texto(QStringLiteral("ARQUIVO_INI"), FArquivoIni);
}

// Used by Carregar for the fetched row; the key is reassigned from the row, so it matches the one
// searched for.
void TNFSProvedor::Ler(TFDQuery& q) {
    FNfsProvedorId = q.FieldByName(kChave).AsInteger();
    FDescricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    FArquivoIni = q.FieldByName(QStringLiteral("ARQUIVO_INI")).AsString();
}

void TNFSProvedor::Gravar() {
    // The insert names no key column, so the new id comes only from the RETURNING clause and is
    // stored here.
    FNfsProvedorId = persistencia::Gravar(
        FalhasCadastro().gravar,
        {" INSERT INTO NFS_PROVEDOR (", " DESCRICAO, ARQUIVO_INI ", " ) VALUES ( ", " :DESCRICAO, :ARQUIVO_INI ", " )",
         " RETURNING NFS_PROVEDOR.NFS_PROVEDOR_ID"},
        kChave, [&](TComandoSQL& c) { Vincular(c); }, false);
}

void TNFSProvedor::Alterar() {
    persistencia::Executar(
        FalhasCadastro().alterar,
        {" UPDATE NFS_PROVEDOR SET", " NFS_PROVEDOR_ID = :NFS_PROVEDOR_ID, DESCRICAO = :DESCRICAO, ARQUIVO_INI = :ARQUIVO_INI ",
         " WHERE NFS_PROVEDOR.NFS_PROVEDOR_ID = :NFS_PROVEDOR_ID"},
        [&](TComandoSQL& c) {
            c.Chave(kChave, FNfsProvedorId, TAcao::Alterar);
            Vincular(c);
        },
        false);
}

void TNFSProvedor::Excluir() {
    // Only the key is bound, so nothing else about the object matters to the delete.
    persistencia::Executar(
        FalhasCadastro().excluir, {" DELETE FROM NFS_PROVEDOR", " WHERE NFS_PROVEDOR.NFS_PROVEDOR_ID = :NFS_PROVEDOR_ID"},
        [&](TComandoSQL& c) { c.Inteiro(kChave, FNfsProvedorId); }, false);
}

void TNFSProvedor::Carregar() {
    persistencia::Carregar(
        FalhasCadastro().carregar,
        {" SELECT", " NFS_PROVEDOR_ID, DESCRICAO, ARQUIVO_INI ", " FROM NFS_PROVEDOR",
         " WHERE NFS_PROVEDOR.NFS_PROVEDOR_ID = :NFS_PROVEDOR_ID"},
        [&](TComandoSQL& c) { c.Inteiro(kChave, FNfsProvedorId); }, [&](TFDQuery& q) { Ler(q); });
}
