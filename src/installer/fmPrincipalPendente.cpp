// Steps not built yet. Each moves to its own unit as it is written; this file
// goes away when the last one has.
#include "fmPrincipal.h"

void TfrmPrincipal::criarModuloArmazenamento() {}
void TfrmPrincipal::ListarVersao() {}
void TfrmPrincipal::CarregarExe() {}
void TfrmPrincipal::CarregarExeS3() {}
void TfrmPrincipal::LimparCds(TMemTable*) {}
void TfrmPrincipal::cbbVersaoExit() {}
void TfrmPrincipal::BaixarS3(const QString&, const QString&) {}
void TfrmPrincipal::BaixarSistema() {}
void TfrmPrincipal::BaixarFB() {}
void TfrmPrincipal::BaixarIbExpert() {}
void TfrmPrincipal::BaixarInstalar(const QString&) {}
void TfrmPrincipal::BaixarExecutaveis() {}
void TfrmPrincipal::BaixarScript() {}
void TfrmPrincipal::BaixarAtualizarexe() {}
void TfrmPrincipal::InstalarMonitor() {}
QString TfrmPrincipal::ListarArquivosPasta(const QString&) { return {}; }
bool TfrmPrincipal::ExecutarAguardar(const QString&) { return false; }
QString TfrmPrincipal::PastaWindows() { return {}; }
void TfrmPrincipal::InstalarCapicom() {}
void TfrmPrincipal::SalvarArquivo(const QString&, const QString&) {}
void TfrmPrincipal::CriarAtalho() {}
void TfrmPrincipal::btnInstalarClick() {}
