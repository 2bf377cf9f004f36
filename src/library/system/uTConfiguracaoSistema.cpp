#include "uTConfiguracaoSistema.h"

#include "ArquivoPerfil.h"
#include "Platform.h"
#include "SecureWipe.h"
#include "TextFiles.h"
#include "uTLog.h"

#include <QFile>
#include <QLockFile>
#include <QSet>

#include <variant>

namespace {

// ---------------------------------------------------------------- value conversions

// Whole numbers as the platform's string-to-integer conversion takes them: optional
// sign, decimal or hexadecimal ("$1F", "0x1F"), 32-bit range.
bool paraInteiro(const QString& texto, int& valor) {
    QString s = texto.trimmed();
    if (s.isEmpty()) return false;
    bool negativo = false;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negativo = s[0] == QLatin1Char('-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) { base = 16; s.remove(0, 1); }
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) { base = 16; s.remove(0, 2); }
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))) return false;
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok, base);
    if (!ok) return false;
    const qlonglong r = negativo ? -v : v;
    if (r < INT32_MIN || r > INT32_MAX) return false;
    valor = static_cast<int>(r);
    return true;
}

const QDate kDataBase(1899, 12, 30);   // the date type's zero

// Short date of the Brazilian locale (day/month/year); two-digit years within fifty
// years of today.
QDate paraData(const QString& texto) {
    const QStringList partes = texto.trimmed().split(QLatin1Char('/'));
    if (partes.size() < 2 || partes.size() > 3) return {};
    int d = 0, m = 0, a = QDate::currentDate().year();
    bool ok1 = false, ok2 = false, ok3 = true;
    d = partes[0].trimmed().toInt(&ok1);
    m = partes[1].trimmed().toInt(&ok2);
    if (partes.size() == 3) {
        const QString ano = partes[2].trimmed();
        a = ano.toInt(&ok3);
        if (ok3 && ano.size() <= 2) {
            const int atual = QDate::currentDate().year();
            a += (atual - 50) / 100 * 100;
            if (a < atual - 50) a += 100;
        }
    }
    if (!ok1 || !ok2 || !ok3) return {};
    return QDate(a, m, d);
}

// ---------------------------------------------------------------- protected values

QString Proteger(const QString& plain) {
    if (plain.isEmpty()) return plain;
    std::string bytes = plain.toStdString();
    const auto blob = platform::current().protectData(bytes);
    secureWipe(bytes);
    if (!blob) throw EOSError(QStringLiteral("Não foi possível proteger um valor do arquivo de configuração"));
    return QString::fromLatin1(QByteArray::fromStdString(*blob).toBase64());
}

// A stored secret: a value protected here, an older value written in the clear (taken
// as it stands), or a protected value this machine cannot open (copied from another
// machine, or damaged), which is not taken for the secret.
struct TSegredoLido {
    QString valor;
    bool ilegivel = false;
};

TSegredoLido Desproteger(const QString& stored) {
    if (stored.isEmpty()) return {stored};
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return {stored};
    const std::string blob = decoded.decoded.toStdString();
    if (!platform::current().isProtectedData(blob)) return {stored};
    auto plain = platform::current().unprotectData(blob);
    if (!plain) return {QString(), true};
    TSegredoLido r{QString::fromStdString(*plain)};
    secureWipe(*plain);
    return r;
}

// Serialises the read-modify-write of the file between the programs that share it.
class TTravaArquivo {
public:
    explicit TTravaArquivo(const QString& hostPath) : FTrava(hostPath + QStringLiteral(".lock")) {
        FTrava.setStaleLockTime(30000);
        if (FTrava.tryLock(10000)) return;
        const QString motivo = FTrava.error() == QLockFile::LockFailedError
                                   ? QStringLiteral("o arquivo está em uso por outro programa")
                                   : QStringLiteral("não foi possível criar \"%1\"").arg(FTrava.fileName());
        throw EFCreateError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(hostPath, motivo));
    }

private:
    QLockFile FTrava;
};

} // namespace

// ---------------------------------------------------------------- the table of settings

enum class TSecao { Usuario, Fixa };

