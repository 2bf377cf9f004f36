#pragma once
// Cities (table CIDADE), with their country and service-invoice provider.
#include "uTNFSProvedor.h"
#include "uTPais.h"

#include <QString>

#include <memory>

class TComandoSQL;
class TFDQuery;
enum class TAcao;

class TCidade {
public:
    TCidade();
    ~TCidade();
    TCidade(const TCidade&) = delete;
    TCidade& operator=(const TCidade&) = delete;

    int cidade_id() const { return FCidadeId; }
    void set_cidade_id(int v) { FCidadeId = v; }
    QString descricao() const { return FDescricao; }
    void set_descricao(const QString& v) { FDescricao = v; }
    QString uf() const { return FUf; }
    void set_uf(const QString& v) { FUf = v; }
    int pais_id() const { return FPaisId; }
    void set_pais_id(int v) { FPaisId = v; }
    int codigo_uf() const { return FCodigoUf; }
    void set_codigo_uf(int v) { FCodigoUf = v; }
    int cidade_cod() const { return FCidadeCod; }
    void set_cidade_cod(int v) { FCidadeCod = v; }
    double icms_interno_uf() const { return FIcmsInternoUf; }
    void set_icms_interno_uf(double v) { FIcmsInternoUf = v; }
    double icms_inter_rs() const { return FIcmsInterRs; }
    void set_icms_inter_rs(double v) { FIcmsInterRs = v; }
    double icms_fecp() const { return FIcmsFecp; }
    void set_icms_fecp(double v) { FIcmsFecp = v; }
    int nfs_provedor_id() const { return FNfsProvedorId; }
    void set_nfs_provedor_id(int v) { FNfsProvedorId = v; }
    QString codigo_tributacao() const { return FCodigoTributacao; }
    void set_codigo_tributacao(const QString& v) { FCodigoTributacao = v; }

    // Created and loaded on first read, then kept: later id changes do not reload them.
    TNFSProvedor* nfs_provedor();
    TPais* pais();

    // All on cidade_id; failures raise with the operation's prefix.
    void Gravar();
    void Alterar();
    void Excluir();
    // A missing row leaves the object as it was.
    void Carregar();

    // CIDADE_COD of the city, 0 when there is none.
    static int buscarCodigoIbge(int pCidadeId);
    // The id of the first city with exactly this name and state, 0 when there is none.
    static int buscarCodigoDescricaoUf(const QString& pDescricao, const QString& pUf);

private:
    void Vincular(TComandoSQL& c, TAcao pAcao) const;
    void Ler(TFDQuery& q);

    int FCidadeId = 0;
    QString FDescricao;
    QString FUf;
    int FPaisId = 0;
    int FCodigoUf = 0;
    int FCidadeCod = 0;
    double FIcmsInternoUf = 0;
    double FIcmsInterRs = 0;
    double FIcmsFecp = 0;
    int FNfsProvedorId = 0;
    QString FCodigoTributacao;
    std::unique_ptr<TNFSProvedor> FNfsProvedor;
    std::unique_ptr<TPais> FPais;
};
