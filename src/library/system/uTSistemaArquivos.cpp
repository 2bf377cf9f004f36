// TSistema: files and folders, pack files, ZIP archives, version resources, pictures and
// the point-of-sale operations log.
#include "ArquivoSubstituto.h"
#include "LeitorPacote.h"
#include "WriteAll.h"
#include "uTLog.h"
#include "uTSistema.h"

#include "Platform.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QSaveFile>

#include <zip.h>

#include <memory>
#include <optional>

namespace {

std::optional<platform::VersionResource> RecursoVersao(const QString& pArquivo, const std::vector<std::string>& pNomes) {
    try {
        return platform::current().versionResource(pArquivo.toStdString(), pNomes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Release and build numbers are written with two digits: a leading zero for one digit,
// only the first two of three or more.
QString DoisDigitos(std::uint16_t pNumero) {
    const QString t = QString::number(pNumero);
    return t.size() == 1 ? u'0' + t : t.left(2);
}

struct TVersaoPrograma {
    QString sistema;
    int script = 0;
    QString desenvolvedor;
};

const TVersaoPrograma& VersaoPrograma() {
    static const TVersaoPrograma v = [] {
        const QString exe = uTLog::CaminhoExecutavel();
        TVersaoPrograma r;
        const QString build = TSistema::GetFileVersion(exe, true);
        bool numero = false;
        r.script = TSistema::GetQelInfo(exe, QStringLiteral("QelScript")).toInt(&numero);
        if (!numero) r.script = 0;
        r.sistema = QStringLiteral("QEL ") + TSistema::GetFileVersion(exe, false) + QStringLiteral(" V") + build;
        r.desenvolvedor = TSistema::GetQelInfo(exe, QStringLiteral("QelDesenvolvedor"));
        return r;
    }();
    return v;
}

// ChangeFileExt: the extension of the file-name part replaced (or appended).
QString TrocarExtensao(const QString& pCaminho, const QString& pExtensao) {
    const qsizetype delimitador = std::max(pCaminho.lastIndexOf(u'\\'), pCaminho.lastIndexOf(u':'));
    const qsizetype ponto = pCaminho.lastIndexOf(u'.');
    return (ponto > delimitador ? pCaminho.left(ponto) : pCaminho) + pExtensao;
}

QString ComDelimitador(const QString& pPasta) { return pPasta.endsWith(u'\\') ? pPasta : pPasta + u'\\'; }

// Each entry into a temporary file beside its final name, renamed over it once whole:
// a failed entry leaves no partial file under its name.
class TDestinoPasta : public TDestinoPacote {
public:
    explicit TDestinoPasta(QString pPasta) : FPasta(ComDelimitador(pPasta)) {}

    void Iniciar(const QString& pNome, qint64) override {
        const QString caminho = FPasta + pNome;
        FArquivo = std::make_unique<TArquivoSubstituto>(caminho, uTLog::CaminhoHost(caminho));
    }
    void Escrever(const char* pDados, qsizetype pTamanho) override { FArquivo->Escrever(pDados, pTamanho); }
    void Concluir() override {
        FArquivo->Concluir();
        FArquivo.reset();
    }
    void Abandonar() noexcept override { FArquivo.reset(); }

private:
    QString FPasta;
    std::unique_ptr<TArquivoSubstituto> FArquivo;
};

[[noreturn]] void ErroZip(const QString& pArquivo, const QString& pMotivo) {
    throw Exception(QStringLiteral("Erro ao gerar o arquivo ZIP \"%1\". %2").arg(pArquivo, pMotivo));
}

// The archive (replaced when it exists) with the named files of the folder, Deflate.
// libzip writes a temporary file and renames it at close, so a failure leaves no archive.
void EscreverZip(const QString& pArquivo, const QString& pPasta, const QStringList& pNomes) {
    const QString host = uTLog::CaminhoHost(pArquivo);
    if (pNomes.isEmpty()) {
        // libzip writes nothing for an archive without entries: the end record alone.
        static const char kVazio[22] = {'P', 'K', 5, 6};
        QSaveFile f(host);
        if (!f.open(QIODevice::WriteOnly) || !Files::writeAll(f, QByteArrayView(kVazio, sizeof kVazio)) || !f.commit())
            ErroZip(pArquivo, f.errorString());
        return;
    }
    int codigo = 0;
    zip_t* zip = zip_open(QFile::encodeName(host).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!zip) {
        zip_error_t erro;
        zip_error_init_with_code(&erro, codigo);
        const QString motivo = QString::fromLocal8Bit(zip_error_strerror(&erro));
        zip_error_fini(&erro);
        ErroZip(pArquivo, motivo);
    }
    const auto falhar = [&] {
        const QString motivo = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        ErroZip(pArquivo, motivo);
    };
    for (const QString& nome : pNomes) {
        const QByteArray origem = QFile::encodeName(uTLog::CaminhoHost(pPasta + nome));
        zip_source_t* fonte = zip_source_file(zip, origem.constData(), 0, -1);
        if (!fonte) falhar();
        const zip_int64_t indice = zip_file_add(zip, nome.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (indice < 0) {
            zip_source_free(fonte);
            falhar();
        }
        if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 0) < 0) falhar();
    }
    if (zip_close(zip) < 0) falhar();
}

} // namespace

qint64 TSistema::GetFileSize(const QString& pFileName) {
    QFile f(uTLog::CaminhoHost(pFileName));
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(pFileName, f.errorString()));
    return f.size();
}

QString TSistema::GetFileVersion(const QString& FileName, bool pBuild) {
    const auto v = RecursoVersao(FileName, {});
    if (!v || !v->fixed) return {};
    if (pBuild) return QString::number(v->fixed->file[3]);
    const auto& p = v->fixed->product;
    return QString::number(p[0]) + u'.' + QString::number(p[1]) + u'.' + DoisDigitos(p[2]) + u'.' + DoisDigitos(p[3]);
}

QString TSistema::GetQelInfo(const QString& pExeName, const QString& pProperty) {
    const std::string nome = pProperty.toStdString();
    const auto v = RecursoVersao(pExeName, {nome});
    if (!v) return {};
    const auto valor = v->strings.find(nome);
    return valor == v->strings.end() ? QString() : QString::fromStdString(valor->second).trimmed();
}

QString TSistema::VersaoSistema() { return VersaoPrograma().sistema; }
int TSistema::VersaoScript() { return VersaoPrograma().script; }
QString TSistema::Desenvolvedor() { return VersaoPrograma().desenvolvedor; }

QString TSistema::GetListFilesForDirectory(const QString& pDirectory) {
    QString texto;
    for (const auto& e : platform::current().listDirectory(pDirectory.toStdString()))
        texto += pDirectory + QString::fromStdString(e.name) + QStringLiteral("\r\n");
    return texto;
}

void TSistema::LimparPasta(const QString& pDestino) {
    auto& p = platform::current();
    for (const auto& e : p.listDirectory(pDestino.toStdString()))
        if (!e.isDirectory) p.deleteFile((pDestino + QString::fromStdString(e.name)).toStdString());
}

QString TSistema::DiretorioAnterior(const QString& pDiretorio) {
    // ExtractFileDir: up to the last "\" or ":", without that "\" unless it follows the drive.
    qsizetype fim = std::max(pDiretorio.lastIndexOf(u'\\'), pDiretorio.lastIndexOf(u':')) + 1;
    if (fim > 1 && pDiretorio[fim - 1] == u'\\' && pDiretorio[fim - 2] != u'\\' && pDiretorio[fim - 2] != u':') --fim;
    const QString pasta = pDiretorio.left(fim);
    return pasta.left(pasta.lastIndexOf(u'\\') + 1);
}

void TSistema::DescompactarArquivoZIP(const QString& ArquivoZip, const QString& DiretorioDestino) {
    QFile pacote(uTLog::CaminhoHost(ArquivoZip));
    if (!pacote.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(ArquivoZip, pacote.errorString()));
    TDestinoPasta destino(DiretorioDestino);
    LerPacote(pacote, ArquivoZip, destino);
}

QString TSistema::GerarZip(const QString& pTipo, const QString& pDiretorio, const QString& pNomeArquivo,
                           const QString& pNomeZip) {
    auto& p = platform::current();
    QString arquivo;
    if (pTipo == u"PASTA") {
        arquivo = pDiretorio + pNomeArquivo + QStringLiteral(".zip");
    } else if (pTipo == u"ARQUIVO") {
        arquivo = pDiretorio + QString(pNomeArquivo).remove(QStringLiteral(".FBK")) + QStringLiteral(".zip");
        if (p.fileExists(arquivo.toStdString())) p.deleteFile(arquivo.toStdString());
    } else if (pTipo == u"BACKUP") {
        arquivo = pDiretorio + pNomeZip;
    } else {
        return {};
    }
    const QString nomeArquivo = arquivo.mid(pDiretorio.size());
    QStringList nomes;
    for (const auto& e : p.listDirectory(pDiretorio.toStdString())) {
        const QString nome = QString::fromStdString(e.name);
        const bool escolhido = pTipo == u"PASTA" ? nome.compare(nomeArquivo, Qt::CaseInsensitive) != 0 : nome == pNomeArquivo;
        if (!escolhido) continue;
        if (e.isDirectory) ErroZip(arquivo, QStringLiteral("\"%1\" é uma pasta.").arg(pDiretorio + nome));
        nomes << nome;
    }
    EscreverZip(arquivo, pDiretorio, nomes);
    for (const QString& nome : nomes) p.deleteFile((pDiretorio + nome).toStdString());
    if (pTipo == u"BACKUP" && p.fileExists((pDiretorio + pNomeArquivo).toStdString()))
        p.deleteFile((pDiretorio + pNomeArquivo).toStdString());
    return arquivo;
}

QImage* TSistema::TratarImagem(QImage* pBMP, const QString& pFileName) {
    const qsizetype delimitador = std::max(pFileName.lastIndexOf(u'\\'), pFileName.lastIndexOf(u':'));
    const qsizetype ponto = pFileName.lastIndexOf(u'.');
    const QString extensao = ponto > delimitador ? pFileName.mid(ponto).toUpper() : QString();
    QByteArray formato;
    if (extensao == u".JPEG" || extensao == u".JPG") formato = "jpeg";
    else if (extensao == u".PNG") formato = "png";
    else return nullptr;
    QImageReader leitor(uTLog::CaminhoHost(pFileName), formato);
    leitor.setAutoDetectImageFormat(false);
    QImage imagem;
    if (!leitor.read(&imagem))
        throw Exception(QStringLiteral("Não é possível carregar a imagem \"%1\". %2").arg(pFileName, leitor.errorString()));
    *pBMP = imagem;
    return pBMP;
}

void TSistema::GravarLogPdv(int pUsuarioId, int pUsuarioEmpId, int pPdvFuncoesId, int pPdvId, int pPdvEmpId,
                            const QString& pObs, double pValor) {
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    const QDateTime agora = QDateTime::currentDateTime();
    QStringList campos{brasil.toString(agora.date(), QLocale::ShortFormat), agora.time().toString(QStringLiteral("HH:mm:ss"))};
    for (const int n : {pUsuarioId, pUsuarioEmpId, pPdvFuncoesId, pPdvId, pPdvEmpId}) campos << QString::number(n);
    campos << pObs << brasil.toString(pValor, 'f', 2);
    uTLog::AcrescentarAnsi(TrocarExtensao(uTLog::CaminhoExecutavel(), QStringLiteral("_PDV_log.txt")),
                           campos.join(u'|') + QStringLiteral("\r\n"));
}