struct TConfiguracaoTabela {
    using Campo = std::variant<QString TConfiguracaoSistema::*, int TConfiguracaoSistema::*,
                               bool TConfiguracaoSistema::*, QDate TConfiguracaoSistema::*>;
    struct Item {
        TSecao tipoSecao;
        const char* secao;
        const char* chave;
        Campo campo;
        QVariant padrao;
        bool segredo = false;
    };

    static const std::vector<Item>& Itens() {
        using C = TConfiguracaoSistema;
        static const std::vector<Item> itens = {
            {TSecao::Usuario, "", "bd_servidor", &C::F_sistema_bd_servidor, QString()},
            {TSecao::Fixa, "SISTEMA", "bd_endereco", &C::F_sistema_bd_endereco, QString()},
            {TSecao::Fixa, "SISTEMA", "bd_senha", &C::F_sistema_bd_senha, QString(), true},
            {TSecao::Fixa, "SISTEMA", "bd_usuario", &C::F_sistema_bd_usuario, QString()},
            {TSecao::Fixa, "SISTEMA", "pasta_Script", &C::F_sistema_pasta_Script, QString()},
            // the installation's secret key (uTChaveInstalacao), the same on every machine
            {TSecao::Fixa, "SISTEMA", "chave_instalacao", &C::F_sistema_chave_instalacao, QString(), true},
            {TSecao::Fixa, "PDV", "pdv_id", &C::F_pdv_id, 0},
            {TSecao::Fixa, "PDV", "pdv_emp_id", &C::F_pdv_emp_id, 0},
            {TSecao::Fixa, "PDV", "pdv_descricao", &C::F_pdv_descricao, QString()},
            {TSecao::Fixa, "PDV", "pdv_impressora_modelo", &C::F_pdv_impressora_modelo, QString()},
            {TSecao::Fixa, "PDV", "pdv_impressora_porta", &C::F_pdv_impressora_porta, QString()},
            {TSecao::Fixa, "PDV", "pdv_impressora_velocidade", &C::F_pdv_impressora_velocidade, 0},
            {TSecao::Fixa, "PDV", "pdv_impressora_pasta", &C::F_pdv_impressora_pasta, QString()},
            {TSecao::Fixa, "PDV", "pdv_impressora_imprime_logo", &C::F_pdv_impressora_imprime_logo, false},
            {TSecao::Fixa, "PDV", "pdv_nfc_token_id", &C::F_pdv_nfc_token_id, QString()},
            {TSecao::Fixa, "PDV", "pdv_nfc_token", &C::F_pdv_nfc_token, QString(), true},
            {TSecao::Fixa, "PDV", "pdv_principal", &C::F_pdv_principal, false},
            {TSecao::Fixa, "PDV", "pdv_comanda_gerencial", &C::F_pdv_comanda_gerencial, false},
            {TSecao::Fixa, "PDV", "pdv_utiliza_painel_senha", &C::F_pdv_utiliza_painel_senha, false},
            {TSecao::Fixa, "PDV", "pdv_usa_sem_impressora", &C::F_pdv_usa_sem_impressora, true},
            {TSecao::Fixa, "PDV", "pdv_utiliza_tabela_preco_produto_pai", &C::F_pdv_utiliza_tabela_preco_produto_pai, false},
            {TSecao::Fixa, "PDV", "pdv_exibe_confirmacao_5s", &C::F_pdv_exibe_confirmacao_5s, true},
            // default: the value just read for pdv_id / pdv_emp_id
            {TSecao::Fixa, "PDV", "pdv_id_fila_impressao", &C::F_pdv_id_fila_impressao, QVariant()},
            {TSecao::Fixa, "PDV", "pdv_emp_id_fila_impressao", &C::F_pdv_emp_id_fila_impressao, QVariant()},
            {TSecao::Fixa, "PDV", "pdv_tef_cnpj_software_house", &C::F_pdv_tef_cnpj_software_house, QString()},
            {TSecao::Fixa, "PDV", "pdv_tef_cnpj_sistema", &C::F_pdv_tef_cnpj_sistema, QString()},
            {TSecao::Fixa, "PEDIDO", "pedido_resumido_principal", &C::F_pedido_resumido_principal, false},
            {TSecao::Fixa, "PEDIDO", "permite_encerrar_pedido_aberto", &C::F_permite_encerrar_pedido_aberto, false},
            {TSecao::Usuario, "", "ultimo_login", &C::F_ultimo_login, QString()},
            {TSecao::Usuario, "", "ultimo_login_senha", &C::F_ultimo_login_senha, QString(), true},
            {TSecao::Usuario, "", "ultimo_sistema", &C::F_ultimo_sistema, QString()},
            {TSecao::Usuario, "", "usa_certificado", &C::F_usa_certificado, false},
            {TSecao::Usuario, "", "usa_produto_fornecedor", &C::F_usa_produto_fornecedor, false},
            {TSecao::Fixa, "UMOVME", "tempo_envio", &C::F_umovme_tempo_envio, 60000},
            {TSecao::Fixa, "UMOVME", "cfop_produto", &C::F_umovme_cfop_produto, false},
            {TSecao::Fixa, "UMOVME", "envia_documento", &C::F_umovme_envia_documento, false},
            {TSecao::Fixa, "UMOVME", "exportar_dados", &C::F_exportar_dados, false},
            {TSecao::Fixa, "UMOVME", "cfop_aprazo", &C::F_cfop_aprazo, 0},
            {TSecao::Fixa, "UMOVME", "cfop_avista", &C::F_cfop_avista, 0},
            {TSecao::Fixa, "UMOVME", "serie_id", &C::F_serie_id, 0},
            {TSecao::Usuario, "", "terminal_id", &C::F_terminal_id, 0},
            {TSecao::Usuario, "", "terminal_emp_id", &C::F_terminal_emp_id, 0},
            {TSecao::Fixa, "Log de Erros", "gravar_log", &C::F_gravar_log, true},
            {TSecao::Fixa, "Log de Erros", "enviar_email", &C::F_enviar_email, true},
            {TSecao::Fixa, "Log de Erros", "email_destinatarios", &C::F_email_destinatario, QString()},
            {TSecao::Fixa, "PAINEL SENHA", "direcao", &C::F_painel_senha_direcao, QString()},
            {TSecao::Fixa, "PAINEL SENHA", "caminho_video", &C::F_painel_senha_video, QString()},
            {TSecao::Fixa, "BACKUP", "intervalo_timer", &C::F_intervalo_timer, 900000},
            {TSecao::Fixa, "BACKUP", "s3", &C::F_s3, false},
            {TSecao::Fixa, "BACKUP", "banco_dados", &C::F_banco_dados, false},
            {TSecao::Fixa, "BACKUP", "backup_automatico", &C::F_backup_automatico, false},
            {TSecao::Fixa, "BACKUP", "qtd_backups", &C::F_qtd_backups, 0},
            {TSecao::Fixa, "BACKUP", "diario", &C::F_diario, false},
            {TSecao::Fixa, "QEL FOOD", "qel_food_quantidade_vias", &C::F_qel_food_quantidade_vias, 1},
            {TSecao::Fixa, "QEL FOOD", "qel_food_menus", &C::F_qel_food_menus, QString()},
            {TSecao::Fixa, "QEL FOOD", "qel_food_enviar_composicao", &C::F_qel_food_enviar_composicao, true},
            {TSecao::Fixa, "QEL MOBILE", "qel_mobile_deposito_id", &C::F_qel_mobile_deposito_id, 0},
            {TSecao::Fixa, "QEL MOBILE", "qel_mobile_porta", &C::F_qel_mobile_porta, QStringLiteral("8080")},
            {TSecao::Fixa, "PRODUTO", "data_export_qel_api", &C::F_data_export_qel_api, QDate()},
            {TSecao::Fixa, "PRODUTO", "qel_api_validar_ean", &C::F_qel_api_validar_ean, true},
            {TSecao::Fixa, "PRODUTO", "qel_api_exportar", &C::F_qel_api_exportar, false},
            {TSecao::Fixa, "PRODUTO", "qel_api_substituir_item", &C::F_qel_api_substituir_item, true},
            {TSecao::Fixa, "PRODUTO", "qel_api_alterar_info", &C::F_qel_api_alterar_info, false},
            {TSecao::Fixa, "PRODUTO", "caminho_busca_preco", &C::F_caminho_busca_preco, QString()},
            {TSecao::Fixa, "RANKING", "agrupar_empresas", &C::F_agrupar_empresas, false},
            // the payment gateway whose addresses the busy notice downloads as QR images
            {TSecao::Fixa, "PIX", "host_gateway", &C::F_pix_host_gateway, QString()},
            // the maker's FTP server (TSistema::BaixarArquivo)
            {TSecao::Fixa, "FTP", "ftp_servidor", &C::F_ftp_servidor, QString()},
            {TSecao::Fixa, "FTP", "ftp_porta", &C::F_ftp_porta, 21},
            {TSecao::Fixa, "FTP", "ftp_usuario", &C::F_ftp_usuario, QString()},
            {TSecao::Fixa, "FTP", "ftp_senha", &C::F_ftp_senha, QString(), true},
        };
        return itens;
    }

