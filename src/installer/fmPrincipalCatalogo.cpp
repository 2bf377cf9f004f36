// The release catalogue: the version list and the executables table.
#include "fmPrincipal.h"
#include "uArmazenamento.h"

#include "Exceptions.h"
#include "TMemTable.h"

#include <QComboBox>
#include <QTableView>

void TfrmPrincipal::criarModuloArmazenamento() {
    if (ArmazenamentoInstalado()) return;
    FArmazenamento = criarArmazenamentoAmazon(this);
}

TArmazenamento& TfrmPrincipal::Armazenamento() {
    if (TArmazenamento* instalado = ArmazenamentoInstalado()) return *instalado;
    if (!FArmazenamento) throw Exception(QStringLiteral("O módulo de armazenamento não foi criado."));
    return *FArmazenamento;
}

void TfrmPrincipal::ListarVersao() {
    QStringList pastas;
    {
        TFasesInstalacao::Medida m(FFases, TFasesInstalacao::Listagem, QStringLiteral("versões"));
        pastas = Armazenamento().FolderList();
    }
    cbbVersao->clear();
    for (const QString& pasta : pastas)
        if (pasta.contains(QStringLiteral("20."), Qt::CaseSensitive)) cbbVersao->addItem(pasta);
    if (cbbVersao->count() > 0) {
        cbbVersao->setCurrentIndex(cbbVersao->count() - 1);
        FPastaExecutavel = cbbVersao->currentText();
    } else {
        // No version folder: the user types one.
        cbbVersao->setEditable(true);
    }
}

void TfrmPrincipal::cbbVersaoExit() {
    const QString texto = cbbVersao->currentText();
    if (!texto.isEmpty()) FPastaExecutavel = texto;
}

void TfrmPrincipal::CarregarExe() {
    const QString versao = cbbVersao->currentText();
    QStringList nomes;
    bool listado = false;
    FExecutaveisNaoCarregados.clear();
    try {
        // Without a version folder the listing would cover the whole bucket: the table stays empty.
        QStringList lista;
        if (!versao.isEmpty()) {
            TFasesInstalacao::Medida m(FFases, TFasesInstalacao::Listagem, versao);
            lista = Armazenamento().FileList(versao);
        }
        listado = true;
        LimparCds(mmtExecutaveis);
        const QString prefixo = versao + QStringLiteral("/");
        for (const QString& entrada : lista) {
            if (entrada.contains(QStringLiteral(".exe"), Qt::CaseSensitive) &&
                !entrada.contains(QStringLiteral("DorventaERP.exe"), Qt::CaseSensitive))
                nomes << QString(entrada).remove(prefixo, Qt::CaseSensitive);
        }
        for (const QString& nome : nomes) mmtExecutaveis->Append(false, nome);
    } catch (const Exception& e) {
        // The rows go in listing order, so those past the table's end are the ones it lost.
        FExecutaveisNaoCarregados = listado ? nomes.mid(mmtExecutaveis->RecordCount()) : QStringList{versao + QStringLiteral("/*")};
        FInteracao->mensagem(e.Message());
    }
    if (mmtExecutaveis->RecordCount() > 0) grdScript->setCurrentIndex(mmtExecutaveis->index(0, TMemTable::colNOME));
}

void TfrmPrincipal::CarregarExeS3() {
    const QStringList lista = Armazenamento().FileList(QStringLiteral("exe"));
    for (const QString& entrada : lista)
        mmtExecutaveis->Append(false, QString(entrada).remove(QStringLiteral("exe/"), Qt::CaseSensitive));
}

void TfrmPrincipal::LimparCds(TMemTable* pClientDataSet) { pClientDataSet->Clear(); }
