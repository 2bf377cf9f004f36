// Downloads from the release bucket, the unpack steps and the local folder listing.
#include "fmPrincipal.h"
#include "uArmazenamento.h"

#include "Exceptions.h"
#include "Platform.h"
#include "TMemTable.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>

#include <climits>

namespace {

const QString kTituloErroBaixar = QStringLiteral("Erro ao baixar arquivos...");
const QString kPastaScript = QStringLiteral("script/");  // scripts are listed as their bucket keys
constexpr qint64 kIntervaloProgressoMs = 50;

QString q(const QString& s) { return QStringLiteral("\"") + s + QStringLiteral("\""); }

} // namespace

// A name taken from a bucket key becomes a local path below a target folder, so
// it must stay inside it: no empty name, no drive or stream colon, no absolute
// path, no segment made only of dots and blanks ("..", "...", ". ."), which
// Windows would resolve to a parent folder. Every segment must also be a name
// Windows accepts for a file.
QString TfrmPrincipal::MotivoNomeRecusado(const QString& pNome) {
    const QString recusa = QStringLiteral("Nome de arquivo recusado: \"%1\" sairia da pasta de destino.").arg(pNome);
    if (pNome.isEmpty()) return QStringLiteral("Nome de arquivo recusado: o nome está vazio.");
    if (pNome.contains(u':')) return recusa;
    const QStringList partes = pNome.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    for (const QString& parte : partes) {
        bool soPontos = true;
        for (const QChar c : parte)
            if (c != u'.' && c != u' ') soPontos = false;
        if (soPontos) return recusa;  // also the empty segment of a leading or doubled separator
    }
    for (const QString& parte : partes)
        if (!platform::isValidWindowsName(parte.toStdString()))
            return QStringLiteral("Nome de arquivo recusado: \"%1\" não é um nome de arquivo válido no Windows.").arg(pNome);
    return {};
}

void TfrmPrincipal::verificarCaminho(const QString& pCaminho) {
    if (auto erro = platform::current().pathError(pCaminho.toStdString()))
        throw EFCreateError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2")
                                .arg(pCaminho, QString::fromStdString(erro->message)));
}

void TfrmPrincipal::mostrarProgresso(const QString& pNome, std::int64_t pRecebidos, std::int64_t pTotal) {
    // The bar counts in units that fit an int: bytes, or bytes shifted right for
    // objects past 2 GiB. The label shows the exact 64-bit counts.
    int deslocamento = 0;
    while ((pTotal >> deslocamento) > INT_MAX) ++deslocamento;
    pbDownload->setMaximum(static_cast<int>(pTotal >> deslocamento));
    pbDownload->setValue(static_cast<int>(std::min(pRecebidos, pTotal) >> deslocamento));
    lblDownload->setText(QStringLiteral("Baixando %1: %2 de %3").arg(pNome).arg(pRecebidos).arg(pTotal));
    lblDownload->setVisible(true);
    pbDownload->setVisible(true);
    lblDownload->adjustSize();
    QCoreApplication::processEvents();
}

void TfrmPrincipal::esconderProgresso() {
    lblDownload->setText(QString());
    pbDownload->setValue(0);
    lblDownload->setVisible(false);
    pbDownload->setVisible(false);
    QCoreApplication::processEvents();
}

void TfrmPrincipal::BaixarS3(const QString& pArquivo, const QString& pPasta) {
    verificarCaminho(pArquivo);
    TArmazenamento& dm = Armazenamento();
    const QString nome = TArmazenamento::NomeArquivo(pArquivo);
    FProgresso.start();
    TFasesInstalacao::Medida fase(FFases, TFasesInstalacao::Download, pPasta + u'/' + nome);
    std::int64_t ultimoTotal = 0, ultimoRecebido = 0, totalMostrado = 0;
    mostrarProgresso(nome, 0, 0);
    try {
        dm.DownloadObject(pPasta, pArquivo, [&](std::int64_t recebidos, std::int64_t total) {
            ultimoTotal = total;
            ultimoRecebido = recebidos;
            // Repaint when the size becomes known, then a few times a second, not
            // once per network chunk.
            if (total == totalMostrado && FProgresso.elapsed() < kIntervaloProgressoMs && recebidos != total) return;
            totalMostrado = total;
            FProgresso.restart();
            mostrarProgresso(nome, recebidos, total);
        });
    } catch (...) {
        esconderProgresso();
        throw;
    }
    mostrarProgresso(nome, ultimoRecebido, ultimoTotal);
    fase.Bytes(ultimoRecebido);
    FInteracao->registro(QStringLiteral("Baixado %1/%2: %3 bytes em %4")
                             .arg(pPasta, nome)
                             .arg(ultimoRecebido)
                             .arg(TFasesInstalacao::Segundos(fase.Ns())));
    esconderProgresso();
}

