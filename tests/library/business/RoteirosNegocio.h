#pragma once
// The table of business classes for the end-to-end checks (test_ponta_a_ponta.cpp):
// replication through the integration queue, concurrency on per-thread connections and
// bad input. A class joins by adding its entry to RoteirosNegocio() (roteiros_*.cpp).
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A text property with the width of its column.
struct TCampoTexto {
    const char* nome;
    int largura;
};

// What one round of the concurrency check did.
struct TRodada {
    int operacoes = 0;   // business operations run (insert, load, update, delete, search)
    int deixadas = 0;    // rows left in the first table of the entry
};

struct TRoteiroNegocio {
    const char* nome;
    // Tables written, each with the columns that order its rows ("CIDADE_ID").
    std::vector<std::pair<QString, QString>> tabelas;
    // Reference rows the class needs but does not queue (run on both databases).
    QStringList referencia;
    // Inserts, updates and deletes through the class (integrator on).
    std::function<void()> replicar;
    // One round by thread pThread: writes and checks its own rows; raises on any value
    // that does not read back as written.
    std::function<TRodada(int pThread, int pRodada)> rodada;
    // Bad input: the text properties, and one write of a valid object whose property
    // pCampo holds pValor, read back by key into a new object (the value read).
    std::vector<TCampoTexto> campos;
    std::function<QString(const char* pCampo, const QString& pValor)> gravarELer;
    // Load and delete with an id that names nothing (0, negative).
    std::function<void(int pId)> idInvalido;
};

std::vector<TRoteiroNegocio> RoteirosNegocio();

// Raises Exception("<what>: <read> != <written>") when the values differ.
void Conferir(const char* pOque, const QString& pLido, const QString& pEscrito);
void Conferir(const char* pOque, double pLido, double pEscrito);