    static QString Secao(const Item& item) {
        return item.tipoSecao == TSecao::Usuario ? TConfiguracaoSistema::UsuarioWindows()
                                                 : QString::fromUtf8(item.secao);
    }

    static const Item* Segredo(const QString& chave) {
        for (const Item& item : Itens())
            if (item.segredo && chave.compare(QString::fromUtf8(item.chave), Qt::CaseInsensitive) == 0) return &item;
        return nullptr;
    }

    static QVariant Valor(const TConfiguracaoSistema& c, const Item& item) {
        return std::visit([&](auto campo) { return QVariant::fromValue(c.*campo); }, item.campo);
    }

    static void Carregar(TConfiguracaoSistema& c, const TArquivoPerfil& arq) {
        c.FSegredosIlegiveis.clear();
        c.FGravados.clear();
        for (const Item& item : Itens()) {
            QString texto;
            const bool existe = arq.Ler(Secao(item), QString::fromUtf8(item.chave), texto);
            if (auto p = std::get_if<QString TConfiguracaoSistema::*>(&item.campo)) {
                QString v = existe ? texto : item.padrao.toString();
                if (item.segredo) {
                    TSegredoLido lido = Desproteger(v);
                    if (lido.ilegivel) c.FSegredosIlegiveis << QString::fromUtf8(item.chave);
                    v = lido.valor;
                }
                c.*(*p) = v;
            } else if (auto p = std::get_if<int TConfiguracaoSistema::*>(&item.campo)) {
                int padrao = item.padrao.toInt();
                if (*p == &TConfiguracaoSistema::F_pdv_id_fila_impressao) padrao = c.F_pdv_id;
                if (*p == &TConfiguracaoSistema::F_pdv_emp_id_fila_impressao) padrao = c.F_pdv_emp_id;
                int v = padrao;
                c.*(*p) = existe && paraInteiro(texto, v) ? v : padrao;
            } else if (auto p = std::get_if<bool TConfiguracaoSistema::*>(&item.campo)) {
                int v = 0;
                c.*(*p) = existe && paraInteiro(texto, v) ? v != 0 : item.padrao.toBool();
            } else if (auto p = std::get_if<QDate TConfiguracaoSistema::*>(&item.campo)) {
                QDate d = existe && !texto.isEmpty() ? paraData(texto) : QDate();
                if (d == kDataBase) d = QDate();
                c.*(*p) = d.isValid() ? d : item.padrao.toDate();
            }
            c.FGravados.push_back(Valor(c, item));
        }
    }