void TfrmPrincipal::BaixarSistema() {
    auto& so = platform::current();
    const QString F = Pasta();
    so.forceDirectories(F.toStdString());
    gravarBat(QStringLiteral("instalacao.bat"),
              {q(F + QStringLiteral("7za.exe")) + QStringLiteral(" x ") + q(F + QStringLiteral("instalacao.zip")) +
               QStringLiteral(" -o") + q(F)});
    BaixarS3(F + QStringLiteral("7za.exe"), QStringLiteral("instalacao"));
    BaixarS3(F + QStringLiteral("instalacao.zip"), QStringLiteral("instalacao"));
    // An earlier installation keeps its files: the package is not unpacked over them.
    if (!so.directoryExists((F + QStringLiteral("exe")).toStdString())) ExecutarAguardar(F + QStringLiteral("instalacao.bat"));
}

void TfrmPrincipal::BaixarFB() {
    auto& so = platform::current();
    const QString F = Pasta();
    so.forceDirectories(F.toStdString());
    const QString setup = F64 ? QStringLiteral("firebird-3.0.64.exe") : QStringLiteral("firebird-3.0.32.exe");
    const QString unins64 = QStringLiteral("C:\\Program Files\\Firebird\\Firebird_2_5\\unins000.exe");
    const QString unins32 = QStringLiteral("C:\\Program Files (x86)\\Firebird\\Firebird_2_5\\unins000.exe");
    QStringList linhas;
    if (so.fileExists(unins64.toStdString())) linhas << q(unins64);
    else if (so.fileExists(unins32.toStdString())) linhas << q(unins32);
    linhas << q(F + setup) + QStringLiteral("  /SP- /VERYSILENT /COPYFBCLIEN /NORESTART");
    gravarBat(QStringLiteral("instalacao.bat"), linhas);
    BaixarS3(F + setup, QStringLiteral("instalacao/firebird"));
    ExecutarAguardar(F + QStringLiteral("instalacao.bat"));
}

void TfrmPrincipal::BaixarIbExpert() {
    auto& so = platform::current();
    const QString F = Pasta();
    so.forceDirectories(F.toStdString());
    gravarBat(QStringLiteral("instalacao.bat"),
              {q(F + QStringLiteral("7za.exe")) + QStringLiteral(" x ") + q(F + QStringLiteral("ibexpert.zip")) +
               QStringLiteral(" -o") + q(F + QStringLiteral("\\ibexpert"))});
    BaixarS3(F + QStringLiteral("7za.exe"), QStringLiteral("instalacao"));
    BaixarS3(F + QStringLiteral("ibexpert.zip"), QStringLiteral("instalacao/firebird"));
    ExecutarAguardar(F + QStringLiteral("instalacao.bat"));
}

void TfrmPrincipal::BaixarInstalar(const QString& pNomeArquivo) {
    FNomeArquivo.clear();
    if (pNomeArquivo == QStringLiteral("script")) return;
    FNomeArquivo = pNomeArquivo;
    FAtualizado = false;
    const QString P = Pasta() + QStringLiteral("exe\\");
    QString erro = MotivoNomeRecusado(pNomeArquivo);
    if (erro.isEmpty()) {
        for (int tentativa = 0; tentativa < 2 && !FAtualizado; ++tentativa) {
            try {
                BaixarS3(P + pNomeArquivo, FPastaExecutavel);
                FAtualizado = true;
                erro.clear();
            } catch (const Exception& e) {
                FAtualizado = false;
                erro = e.Message();
            } catch (const std::exception& e) {
                FAtualizado = false;
                erro = QString::fromUtf8(e.what());
            }
        }
    }
    if (FAtualizado) {
        // Refresh the copy kept in exe\util\, when there is one; copied over it in
        // one step, so that a failed copy keeps the old one.
        auto& so = platform::current();
        const std::string copia = (Pasta() + QStringLiteral("exe\\util\\") + pNomeArquivo).toStdString();
        if (so.fileExists(copia)) {
            TFasesInstalacao::Medida m(FFases, TFasesInstalacao::Copia, pNomeArquivo);
            so.copyFile((P + pNomeArquivo).toStdString(), copia, false);
        }
    }
    if (!FAtualizado) {
        FNaoInstalados << pNomeArquivo;
        FInteracao->avisoTitulo(erro, kTituloErroBaixar);
    }
}

