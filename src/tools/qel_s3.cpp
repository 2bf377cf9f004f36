// qel-s3: the release bucket from the command line, for technicians and scripts.
// Settings come from the same environment variables as the installer's storage
// module (DORVENTA_S3_*). Exit codes: 0 done, 1 the operation failed, 2 usage
// error, 3 missing or invalid settings.
#include "Platform.h"
#include "WriteAll.h"
#include "uDmAmazon.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

enum Saida { Ok = 0, Falhou = 1, Uso = 2, Configuracao = 3 };

const char* const kUso =
    "usage: qel-s3 [--bucket NAME] COMMAND [ARGS]\n"
    "  folders                          top-level folders of the bucket\n"
    "  files [--no-folder] [FOLDER]     keys of the bucket, or those under FOLDER\n"
    "                                   (--no-folder: with the folder part removed)\n"
    "  get KEY FILE                     downloads KEY into FILE\n"
    "  put FILE KEY [--acl ACL] [--content-type TYPE]\n"
    "                                   uploads FILE as KEY (ACL: private, public-read, ...)\n"
    "  delete KEY                       deletes KEY\n"
    "  explain METHOD URL --date YYYYMMDDTHHMMSSZ [--header 'Name: value']...\n"
    "          [--sign NAME]... [--payload-file FILE | --payload-hash HASH]\n"
    "                                   prints the canonical request, the string to sign and\n"
    "                                   the Authorization header, without sending anything\n"
    "                                   (HASH: hex SHA-256, or a literal such as UNSIGNED-PAYLOAD)\n"
    "Settings: DORVENTA_S3_ACCESS_KEY_ID, DORVENTA_S3_SECRET_ACCESS_KEY (required),\n"
    "DORVENTA_S3_PROTOCOL, DORVENTA_S3_ENDPOINT, DORVENTA_S3_CONNECT_TO, DORVENTA_S3_CA_FILE,\n"
    "DORVENTA_S3_TIMEOUT.\n"
    "Exit codes: 0 done, 1 the operation failed, 2 usage error, 3 missing or invalid settings.\n";

// The results for stdout, written by Despejar: a failed write is then reported
// with the system's reason instead of being lost.
QString& Out() {
    static QString s;
    return s;
}

// Writes the pending results; false with the reason in pErro.
bool Despejar(QString& pErro) {
    const QByteArray bytes = Out().toUtf8();
    Out().clear();
    QFile saida;
    if (!saida.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle) ||
        !Files::writeAll(saida, bytes)) {
        pErro = saida.errorString();
        return false;
    }
    return true;
}

int Erro(int codigo, const QString& mensagem) {
    QString ignorado;
    Despejar(ignorado);
    // One line per message: scripts read the first line.
    std::fprintf(stderr, "qel-s3: %s\n", mensagem.toUtf8().constData());
    return codigo;
}

class ErroUso : public Exception {
    using Exception::Exception;
};
class ErroConfiguracao : public Exception {
    using Exception::Exception;
};

// Arguments with options taken out as they are found.
class Argumentos {
public:
    explicit Argumentos(QStringList a) : FLista(std::move(a)) {}
    std::optional<QString> Opcao(const QString& nome) {
        const qsizetype i = FLista.indexOf(nome);
        if (i < 0) return std::nullopt;
        if (i + 1 >= FLista.size()) throw ErroUso(nome + QStringLiteral(" needs a value"));
        const QString v = FLista[i + 1];
        FLista.remove(i, 2);
        return v;
    }
    QStringList Opcoes(const QString& nome) {
        QStringList out;
        while (auto v = Opcao(nome)) out << *v;
        return out;
    }
    bool Chave(const QString& nome) { return FLista.removeOne(nome); }
    const QStringList& Resto() const { return FLista; }
    QStringList Posicionais(qsizetype minimo, qsizetype maximo) {
        for (const QString& a : FLista)
            if (a.startsWith(QStringLiteral("--"))) throw ErroUso(QStringLiteral("unknown option ") + a);
        if (FLista.size() < minimo || FLista.size() > maximo) throw ErroUso(QStringLiteral("wrong number of arguments"));
        return FLista;
    }

private:
    QStringList FLista;
};

std::unique_ptr<TdmAmazon> Modulo(const std::optional<QString>& balde) {
    std::unique_ptr<TdmAmazon> dm;
    try {
        dm = std::make_unique<TdmAmazon>(nullptr);
    } catch (const Exception& e) {
        throw ErroConfiguracao(e.Message());
    }
    if (balde) dm->FBucketName = *balde;
    return dm;
}

QString Causa(const TCloudResponseInfo& info) {
    return QStringLiteral("HTTP %1 %2").arg(info.StatusCode()).arg(info.StatusMessage());
}

