#pragma once
// An entity's addresses (table ENTIDADE_ENDERECO), several per entity, each of an
// address type (4 is the billing address); also the address as text and the split of
// an imported address line.
#include "uTCidade.h"
#include "uTTipos.h"

#include <QString>

#include <memory>
#include <vector>

class TFDQuery;
class TComandoSQL;
enum class TAcao;

class TEntidadeEndereco {
public:
    TEntidadeEndereco();
    ~TEntidadeEndereco();
    TEntidadeEndereco(const TEntidadeEndereco&) = delete;
    TEntidadeEndereco& operator=(const TEntidadeEndereco&) = delete;

    int entidade_endereco_id() const { return FEntidadeEnderecoId; }
    void set_entidade_endereco_id(int v) { FEntidadeEnderecoId = v; }
    int entidade_id() const { return FEntidadeId; }
    void set_entidade_id(int v) { FEntidadeId = v; }
    int endereco_tipo_id() const { return FEnderecoTipoId; }
    void set_endereco_tipo_id(int v) { FEnderecoTipoId = v; }
    int cidade_id() const { return FCidadeId; }
    void set_cidade_id(int v) { FCidadeId = v; }
    QString tipo_logradouro() const { return FTipoLogradouro; }
    void set_tipo_logradouro(const QString& v) { FTipoLogradouro = v; }
    QString logradouro() const { return FLogradouro; }
    void set_logradouro(const QString& v) { FLogradouro = v; }
    QString numero() const { return FNumero; }
    void set_numero(const QString& v) { FNumero = v; }
    QString complemento() const { return FComplemento; }
    void set_complemento(const QString& v) { FComplemento = v; }
    QString referencia() const { return FReferencia; }
    void set_referencia(const QString& v) { FReferencia = v; }
    QString bairro() const { return FBairro; }
    void set_bairro(const QString& v) { FBairro = v; }
    QString cep() const { return FCep; }
    void set_cep(const QString& v) { FCep = v; }
    int empresa_id() const { return FEmpresaId; }
    void set_empresa_id(int v) { FEmpresaId = v; }
    int entidade_emp_id() const { return FEntidadeEmpId; }
    void set_entidade_emp_id(int v) { FEntidadeEmpId = v; }

    // The address's city, created on first read and reloaded whenever cidade_id changed.
    TCidade* cidade();

    // Insert (validated first); the new key goes to entidade_endereco_id.
    void Gravar();
    // Updates the entity's first address as the database returns it (its id and company
    // taken into the object first); inserts one when the entity has none.
    void Alterar();
    // Deletes the entity's first address; nothing when it has none.
    void Excluir();
    // Deletes every address of the entity.
    void ExcluirEntidade();
    // Reads the first matching row (all but EMPRESA_ID); pEnderecoTipoId above 0 also
    // limits the address type. No row leaves the object as it was.
    void Carregar(TTipoChave pChave, int pEnderecoTipoId = 0);
    // Every address of the entity (entidade_id, entidade_emp_id), owned by the caller.
    std::vector<std::unique_ptr<TEntidadeEndereco>> CarregarLista();
    // Fills tipo_logradouro, logradouro, numero and complemento from a free-text line.
    void FiltrarEnderecoImportacao(const QString& pLinha);
    // The entity's billing address of the company (an empty one when there is none).
    std::unique_ptr<TEntidadeEndereco> GetEnderecoCobrancaOfEntidadeId(int pEntidade_Id, int pEmpresaId);
    // True when the entity has an address; its id and company are then kept here.
    bool ValidarEnderecoCadastrado(int pEntidadeId, int pEmpresaId);
    // The address as text, its city and country included; pQuebraLinha breaks it in three lines.
    QString MontarEnderecoEntidade(bool pQuebraLinha);
    static QString BuscarEnderecoEntidade(int pEntidadeId, int pEmpresaId, int pTipoEndereco, bool pQuebraLinha);

private:
    void Validar() const;
    void Vincular(TComandoSQL& c, TAcao pAcao) const;
    // Reads the columns of the select list; EMPRESA_ID only when pEmpresa.
    void Ler(TFDQuery& q, bool pEmpresa);

    int FEntidadeEnderecoId = 0;
    int FEntidadeId = 0;
    int FEnderecoTipoId = 0;
    int FCidadeId = 0;
    QString FTipoLogradouro;
    QString FLogradouro;
    QString FNumero;
    QString FComplemento;
    QString FReferencia;
    QString FBairro;
    QString FCep;
    int FEmpresaId = 0;
    int FEntidadeEmpId = 0;
    std::unique_ptr<TCidade> FCidade;
};