void TfrmPrincipal::BaixarExecutaveis() {
    const bool todos = cbbComponentes->currentIndex() == 1;
    for (int linha = 0; linha < mmtExecutaveis->RecordCount(); ++linha)
        if (todos || mmtExecutaveis->Checkbox(linha)) BaixarInstalar(mmtExecutaveis->Nome(linha));
    // Every executable was asked for, also those the table could not hold.
    if (todos) FNaoInstalados << FExecutaveisNaoCarregados;
}

void TfrmPrincipal::BaixarScript() {
    if (FPastaScript.isEmpty()) return;
    QStringList pendentes;  // the scripts still to download, by name
    try {
        platform::current().forceDirectories(FPastaScript.toStdString());
        const QString local = ListarArquivosPasta(FPastaScript);
        QStringList lista;
        {
            TFasesInstalacao::Medida m(FFases, TFasesInstalacao::Listagem, QStringLiteral("script"));
            lista = Armazenamento().FileList(QStringLiteral("script"));
        }
        for (const QString& entrada : lista) {
            const qsizetype barra = entrada.indexOf(u'/');
            const QString nome = barra < 0 ? entrada : entrada.mid(barra + 1);
            // Scripts already present (the name anywhere in the listing) are kept.
            if (!nome.isEmpty() && local.contains(nome, Qt::CaseSensitive)) continue;
            if (nome == QStringLiteral("..") || nome == QStringLiteral(".")) continue;
            pendentes << nome;
        }
        while (!pendentes.isEmpty()) {
            FNomeArquivo = pendentes.first();
            // A refused name skips that script only.
            const QString recusa = MotivoNomeRecusado(FNomeArquivo);
            if (!recusa.isEmpty()) {
                FNaoInstalados << kPastaScript + pendentes.takeFirst();
                FInteracao->avisoTitulo(recusa, kTituloErroBaixar);
                continue;
            }
            FBaixandoArquivo = true;
            BaixarS3(FPastaScript + FNomeArquivo, QStringLiteral("script"));
            FBaixandoArquivo = false;
            pendentes.removeFirst();
        }
    } catch (const Exception& e) {
        // A failure ends the routine: this script and the rest are missing, or all
        // of them when the listing failed.
        FBaixandoArquivo = false;
        if (pendentes.isEmpty()) pendentes << QStringLiteral("*");
        for (const QString& nome : pendentes) FNaoInstalados << kPastaScript + nome;
        FInteracao->avisoTitulo(e.Message(), kTituloErroBaixar);
    }
}

void TfrmPrincipal::BaixarAtualizarexe() {
    // The download replaces the file only once the new one is complete, so the
    // old updater stays when it fails.
    BaixarS3(Pasta() + QStringLiteral("exe\\atualizar.exe"), FPastaExecutavel);
}

void TfrmPrincipal::InstalarMonitor() {
    BaixarInstalar(QStringLiteral("desinstalarservico.bat"));
    BaixarInstalar(QStringLiteral("iniciarservico.bat"));
    BaixarInstalar(QStringLiteral("instalarservico.bat"));
    const QString P = Pasta() + QStringLiteral("exe\\");
    ExecutarAguardar(P + QStringLiteral("desinstalarservico.bat"));
    ExecutarAguardar(P + QStringLiteral("instalarservico.bat"));
    platform::current().shellExecuteNoWait("runas", (P + QStringLiteral("iniciarservico.bat")).toStdString());
}

QString TfrmPrincipal::ListarArquivosPasta(const QString& pPasta) {
    // The folder text followed by "*": the entries of the folder part whose names
    // begin with what follows its last backslash (nothing, for a folder text ending in one).
    const qsizetype barra = pPasta.lastIndexOf(u'\\');
    const QString pasta = pPasta.left(barra + 1);
    const QString inicio = pPasta.mid(barra + 1);
    QString texto;
    for (const auto& entrada : platform::current().listDirectory(pasta.toStdString())) {
        const QString nome = QString::fromStdString(entrada.name);
        if (nome == QStringLiteral(".") || nome == QStringLiteral("..")) continue;
        if (!nome.startsWith(inicio, Qt::CaseInsensitive)) continue;
        texto += pPasta + nome + QStringLiteral("\r\n");
    }
    return texto;
}
