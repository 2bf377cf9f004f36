#include "uTSistemaAtual.h"

#include <vector>

namespace {

struct TEstado {
    TCriarEmpresa criarEmpresa;
    TCriarPerfilUsuario criarPerfil;
    std::unique_ptr<IPerfilUsuarioAtual> perfil;
    IEmpresaAtual* empresa = nullptr;
    std::vector<std::unique_ptr<IEmpresaAtual>> empresasCriadas;   // owned by the library
    bool permitirSemUsuario = false;
};

TEstado& Estado() {
    static TEstado estado;
    return estado;
}

} // namespace

void RegistrarCriacaoEmpresa(TCriarEmpresa pCriar) { Estado().criarEmpresa = std::move(pCriar); }
void RegistrarCriacaoPerfilUsuario(TCriarPerfilUsuario pCriar) { Estado().criarPerfil = std::move(pCriar); }

IPerfilUsuarioAtual* PerfilUsuarioAtual() {
    TEstado& e = Estado();
    if (!e.perfil && e.criarPerfil) e.perfil = e.criarPerfil();
    return e.perfil.get();
}

IEmpresaAtual* EmpresaAtual() {
    TEstado& e = Estado();
    if (e.empresa) return e.empresa;
    const IPerfilUsuarioAtual* perfil = PerfilUsuarioAtual();
    const bool logado = perfil && perfil->usuario_id() > 0;
    if (!logado && !e.permitirSemUsuario) return nullptr;
    if (!e.criarEmpresa) return nullptr;
    e.empresasCriadas.push_back(e.criarEmpresa());
    e.empresa = e.empresasCriadas.back().get();
    // a failed load is handled by the company class; the object stays held
    e.empresa->CarregarEmpresaSelecionada();
    return e.empresa;
}

void SetEmpresaAtual(IEmpresaAtual* pEmpresa) { Estado().empresa = pEmpresa; }

bool PermitirEmpresaSemUsuario() { return Estado().permitirSemUsuario; }
void set_PermitirEmpresaSemUsuario(bool v) { Estado().permitirSemUsuario = v; }

void FinalizarSistemaAtual() {
    TEstado& e = Estado();
    e.empresa = nullptr;
    e.empresasCriadas.clear();
    e.perfil.reset();
    e.criarEmpresa = nullptr;
    e.criarPerfil = nullptr;
    e.permitirSemUsuario = false;
}
