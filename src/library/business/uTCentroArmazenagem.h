#pragma once
// Storage centres of a company (table CENTRO_ARMAZENAGEM). A centre saved without a
// code takes the next one from company parameter 195.
#include <QString>

class TFDQuery;
class TComandoSQL;
enum class TAcao;

class TCentroArmazenagem {
public:
    int centro_armazenagem_id() const { return FCentroArmazenagemId; }
    void set_centro_armazenagem_id(int v) { FCentroArmazenagemId = v; }
    int empresa_id() const { return FEmpresaId; }
    void set_empresa_id(int v) { FEmpresaId = v; }
    QString codigo() const { return FCodigo; }
    void set_codigo(const QString& v) { FCodigo = v; }
    QString descricao() const { return FDescricao; }
    void set_descricao(const QString& v) { FDescricao = v; }
    bool custo_medio_unico() const { return FCustoMedioUnico; }
    void set_custo_medio_unico(bool v) { FCustoMedioUnico = v; }

    // All on centro_armazenagem_id and empresa_id; failures raise with the operation's
    // prefix. A blank code (after trimming) is replaced by the automatic one.
    void Gravar();
    void Alterar();
    void Excluir();
    // A missing row empties descricao only.
    void Carregar();

    // The automatic code: the stored next code ("1" when none), and the one to store
    // after it, as wide as the stored one when that has leading zeros, else as wide as
    // the new number. EConvertError when the stored code is not a whole number.
    struct TCodigos {
        QString atual;
        QString proximo;
    };
    static TCodigos ProximoCodigo(const QString& pGuardado);

private:
    void Vincular(TComandoSQL& c, TAcao pAcao);

    int FCentroArmazenagemId = 0;
    int FEmpresaId = 0;
    QString FCodigo;
    QString FDescricao;
    bool FCustoMedioUnico = false;
};
