/*
 * The constructor gives the dialog its white Tahoma look and a default style for grids and lists
 * built from a bold copy of the font. Esc closes the window, and the first show centres it on its
 * screen. Because WA_DeleteOnClose is set, closing a window made with new also frees it.
 */
#include "uFrmBaseNormal.h"

#include <QKeyEvent>
#include <QScreen>

TfmBaseNormal::TfmBaseNormal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmBaseNormal"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont negrito = fonte;
    negrito.setBold(true);
    FEstiloPadrao = {Qt::white, Qt::black, negrito};
    resize(588, 352);
}

void TfmBaseNormal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmBaseNormal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring happens once, so a window that is hidden and shown again stays where it was.
    if (FCentrada) return;
    FCentrada = true;
    // The window's centre, not its corner, goes to the screen's centre: a 588×352 window on a
    // 1920×1040 area moves to (959,519) − (293,175) = (666,344).
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
}
