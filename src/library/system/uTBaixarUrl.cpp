#include "uTBaixarUrl.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

size_t Gravar(char* dados, size_t tamanho, size_t n, void* arquivo) {
    return std::fwrite(dados, tamanho, n, static_cast<std::FILE*>(arquivo)) * tamanho;
}

} // namespace

bool BaixarUrlParaArquivo(const QString& pUrl, const QString& pArquivo) {
    const std::filesystem::path destino = pArquivo.toStdU16String();
    std::filesystem::path parcial = destino;
    parcial += ".part";
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return false;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> arquivo(std::fopen(parcial.c_str(), "wb"), &std::fclose);
    if (!arquivo) return false;

    const QByteArray url = pUrl.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // the address comes from outside: web addresses only, never local files or other schemes
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    // a stalled server does not hold the window forever
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Gravar);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, arquivo.get());
    const CURLcode r = curl_easy_perform(c);
    const bool fechado = std::fclose(arquivo.release()) == 0;

    std::error_code erro;
    if (r != CURLE_OK || !fechado) {
        std::filesystem::remove(parcial, erro);
        return false;
    }
    std::filesystem::rename(parcial, destino, erro);
    if (!erro) return true;
    std::filesystem::remove(parcial, erro);
    return false;
}
