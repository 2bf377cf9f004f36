#pragma once
// The installation's settings file "QEL.ini" beside the executable, one typed
// property per setting. One shared instance serves the process.
#include "Exceptions.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// type, property
#define QEL_CONFIGURACAO_PROPRIEDADES(X)                                                                   \
    X(QString, sistema_bd_servidor) X(QString, sistema_bd_endereco) X(QString, sistema_bd_senha)         \
    X(QString, sistema_bd_usuario) X(QString, sistema_pasta_Script) X(int, pdv_id) X(int, pdv_emp_id)     \
    X(QString, pdv_descricao) X(QString, pdv_impressora_modelo) X(QString, pdv_impressora_porta)          \
    X(int, pdv_impressora_velocidade) X(QString, pdv_impressora_pasta) X(bool, pdv_impressora_imprime_logo) \
    X(QString, pdv_nfc_token_id) X(QString, pdv_nfc_token) X(bool, pdv_principal)                         \
    X(bool, pdv_comanda_gerencial) X(bool, pdv_utiliza_painel_senha) X(bool, pdv_usa_sem_impressora)       \
    X(bool, pdv_utiliza_tabela_preco_produto_pai) X(bool, pdv_exibe_confirmacao_5s)                        \
    X(int, pdv_id_fila_impressao) X(int, pdv_emp_id_fila_impressao) X(QString, pdv_tef_cnpj_software_house) \
    X(QString, pdv_tef_cnpj_sistema) X(bool, pedido_resumido_principal)                                    \
    X(bool, permite_encerrar_pedido_aberto) X(QString, ultimo_login) X(QString, ultimo_login_senha)        \
    X(QString, ultimo_sistema) X(bool, usa_certificado) X(bool, usa_produto_fornecedor)                    \
    X(int, umovme_tempo_envio) X(bool, umovme_cfop_produto) X(bool, umovme_envia_documento)                \
    X(bool, exportar_dados) X(int, cfop_aprazo) X(int, cfop_avista) X(int, serie_id) X(int, terminal_id)   \
    X(int, terminal_emp_id) X(bool, gravar_log) X(bool, enviar_email) X(QString, email_destinatario)       \
    X(QString, painel_senha_direcao) X(QString, painel_senha_video) X(int, intervalo_timer) X(bool, s3)   \
    X(bool, banco_dados) X(bool, backup_automatico) X(int, qtd_backups) X(bool, diario)                    \
    X(int, qel_food_quantidade_vias) X(QString, qel_food_menus) X(bool, qel_food_enviar_composicao)        \
    X(int, qel_mobile_deposito_id) X(QString, qel_mobile_porta) X(QDate, data_export_qel_api)              \
    X(bool, qel_api_validar_ean) X(bool, qel_api_exportar) X(bool, qel_api_substituir_item)                \
    X(bool, qel_api_alterar_info) X(QString, caminho_busca_preco) X(bool, agrupar_empresas)               \
    X(QString, pix_host_gateway) X(QString, sistema_chave_instalacao) X(QString, ftp_servidor) X(int, ftp_porta) \
    X(QString, ftp_usuario) X(QString, ftp_senha)

// A secret of the file that carries the protection's header but cannot be opened on
// this machine (a file copied from another one, or a changed machine identity). The
// message names the keys and asks for the values again.
class ESegredoIlegivel : public Exception {
public:
    explicit ESegredoIlegivel(const QStringList& pChaves);
};

class TConfiguracaoSistema {
public:
    TConfiguracaoSistema();

    // Loads every setting into the shared instance; creates an empty file first when
    // there is none.
    void CarregarArquivoIni();
    // Writes every setting of the shared instance; other keys of the file stay.
    void SalvarArquivoIni();
    // Writes one value as text, creating section, key or file as needed.
    void AlterarRegistro(const QString& pSecao, const QString& pIdentificador, const QString& pValor);
    // Creates an empty "QEL.ini" beside the executable when it does not exist.
    void CriarArquivoIni();

    // Windows-form path of the settings file, and the name of the user section.
    static QString ArquivoIni();
    static QString UsuarioWindows();

    // True while the secret of that key ("bd_senha", "ultimo_login_senha",
    // "pdv_nfc_token", "ftp_senha") could not be opened when loaded and has not been given again.
    bool SegredoIlegivel(const QString& pChave) const;

#define QEL_CONFIG_ACESSOR(T, nome)                     \
    T nome() const { return F_##nome; }                 \
    void set_##nome(const T& v) { F_##nome = v; }
    QEL_CONFIGURACAO_PROPRIEDADES(QEL_CONFIG_ACESSOR)
#undef QEL_CONFIG_ACESSOR

private:
    friend struct TConfiguracaoTabela;
    // The values as last loaded or saved, one per setting (empty before that): a save
    // writes only what changed since, so another program's writes to the file stay.
    std::vector<QVariant> FGravados;
    QStringList FSegredosIlegiveis;
#define QEL_CONFIG_CAMPO(T, nome) T F_##nome{};
    QEL_CONFIGURACAO_PROPRIEDADES(QEL_CONFIG_CAMPO)
#undef QEL_CONFIG_CAMPO
};

// The shared instance, created on first use.
TConfiguracaoSistema& ConfiguracaoSistema();
