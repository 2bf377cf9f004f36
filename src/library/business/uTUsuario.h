#pragma once
// Users (table USUARIO): one row per user and company, with a badge barcode and the
// login checks. Passwords are stored in the safe form of uTSenhaUsuario.
#include <QString>

class TComandoSQL;
class TFDQuery;
enum class TAcao;

class TUsuario {
public:
    int usuarioId() const { return FUsuarioId; }
    void set_usuarioId(int v) { FUsuarioId = v; }
    QString nome() const { return FNome; }
    void set_nome(const QString& v) { FNome = v; }
    QString login() const { return FLogin; }
    void set_login(const QString& v) { FLogin = v; }
    // As typed, or the stored form after a load.
    QString senha() const { return FSenha; }
    void set_senha(const QString& v) { FSenha = v; }
    QString email() const { return FEmail; }
    void set_email(const QString& v) { FEmail = v; }
    QString status() const { return FStatus; }
    void set_status(const QString& v) { FStatus = v; }
    int empresa_id() const { return FEmpresaId; }
    void set_empresa_id(int v) { FEmpresaId = v; }
    QString codigo_barras() const { return FCodigoBarras; }
    void set_codigo_barras(const QString& v) { FCodigoBarras = v; }

    // Insert; a blank barcode is made from the new key and written by AlterarCodigoBarras.
    void Gravar();
    // Update of the user within its company; confirmed in an information box.
    void Alterar();
    void AlterarCodigoBarras();
    void Excluir(int PUsuarioId, int pUsuarioEmpId);
    // A missing row leaves the object as it was.
    void CarregarUsuario(int PUsuarioId, int pUsuarioEmpId);
    // By badge, in any company (the first row).
    void CarregarUsuario(const QString& pCodBarras);

    // usuarioId := the active user with this object's login and password, or 0.
    void ValidarAcesso();
    // Loads the active user with this login and password; false (object unchanged)
    // when there is none or either text is blank.
    bool BuscarUsuario(const QString& pLogin, const QString& pSenha);
    static bool ValidarSenha(const QString& pLogin, const QString& pSenha);
    // The highest USUARIO_ID of every company, 0 when there is none.
    static int RetornaIdUltimoUsuario();

private:
    void Validar() const;
    void GerarCodigoBarras(int pId);
    void Vincular(TComandoSQL& c, TAcao pAcao) const;
    void Ler(TFDQuery& q);

    int FUsuarioId = 0;
    QString FNome;
    QString FLogin;
    QString FSenha;
    QString FEmail;
    QString FStatus;
    int FEmpresaId = 0;
    QString FCodigoBarras;
    QString FSenhaLida;   // SENHA as last read from the database
};
