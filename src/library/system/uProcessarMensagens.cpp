#include "uProcessarMensagens.h"

#include <QCoreApplication>
#include <QThread>

void ProcessarMensagensPendentes() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) QCoreApplication::processEvents();
}
