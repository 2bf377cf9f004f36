#pragma once
// Numbered parameters of the companies (table EMPRESA_PARAMETRO), with an optional
// in-memory copy of one company's parameters.
#include <QHash>
#include <QString>

#include <memory>

class TParametro {
public:
    ~TParametro();   // Destroy: empties and frees the cache

    static QString RetornaValorParametroEmpresa(int pParametroId, int pEmpresaId);
    static QString RetornaValorParametroSistema(int pParametroId);
    static void AlterarValorParametroEmpresa(int pParametroId, int pEmpresaId, const QString& pNovoValor);
    static void AlterarValorParametroSistema(int pParametroId, const QString& pNovoValor);
    // Creates or empties the cache and fills it with the company's parameters.
    static void CarregarParametroEmMemoria(int pEmpresa);
    static void RemoverFkParametro();

    // True when the cache exists and answers for the parameter (exposed for tests).
    static bool RespondidoPeloCache(int pParametroId);

private:
    TParametro() = default;
    static TParametro& Instancia();
    bool CacheResponde(int pParametroId, QString& pValor) const;

    std::unique_ptr<QHash<int, QString>> FLista;
};