    static QString Texto(const TConfiguracaoSistema& c, const Item& item) {
        if (auto p = std::get_if<QString TConfiguracaoSistema::*>(&item.campo))
            return item.segredo ? Proteger(c.*(*p)) : c.*(*p);
        if (auto p = std::get_if<int TConfiguracaoSistema::*>(&item.campo)) return QString::number(c.*(*p));
        if (auto p = std::get_if<bool TConfiguracaoSistema::*>(&item.campo))
            return c.*(*p) ? QStringLiteral("1") : QStringLiteral("0");
        const QDate d = c.*std::get<QDate TConfiguracaoSistema::*>(item.campo);
        return (d.isValid() ? d : kDataBase).toString(QStringLiteral("dd/MM/yyyy"));
    }

    // Re-reads the file under the lock and writes it once: every setting changed here
    // since the last load or save, every setting the file lacks; the rest of the file
    // (other programs' writes, keys of no setting) stays as it is.
    static void Salvar(TConfiguracaoSistema& c, const QString& hostPath) {
        TTravaArquivo trava(hostPath);
        TArquivoPerfil arq(hostPath);
        const auto& itens = Itens();
        std::vector<QVariant> gravados;
        for (std::size_t i = 0; i < itens.size(); ++i) {
            const Item& item = itens[i];
            const QVariant atual = Valor(c, item);
            gravados.push_back(atual);
            QString lido;
            const bool existe = arq.Ler(Secao(item), QString::fromUtf8(item.chave), lido);
            if (existe && i < c.FGravados.size() && c.FGravados[i] == atual) continue;
            arq.Escrever(Secao(item), QString::fromUtf8(item.chave), Texto(c, item));
        }
        arq.Salvar(hostPath);
        c.FGravados = std::move(gravados);
    }
};

