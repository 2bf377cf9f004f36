#pragma once
// Keys pressed on the X server of scripts/services/x11.sh through its test extension,
// as a keyboard would press them. A key stays down while this connection is open (the
// server releases what a client pressed when the client goes).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

class TTecladoX11 {
public:
    // Points DISPLAY at that server; false when it is not running.
    static bool Preparar() {
        const char* tela = std::getenv("QEL_X11_DISPLAY");
        if (!tela || !*tela) return false;
        ::setenv("DISPLAY", tela, 1);
        return true;
    }
    TTecladoX11() : FTela(XOpenDisplay(nullptr)) {
        if (!FTela) throw std::runtime_error("no X server: start scripts/services/x11.sh");
    }
    ~TTecladoX11() { XCloseDisplay(FTela); }
    TTecladoX11(const TTecladoX11&) = delete;
    TTecladoX11& operator=(const TTecladoX11&) = delete;

    // Presses or releases the key of a key symbol name ("Shift_L", "F5", "q"); the
    // server has handled it when this returns.
    void Pressionar(const std::string& pSimbolo, bool pBaixo) {
        const KeySym simbolo = XStringToKeysym(pSimbolo.c_str());
        const KeyCode codigo = simbolo == NoSymbol ? 0 : XKeysymToKeycode(FTela, simbolo);
        if (codigo == 0) throw std::runtime_error("no key for " + pSimbolo);
        XTestFakeKeyEvent(FTela, codigo, pBaixo ? True : False, CurrentTime);
        XSync(FTela, False);
    }

private:
    Display* FTela;
};
