#pragma once
// Price tables of a company (table TABELA_PRECO), one of which may be meant for a
// day of the week.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TFDQuery;
class TComandoSQL;
enum class TAcao;

class TTabelaPreco {
public:
    int tabela_preco_id() const { return FTabelaPrecoId; }
    void set_tabela_preco_id(int v) { FTabelaPrecoId = v; }
    int empresa_id() const { return FEmpresaId; }
    void set_empresa_id(int v) { FEmpresaId = v; }
    QString descricao() const { return FDescricao; }
    void set_descricao(const QString& v) { FDescricao = v; }
    QString tipo_tabela() const { return FTipoTabela; }
    void set_tipo_tabela(const QString& v) { FTipoTabela = v; }
    double preco_unico() const { return FPrecoUnico; }
    void set_preco_unico(double v) { FPrecoUnico = v; }
    double margem_fixa() const { return FMargemFixa; }
    void set_margem_fixa(double v) { FMargemFixa = v; }
    QString status() const { return FStatus; }
    void set_status(const QString& v) { FStatus = v; }
    int dia_semana() const { return FDiaSemana; }
    void set_dia_semana(int v) { FDiaSemana = v; }
    double percentual() const { return FPercentual; }
    void set_percentual(double v) { FPercentual = v; }
    QString campo_alteracao() const { return FCampoAlteracao; }
    void set_campo_alteracao(const QString& v) { FCampoAlteracao = v; }
    QString tipo_alteracao() const { return FTipoAlteracao; }
    void set_tipo_alteracao(const QString& v) { FTipoAlteracao = v; }

    // Every column is written as it is (0 and empty text included); only the key is
    // NULL on insert. Gravar returns the new key, also kept in tabela_preco_id.
    int Gravar();
    void Alterar();
    void Excluir();
    // By tabela_preco_id and empresa_id; a missing row leaves the object as it was.
    void Carregar();
    // The company's newest table (highest key) for dia_semana, whatever its status;
    // none leaves the object as it was.
    void CarregarPodDiaSemana();
    // Appends the select list of the table to the query's statement.
    static void MontarSQL(TFDQuery& vQry);
    // Every active table; pEmpresaId, when not empty, limits them to the listed
    // companies (whole numbers separated by commas; anything else is refused before
    // any query).
    static std::vector<std::unique_ptr<TTabelaPreco>> CarregarTodas(const QString& pEmpresaId);

private:
    void Vincular(TComandoSQL& c, TAcao pAcao) const;
    void Ler(TFDQuery& q);
    // Runs the select list plus pCondicao and reads the first row when there is one.
    void CarregarPor(const QStringList& pCondicao, bool pDiaSemana);

    int FTabelaPrecoId = 0;
    int FEmpresaId = 0;
    QString FDescricao;
    QString FTipoTabela;
    double FPrecoUnico = 0;
    double FMargemFixa = 0;
    QString FStatus;
    int FDiaSemana = 0;
    double FPercentual = 0;
    QString FCampoAlteracao;
    QString FTipoAlteracao;
};
