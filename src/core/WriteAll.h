#pragma once
// Writing a whole buffer with the system's reason on failure.
#include <QByteArrayView>
#include <QIODevice>

namespace Files {

// Writes all of pData. A short write (a disk filling up, a file-size limit) sets no
// error on a QFile; only the next write fails with the system's reason, so the rest
// is written again until it is all out or the device fails. False on failure, with
// the reason in pDevice.errorString(). Open files Unbuffered: a buffered QFile
// reports a short write at flush time without the reason.
inline bool writeAll(QIODevice& pDevice, QByteArrayView pData) {
    qint64 feito = 0;
    while (feito < pData.size()) {
        const qint64 n = pDevice.write(pData.data() + feito, pData.size() - feito);
        if (n <= 0) return false;
        feito += n;
    }
    return true;
}

} // namespace Files
