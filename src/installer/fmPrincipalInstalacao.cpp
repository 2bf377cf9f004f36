// The installation run behind Instalar.
#include "fmPrincipal.h"

#include "Exceptions.h"
#include "Platform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

void TfrmPrincipal::btnInstalarClick() {
    btnInstalar->setEnabled(false);
    btnVoltar->setEnabled(false);
    btnProximo->setEnabled(false);
    pgcPrincipal->setActivePage(tbsInstalando);
    pgcPrincipal->hidePage(tbsPronto);
    pgcPrincipal->showPage(tbsInstalando);
    // Disabling the focused Instalar handed the focus to Fechar; during the run it
    // rests on the page, where keys do nothing.
    tbsInstalando->setFocus(Qt::OtherFocusReason);
    FInstalando = true;
    FNaoInstalados.clear();
    try {
        FPastaScript = Pasta() + QStringLiteral("exe\\script\\");
        BaixarSistema();
        if (chkFirebird->isChecked()) BaixarFB();
        if (chkIbExpert->isChecked()) BaixarIbExpert();
        BaixarInstalar(QStringLiteral("DorventaERP.exe"));
        BaixarExecutaveis();
        if (chkScript->isChecked()) BaixarScript();
        CriarAtalho();
        if (chkCapicom->isChecked()) InstalarCapicom();
        BaixarAtualizarexe();
        if (FNaoInstalados.isEmpty())
            FInteracao->mensagem(QStringLiteral("Sistema Instalado com Sucesso!"));
        else
            FInteracao->aviso(QStringLiteral("Sistema instalado, mas estes itens não foram instalados:\r\n") +
                              FNaoInstalados.join(QStringLiteral("\r\n")));
        btnFechar->setText(QStringLiteral("Concluir"));
    } catch (const std::exception& e) {
        FInteracao->registro(QStringLiteral("Falha: ") + QString::fromUtf8(e.what()));
        if (FInteracao->perguntaErroSimNao(QStringLiteral("Erro ao Instalar Sistema, Deseja apagar todas informacoes?")))
            platform::current().removeDirectory(Pasta().toStdString());  // only when empty
    }
    FInstalando = false;
    btnFechar->setFocus(Qt::OtherFocusReason);  // the one active button
    if (FFecharPedido) close();
}

void TfrmPrincipal::closeEvent(QCloseEvent* e) {
    // Closing during the run is deferred until it has ended: the window would
    // otherwise go away under a step that is still writing files.
    if (FInstalando) {
        FFecharPedido = true;
        lblFechamento->setVisible(true);
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
