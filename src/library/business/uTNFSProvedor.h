#pragma once
// Providers of electronic service invoices (table NFS_PROVEDOR). Their writes are not
// handed to the integration queue.
#include <QString>

class TComandoSQL;
class TFDQuery;

class TNFSProvedor {
public:
    int nfs_provedor_id() const { return FNfsProvedorId; }
    void set_nfs_provedor_id(int v) { FNfsProvedorId = v; }
    QString descricao() const { return FDescricao; }
    void set_descricao(const QString& v) { FDescricao = v; }
    QString arquivo_ini() const { return FArquivoIni; }
    void set_arquivo_ini(const QString& v) { FArquivoIni = v; }

    // All on nfs_provedor_id; failures raise with the operation's prefix.
    void Gravar();
    void Alterar();
    void Excluir();
    // A missing row leaves the object as it was.
    void Carregar();

private:
    void Vincular(TComandoSQL& c) const;
    void Ler(TFDQuery& q);

    int FNfsProvedorId = 0;
    QString FDescricao;
    QString FArquivoIni;
};
