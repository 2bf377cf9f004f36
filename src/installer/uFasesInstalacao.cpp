#include "uFasesInstalacao.h"

#include <QLocale>

#include <algorithm>

namespace {

const QLocale& Local() {
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

struct Descricao {
    TFasesInstalacao::Tipo tipo;
    const char* nome;
    bool itens;  // one line per item below the kind's line
};

// The order of the summary.
constexpr Descricao kTipos[] = {
    {TFasesInstalacao::Inicio, "início", false},
    {TFasesInstalacao::Listagem, "listagens", false},
    {TFasesInstalacao::Download, "downloads", true},
    {TFasesInstalacao::Execucao, "programas e arquivos de lote executados", true},
    {TFasesInstalacao::Lote, "arquivos de lote gravados", false},
    {TFasesInstalacao::Copia, "cópias em exe\\util", false},
    {TFasesInstalacao::Atalhos, "atalhos", false},
};

} // namespace

QString TFasesInstalacao::Segundos(qint64 pNs) { return Local().toString(pNs / 1e9, 'f', 2) + QStringLiteral(" s"); }

QString TFasesInstalacao::MiB(qint64 pBytes) { return Local().toString(pBytes / 1048576.0, 'f', 1) + QStringLiteral(" MiB"); }

void TFasesInstalacao::Adicionar(Tipo pTipo, const QString& pNome, qint64 pNs, qint64 pBytes) {
    FFases.append({pTipo, pNome, pNs, pBytes});
}

TFasesInstalacao::Medida::Medida(TFasesInstalacao& pFases, Tipo pTipo, QString pNome)
    : FFases(pFases), FTipo(pTipo), FNome(std::move(pNome)) {
    FRelogio.start();
}

TFasesInstalacao::Medida::~Medida() { FFases.Adicionar(FTipo, FNome, FRelogio.nsecsElapsed(), FBytes); }

QStringList TFasesInstalacao::Resumo() const {
    const qint64 total = FTotal.isValid() ? FTotal.nsecsElapsed() : 0;
    QStringList linhas{QStringLiteral("Tempos da instalação: total ") + Segundos(total)};
    qint64 medido = 0;
    for (const Descricao& d : kTipos) {
        qint64 ns = 0, bytes = 0;
        int n = 0;
        QStringList itens;
        for (const Fase& f : FFases) {
            if (f.tipo != d.tipo) continue;
            ns += f.ns;
            bytes += std::max<qint64>(f.bytes, 0);
            ++n;
            if (d.itens)
                itens << QStringLiteral("    ") + f.nome + u' ' + Segundos(f.ns) +
                             (f.bytes >= 0 ? QStringLiteral(", ") + MiB(f.bytes) : QString());
        }
        if (n == 0) continue;
        medido += ns;
        QString linha = QStringLiteral("  ") + QString::fromUtf8(d.nome) + u' ' + Segundos(ns);
        if (d.tipo == Download) {
            linha += QStringLiteral(", ") + MiB(bytes);
            if (ns > 0) linha += QStringLiteral(" (%1 MiB/s)").arg(Local().toString(bytes / 1048576.0 / (ns / 1e9), 'f', 0));
        } else if (n > 1) {
            linha += QStringLiteral(" (%1)").arg(n);
        }
        linhas << linha << itens;
    }
    if (total > 0) linhas << QStringLiteral("  outros ") + Segundos(std::max<qint64>(0, total - medido));
    return linhas;
}
