// Files from the maker's FTP server.
#include "uTSistema.h"

#include "ClienteFTP.h"
#include "uTConfiguracaoSistema.h"
#include "uTLog.h"

namespace {

// The connection waits this long for the server (about 16 days: in effect no limit).
constexpr int kTempoConexaoMs = 1'410'065'407;

} // namespace

void TSistema::BaixarArquivo(const QString& pOrigem, const QString& pDestino, const QString& pUrl) {
    const TConfiguracaoSistema& c = ConfiguracaoSistema();
    TClienteFTP ftp;  // closes the session when it goes, also on failure
    ftp.Host = c.ftp_servidor();
    ftp.Porta = c.ftp_porta();
    ftp.Usuario = c.ftp_usuario();
    ftp.setSenha(c.ftp_senha());
    ftp.Passivo = true;
    ftp.TempoConexaoMs = kTempoConexaoMs;
    ftp.Conectar();
    ftp.MudarPasta(pUrl);
    ftp.Listar();  // the listing is not used
    ftp.Baixar(pOrigem, uTLog::CaminhoHost(pDestino), pDestino);
}
