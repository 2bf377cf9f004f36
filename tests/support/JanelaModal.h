#pragma once
// Window tests: acts on the modal window a call is about to show, once it is on screen.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `agir` with the active modal window as soon as it is shown and active, then returns
// what `mostrar` (the call that shows it modally) returns.
template <class F>
auto ComJanelaModal(F&& mostrar, std::function<void(QWidget*)> agir) {
    auto quandoAberta = std::make_shared<std::function<void()>>();
    *quandoAberta = [quandoAberta, agir] {
        QWidget* janela = QApplication::activeModalWidget();
        if (!janela || !janela->isVisible()) {
            QTimer::singleShot(10, *quandoAberta);
            return;
        }
        // keys go where the focus is, once the window is the active one
        (void)QTest::qWaitForWindowActive(janela);
        agir(janela);
    };
    QTimer::singleShot(0, *quandoAberta);
    auto resultado = mostrar();
    *quandoAberta = nullptr;
    return resultado;
}