ESegredoIlegivel::ESegredoIlegivel(const QStringList& pChaves)
    : Exception([&] {
          QString m;
          for (const QString& chave : pChaves) {
              const TConfiguracaoTabela::Item* item = TConfiguracaoTabela::Segredo(chave);
              const QString secao = item ? TConfiguracaoTabela::Secao(*item) : QString();
              m += QStringLiteral("O valor protegido da chave \"%1\" (seção [%2]) de QEL.ini não pode ser lido neste "
                                  "computador: o arquivo veio de outra máquina ou a identidade da máquina mudou.\r\n")
                       .arg(chave, secao);
          }
          return m + QStringLiteral("Informe esse valor novamente nas configurações do sistema.");
      }()) {}

// ---------------------------------------------------------------- operations

TConfiguracaoSistema::TConfiguracaoSistema() = default;

TConfiguracaoSistema& ConfiguracaoSistema() {
    static TConfiguracaoSistema instancia;
    return instancia;
}

QString TConfiguracaoSistema::ArquivoIni() { return uTLog::PastaExecutavel() + QStringLiteral("QEL.ini"); }

QString TConfiguracaoSistema::UsuarioWindows() {
    // the name as the system returns it into a buffer of 100 characters
    return QString::fromStdString(platform::current().userName()).left(99);
}

bool TConfiguracaoSistema::SegredoIlegivel(const QString& pChave) const {
    const TConfiguracaoTabela::Item* item = TConfiguracaoTabela::Segredo(pChave);
    if (!item || !FSegredosIlegiveis.contains(QString::fromUtf8(item->chave))) return false;
    return (this->*std::get<QString TConfiguracaoSistema::*>(item->campo)).isEmpty();
}

void TConfiguracaoSistema::CriarArquivoIni() {
    const QString host = uTLog::CaminhoHost(ArquivoIni());
    if (QFile::exists(host)) return;
    QFile f(host);
    // NewOnly: a file another program has just written is never truncated
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFile::exists(host))
        throw EFCreateError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(host, f.errorString()));
}

void TConfiguracaoSistema::CarregarArquivoIni() {
    platform::protectProcessMemory();   // the settings hold secrets from here on
    CriarArquivoIni();
    TArquivoPerfil arq(uTLog::CaminhoHost(ArquivoIni()));
    TConfiguracaoSistema& c = ConfiguracaoSistema();
    TConfiguracaoTabela::Carregar(c, arq);
    // every other setting is loaded by now
    if (!c.FSegredosIlegiveis.isEmpty()) throw ESegredoIlegivel(c.FSegredosIlegiveis);
}

void TConfiguracaoSistema::SalvarArquivoIni() {
    TConfiguracaoTabela::Salvar(ConfiguracaoSistema(), uTLog::CaminhoHost(ArquivoIni()));
}

void TConfiguracaoSistema::AlterarRegistro(const QString& pSecao, const QString& pIdentificador, const QString& pValor) {
    try {
        const QString host = uTLog::CaminhoHost(ArquivoIni());
        TTravaArquivo trava(host);
        TArquivoPerfil arq(host);
        arq.Escrever(pSecao, pIdentificador, TConfiguracaoTabela::Segredo(pIdentificador) ? Proteger(pValor) : pValor);
        arq.Salvar(host);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Erro ao gravar QEL.ini\r\n") + e.Message());
    }
}
