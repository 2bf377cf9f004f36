#pragma once
// The current company and the current user profile of the process. The company and
// profile classes derive from the interfaces below and supply how their objects are
// made; until they do, there is no current company and no current profile.
#include <QString>

#include <functional>
#include <memory>

// What the library reads of the current company.
class IEmpresaAtual {
public:
    virtual ~IEmpresaAtual() = default;
    virtual int empresa_id() const = 0;
    virtual QString cnpj() const = 0;
    virtual bool utilizaIntegrador() const = 0;
    // Loads the company marked as selected in the database.
    virtual void CarregarEmpresaSelecionada() = 0;
};

// What the library reads of the current user profile.
class IPerfilUsuarioAtual {
public:
    virtual ~IPerfilUsuarioAtual() = default;
    virtual int usuario_id() const = 0;
    virtual int usuario_emp_id() const = 0;
    virtual QString perfil_tipo() const = 0;
    virtual bool acesso_multi_empresa() const = 0;
};

using TCriarEmpresa = std::function<std::unique_ptr<IEmpresaAtual>()>;
using TCriarPerfilUsuario = std::function<std::unique_ptr<IPerfilUsuarioAtual>()>;

// Supplied by the company and profile classes: a new, empty object.
void RegistrarCriacaoEmpresa(TCriarEmpresa pCriar);
void RegistrarCriacaoPerfilUsuario(TCriarPerfilUsuario pCriar);

// The current profile, created empty on first call (nullptr while no creation is supplied).
IPerfilUsuarioAtual* PerfilUsuarioAtual();
// The current company: created and loaded on demand once a user is logged in (or
// while PermitirEmpresaSemUsuario is true); nullptr when there is none.
IEmpresaAtual* EmpresaAtual();
// Makes pEmpresa the current company; the caller keeps it. The object held before is
// not freed here.
void SetEmpresaAtual(IEmpresaAtual* pEmpresa);

bool PermitirEmpresaSemUsuario();
void set_PermitirEmpresaSemUsuario(bool v);

// Library shutdown: frees the profile and the companies the library created, and
// forgets the creation functions.
void FinalizarSistemaAtual();
