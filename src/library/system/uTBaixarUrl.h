#pragma once
// Downloads an http(s) address into a file, as the system's URL download does: the
// file appears only when the whole body arrived with a success status.
#include <QString>

bool BaixarUrlParaArquivo(const QString& pUrl, const QString& pArquivo);
