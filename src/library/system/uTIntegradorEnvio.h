#pragma once
// The integrator's outgoing queue (table INTEGRADOR_ENVIO): each write of a company
// that uses the integrator is stored as a ready-to-run statement.
#include "uFDQuery.h"

#include <QDate>
#include <QString>
#include <QTime>

class TIntegradorEnvio {
public:
    int integrador_envio_id() const { return FIntegradorEnvioId; }
    void set_integrador_envio_id(int v) { FIntegradorEnvioId = v; }
    int empresa_id() const { return FEmpresaId; }
    void set_empresa_id(int v) { FEmpresaId = v; }
    QString sql() const { return FSql; }
    void set_sql(const QString& v) { FSql = v; }
    QDate Data() const { return FData; }
    void set_Data(const QDate& v) { FData = v; }
    QString processado() const { return FProcessado; }
    void set_processado(const QString& v) { FProcessado = v; }
    QTime hora() const { return FHora; }
    void set_hora(const QTime& v) { FHora = v; }
    QString tabela() const { return FTabela; }
    void set_tabela(const QString& v) { FTabela = v; }

    // Inserts the record as a queue row; the new key goes to integrador_envio_id.
    void Gravar();
    // The query's statement with every parameter replaced by its SQL literal.
    static QString MontarSQLEnvio(TFDQuery& pQry);
    // The table that the query's statement writes.
    static QString ProcurarTabela(TFDQuery& pQry);
    // The SQL literal of one parameter.
    static QString ValorParametroSQL(const TFDParam& pParam);

private:
    void PreencherParametros(TFDQuery& pQry) const;

    int FIntegradorEnvioId = 0;
    int FEmpresaId = 0;
    QString FSql;
    QDate FData;
    QString FProcessado;
    QTime FHora;
    QString FTabela;
};

// Records the statement that pQry has just run when the current company uses the
// integrator. The statement text of pQry is upper-cased; its parameter values stay.
void RegistrarEnvioIntegrador(TFDQuery& pQry);
