#pragma once
// An entity's additional personal information (table ENTIDADE_INFORMACOES), at most
// one row per entity, keyed to it by ENTIDADE_ID and ENTIDADE_EMP_ID.
#include <QString>

class TFDQuery;
class TComandoSQL;

class TEntidadeInformacoesAdicionais {
public:
    int entidade_informacoes_id() const { return FEntidadeInformacoesId; }
    void set_entidade_informacoes_id(int v) { FEntidadeInformacoesId = v; }
    int entidade_id() const { return FEntidadeId; }
    void set_entidade_id(int v) { FEntidadeId = v; }
    QString pai_nome() const { return FPaiNome; }
    void set_pai_nome(const QString& v) { FPaiNome = v; }
    QString mae_nome() const { return FMaeNome; }
    void set_mae_nome(const QString& v) { FMaeNome = v; }
    int naturalidade_id() const { return FNaturalidadeId; }
    void set_naturalidade_id(int v) { FNaturalidadeId = v; }
    QString estado_civil() const { return FEstadoCivil; }
    void set_estado_civil(const QString& v) { FEstadoCivil = v; }
    QString conjuge_nome() const { return FConjugeNome; }
    void set_conjuge_nome(const QString& v) { FConjugeNome = v; }
    QString profissao() const { return FProfissao; }
    void set_profissao(const QString& v) { FProfissao = v; }
    double renda() const { return FRenda; }
    void set_renda(double v) { FRenda = v; }
    QString empresa_nome() const { return FEmpresaNome; }
    void set_empresa_nome(const QString& v) { FEmpresaNome = v; }
    QString empresa_telefone() const { return FEmpresaTelefone; }
    void set_empresa_telefone(const QString& v) { FEmpresaTelefone = v; }
    int entidade_emp_id() const { return FEntidadeEmpId; }
    void set_entidade_emp_id(int v) { FEntidadeEmpId = v; }
    int empresa_id() const { return FEmpresaId; }
    void set_empresa_id(int v) { FEmpresaId = v; }
    // Not a column: the name of the city of birth, filled by Carregar.
    QString naturalidade_descricao() const { return FNaturalidadeDescricao; }
    void set_naturalidade_descricao(const QString& v) { FNaturalidadeDescricao = v; }

    // Insert; a second row for the same entity is refused with its own message.
    void Gravar();
    // By entidade_id and entidade_emp_id; entidade_id must be set.
    void Alterar();
    void Excluir();
    // Read without looking for a row: a missing one reads as zeros and empty texts.
    void Carregar();

private:
    void Vincular(TComandoSQL& c) const;

    int FEntidadeInformacoesId = 0;
    int FEntidadeId = 0;
    QString FPaiNome;
    QString FMaeNome;
    int FNaturalidadeId = 0;
    QString FEstadoCivil;
    QString FConjugeNome;
    QString FProfissao;
    double FRenda = 0;
    QString FEmpresaNome;
    QString FEmpresaTelefone;
    int FEntidadeEmpId = 0;
    int FEmpresaId = 0;
    QString FNaturalidadeDescricao;
};
