#pragma once
// Kinds of stock movement (table OPERACAO_ESTOQUE): which way stock goes, whether
// money moves too, and from which storage centre by default.
#include "uTCentroArmazenagem.h"

#include <QString>

#include <memory>

class TFDQuery;
class TComandoSQL;

class TOperacaoEstoque {
public:
    TOperacaoEstoque();
    ~TOperacaoEstoque();
    TOperacaoEstoque(const TOperacaoEstoque&) = delete;
    TOperacaoEstoque& operator=(const TOperacaoEstoque&) = delete;

    int operacao_estoque_id() const { return FOperacaoEstoqueId; }
    void set_operacao_estoque_id(int v) { FOperacaoEstoqueId = v; }
    QString descricao() const { return FDescricao; }
    void set_descricao(const QString& v) { FDescricao = v; }
    QString operacao_origem() const { return FOperacaoOrigem; }
    void set_operacao_origem(const QString& v) { FOperacaoOrigem = v; }
    QString operacao_destino() const { return FOperacaoDestino; }
    void set_operacao_destino(const QString& v) { FOperacaoDestino = v; }
    QString status() const { return FStatus; }
    void set_status(const QString& v) { FStatus = v; }
    QString movimentar_financeiro() const { return FMovimentarFinanceiro; }
    void set_movimentar_financeiro(const QString& v) { FMovimentarFinanceiro = v; }
    QString movimentar_estoque() const { return FMovimentarEstoque; }
    void set_movimentar_estoque(const QString& v) { FMovimentarEstoque = v; }
    QString direcao_estoque_empresa() const { return FDirecaoEstoqueEmpresa; }
    void set_direcao_estoque_empresa(const QString& v) { FDirecaoEstoqueEmpresa = v; }
    QString valor_origem() const { return FValorOrigem; }
    void set_valor_origem(const QString& v) { FValorOrigem = v; }
    int centro_armazenagem_id() const { return FCentroArmazenagemId; }
    void set_centro_armazenagem_id(int v) { FCentroArmazenagemId = v; }
    int centro_armazenagem_emp_id() const { return FCentroArmazenagemEmpId; }
    void set_centro_armazenagem_emp_id(int v) { FCentroArmazenagemEmpId = v; }
    // 'V' when the program, not a user, writes the operation: no success box then.
    QString cadastro_automatico() const { return FCadastroAutomatico; }
    void set_cadastro_automatico(const QString& v) { FCadastroAutomatico = v; }

    // The default storage centre, created and loaded on first read, then kept.
    TCentroArmazenagem* centro_armazenagem();

    // Validated first (unprefixed messages); a repeated description is refused with
    // its own message. Success is confirmed in an information box unless
    // cadastro_automatico is 'V'.
    void Gravar();
    void Alterar();
    // Always confirmed in a box; an operation still in use is refused.
    void Excluir();
    // Read without looking for a row: a missing operation reads as empty texts and zeros.
    void Carregar();
    // Description, movement flags and direction (the view's ACAO) from VW_OPERACAO_ESTOQUE.
    void CarregarDaView();

private:
    void Validar(bool pAlteracao) const;
    void Vincular(TComandoSQL& c) const;
    bool Automatico() const { return FCadastroAutomatico == QLatin1String("V"); }

    int FOperacaoEstoqueId = 0;
    QString FDescricao;
    QString FOperacaoOrigem;
    QString FOperacaoDestino;
    QString FStatus;
    QString FMovimentarFinanceiro;
    QString FMovimentarEstoque;
    QString FDirecaoEstoqueEmpresa;
    QString FValorOrigem;
    int FCentroArmazenagemId = 0;
    int FCentroArmazenagemEmpId = 0;
    QString FCadastroAutomatico;
    std::unique_ptr<TCentroArmazenagem> FCentroArmazenagem;
};
