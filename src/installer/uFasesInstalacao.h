#pragma once
// Where the time of an installation goes: each phase (start, listings, each
// download, each program or batch file run, copies, shortcuts) with its duration
// and bytes, summed up by kind for the run's record.
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

class TFasesInstalacao {
public:
    enum Tipo { Inicio, Listagem, Download, Execucao, Copia, Atalhos, Lote };

    // Starts the clock of the whole run (the summary's total and its "outros"),
    // now or at an earlier moment (the program's start).
    void Iniciar() { FTotal.start(); }
    void Iniciar(const QElapsedTimer& pDesde) { FTotal = pDesde; }
    bool Iniciado() const { return FTotal.isValid(); }
    void Adicionar(Tipo pTipo, const QString& pNome, qint64 pNs, qint64 pBytes = -1);

    // Times one phase from its creation to its end.
    class Medida {
    public:
        Medida(TFasesInstalacao& pFases, Tipo pTipo, QString pNome);
        ~Medida();
        Medida(const Medida&) = delete;
        Medida& operator=(const Medida&) = delete;
        void Bytes(qint64 pBytes) { FBytes = pBytes; }
        qint64 Ns() const { return FRelogio.nsecsElapsed(); }

    private:
        TFasesInstalacao& FFases;
        Tipo FTipo;
        QString FNome;
        qint64 FBytes = -1;
        QElapsedTimer FRelogio;
    };

    // The summary, one line per kind of phase (downloads and runs one per item),
    // then the time that no phase accounts for and the total.
    QStringList Resumo() const;
    void Limpar() { FFases.clear(); }

    // "1,25 s"; "12,0 MiB"
    static QString Segundos(qint64 pNs);
    static QString MiB(qint64 pBytes);

private:
    struct Fase {
        Tipo tipo;
        QString nome;
        qint64 ns;
        qint64 bytes;
    };
    QList<Fase> FFases;
    QElapsedTimer FTotal;
};
