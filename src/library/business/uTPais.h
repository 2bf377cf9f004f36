#pragma once
// Countries (table PAIS).
#include <QString>

class TFDQuery;

class TPais {
public:
    int pais_id() const { return FPaisId; }
    // Stores the id and loads that country.
    void set_pais_id(int v);
    QString codigo() const { return FCodigo; }
    void set_codigo(const QString& v) { FCodigo = v; }
    QString descricao() const { return FDescricao; }
    void set_descricao(const QString& v) { FDescricao = v; }

    // Insert (the new key goes to pais_id), update and delete, each confirmed in an
    // information box; a database failure shows the error box and ends in EAbort.
    void Gravar();
    void Alterar(int pPais_id);
    void Excluir(int pPais_id);
    // Reads the row; a missing one empties codigo and descricao.
    void Carregar(int pPais_id);

private:
    void Validar() const;

    int FPaisId = 0;
    QString FCodigo;
    QString FDescricao;
};