// The root element of a document, for a message.
QString Raiz(const QString& xml) {
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement) return QStringLiteral("<%1>").arg(r.name());
    return QStringLiteral("no XML document");
}

// An empty list may be a refusal, or an answer that is not a listing, that the module
// does not report: ask once more, with a record.
int ListaOuRecusa(TdmAmazon& dm, const QStringList& lista) {
    if (lista.isEmpty()) {
        TCloudResponseInfo info;
        const QString xml = dm.S3->GetBucketObjectVersionsXML(dm.FBucketName, nullptr, &info);
        if (info.StatusCode() != 200) {
            QString codigo;
            if (const qsizetype i = xml.indexOf(QStringLiteral("<Code>")); i >= 0)
                codigo = xml.mid(i + 6, xml.indexOf(QStringLiteral("</Code>"), i) - i - 6);
            return Erro(Falhou, QStringLiteral("listing refused: %1%2")
                                    .arg(Causa(info), codigo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(codigo)));
        }
        const auto listagem = dm.S3->GetBucketInternal(xml, nullptr);
        if (!listagem || listagem->Name() != dm.FBucketName)
            return Erro(Falhou, QStringLiteral("the answer is not a listing of bucket %1: %2, %3")
                                    .arg(dm.FBucketName, Causa(info),
                                         listagem ? QStringLiteral("a listing of bucket ") + listagem->Name() : Raiz(xml)));
    }
    for (const QString& l : lista) Out() += l + u'\n';
    return Ok;
}

TAmazonACLType Acl(const QString& texto) {
    for (int a = amzbaPrivate; a <= amzbaLogDeliveryWrite; ++a)
        if (TAmazonStorageService::GetACLTypeString(static_cast<TAmazonACLType>(a)) == texto) return static_cast<TAmazonACLType>(a);
    throw ErroUso(QStringLiteral("unknown ACL ") + texto);
}

int Explicar(Argumentos& args) {
    const auto data = args.Opcao(QStringLiteral("--date"));
    const QStringList cabecalhos = args.Opcoes(QStringLiteral("--header"));
    const QStringList assinar = args.Opcoes(QStringLiteral("--sign"));
    const auto arquivo = args.Opcao(QStringLiteral("--payload-file"));
    auto hash = args.Opcao(QStringLiteral("--payload-hash"));
    // A hex digest is signed in lower case; a literal (UNSIGNED-PAYLOAD, ...) exactly as given.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (hash && hex.match(*hash).hasMatch()) hash = hash->toLower();
    const QStringList p = args.Posicionais(2, 2);
    if (!data || data->size() != 16 || !data->endsWith(u'Z') || data->at(8) != u'T')
        throw ErroUso(QStringLiteral("--date YYYYMMDDTHHMMSSZ is required"));
    if (arquivo && hash) throw ErroUso(QStringLiteral("--payload-file and --payload-hash exclude each other"));

    const QString chave = qEnvironmentVariable(TdmAmazon::kVarAccessKeyId).trimmed();
    const QString segredo = qEnvironmentVariable(TdmAmazon::kVarSecretAccessKey);
    if (chave.isEmpty() || segredo.trimmed().isEmpty())
        throw ErroConfiguracao(QStringLiteral("set %1 and %2 to sign")
                                   .arg(QLatin1String(TdmAmazon::kVarAccessKeyId), QLatin1String(TdmAmazon::kVarSecretAccessKey)));

    if (arquivo) {
        QFile f(*arquivo);
        if (!f.open(QIODevice::ReadOnly)) return Erro(Falhou, QStringLiteral("cannot read %1: %2").arg(*arquivo, f.errorString()));
        hash = TCloudSHA256Authentication::GetStreamToHashSHA256Hex(&f);
    }
    const QString url = TAmazonStorageService::CanonicalURL(p[1]);
    QStringList headers;
    bool temHost = false;
    for (const QString& h : cabecalhos) {
        const qsizetype c = h.indexOf(u':');
        if (c <= 0) throw ErroUso(QStringLiteral("--header needs 'Name: value': ") + h);
        const QString nome = h.left(c).trimmed();
        temHost = temHost || nome.compare(QLatin1String("host"), Qt::CaseInsensitive) == 0;
        headers << nome + u'=' + h.mid(c + 1).trimmed();
    }
    if (!temHost) headers.prepend(QStringLiteral("host=") + TCloudURL::Parse(url).Host);
    NameValue::SetValue(headers, QStringLiteral("x-amz-date"), *data);
    if (hash || NameValue::IndexOfName(headers, QStringLiteral("x-amz-content-sha256")) < 0)
        NameValue::SetValue(headers, QStringLiteral("x-amz-content-sha256"),
                            hash ? *hash : CloudHash::Sha256Hex(QByteArrayView()));

    TAmazonConnectionInfo info;
    info.setAccountName(chave);
    info.setAccountKey(segredo);
    TAmazonStorageService s3(&info);
    for (const QString& n : assinar) s3.SignHeader(n);
    const QString stringToSign = s3.MakeStringToSign(p[0].toUpper(), &headers, url);
    TCloudHTTP naoEnviado;
    s3.SignRequest(naoEnviado, &headers, stringToSign);
    Out() += QStringLiteral("--- canonical request\n") + s3.LastCanonicalRequest() + QStringLiteral("\n--- string to sign\n") +
             stringToSign + QStringLiteral("\n--- authorization\n") + s3.LastAuthorization() +
             QStringLiteral("\n--- url\n") + url + u'\n';
    return Ok;
}

