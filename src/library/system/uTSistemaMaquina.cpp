// The machine and its user, as the operating system names them.
#include "uTSistema.h"

#include "Platform.h"

QString TSistema::BuscarNomeComputador() {
    return QString::fromStdString(platform::current().computerName()).left(15);
}

QString TSistema::BuscarUsuarioComputador() {
    return QString::fromStdString(platform::current().userName()).left(99);
}

QString TSistema::BuscarIpComputador() { return QString::fromStdString(platform::current().localAddress()); }