int Executar(QStringList argumentos) {
    if (argumentos.isEmpty()) {
        std::fputs(kUso, stderr);
        return Uso;
    }
    if (argumentos.contains(QStringLiteral("--help")) || argumentos.contains(QStringLiteral("-h"))) {
        Out() += QString::fromLatin1(kUso);
        return Ok;
    }
    Argumentos args(argumentos);
    const auto balde = args.Opcao(QStringLiteral("--bucket"));
    // The bucket becomes the first label of the request's host name.
    if (balde && !TdmAmazon::NomeDeHostValido(*balde, false)) throw ErroUso(QStringLiteral("invalid bucket name ") + *balde);
    const QStringList resto = args.Resto();
    if (resto.isEmpty()) throw ErroUso(QStringLiteral("no command"));
    const QString comando = resto.first();
    Argumentos sub(resto.mid(1));

    if (comando == QLatin1String("explain")) return Explicar(sub);
    if (comando == QLatin1String("folders")) {
        sub.Posicionais(0, 0);
        auto dm = Modulo(balde);
        return ListaOuRecusa(*dm, dm->FolderList());
    }
    if (comando == QLatin1String("files")) {
        const bool semPasta = sub.Chave(QStringLiteral("--no-folder"));
        const QStringList p = sub.Posicionais(0, 1);
        const QString pasta = p.value(0);
        auto dm = Modulo(balde);
        return ListaOuRecusa(*dm, semPasta ? dm->FileListSemPath(pasta) : dm->FileList(pasta));
    }
    if (comando == QLatin1String("get")) {
        const QStringList p = sub.Posicionais(2, 2);
        auto dm = Modulo(balde);
        dm->BaixarObjeto(p[0], p[1]);
        return Ok;
    }
    if (comando == QLatin1String("put")) {
        const auto acl = sub.Opcao(QStringLiteral("--acl"));
        const auto tipo = sub.Opcao(QStringLiteral("--content-type"));
        const QStringList p = sub.Posicionais(2, 2);
        const TAmazonACLType a = acl ? Acl(*acl) : amzbaPrivate;
        auto dm = Modulo(balde);
        QFile f(p[0]);
        if (!f.open(QIODevice::ReadOnly)) return Erro(Falhou, QStringLiteral("cannot read %1: %2").arg(p[0], f.errorString()));
        const QByteArray conteudo = f.readAll();
        const QStringList cabecalhos = tipo ? QStringList{QStringLiteral("Content-Type=") + *tipo} : QStringList();
        TCloudResponseInfo info;
        if (!dm->S3->UploadObject(dm->FBucketName, p[1], conteudo, false, nullptr, &cabecalhos, a, &info))
            return Erro(Falhou, QStringLiteral("upload refused: ") + Causa(info));
        return Ok;
    }
    if (comando == QLatin1String("delete")) {
        const QStringList p = sub.Posicionais(1, 1);
        auto dm = Modulo(balde);
        TCloudResponseInfo info;
        if (!dm->S3->DeleteObject(dm->FBucketName, p[0], &info))
            return Erro(Falhou, QStringLiteral("delete refused: ") + Causa(info));
        return Ok;
    }
    throw ErroUso(QStringLiteral("unknown command ") + comando);
}

} // namespace

int main(int argc, char** argv) {
    platform::protectProcessMemory();   // the storage secret lives in this process
    QCoreApplication app(argc, argv);
    // Keys are bytes: arguments are decoded without dropping a leading U+FEFF.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) argumentos << CloudUtf8(argv[i]);
    try {
        const int codigo = Executar(argumentos);
        if (QString erro; !Despejar(erro)) return Erro(Falhou, QStringLiteral("cannot write the output: ") + erro);
        return codigo;
    } catch (const ErroUso& e) {
        Erro(Uso, e.Message());
        std::fputs(kUso, stderr);
        return Uso;
    } catch (const ErroConfiguracao& e) {
        return Erro(Configuracao, e.Message());
    } catch (const Exception& e) {
        return Erro(Falhou, QString(e.Message()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
}
