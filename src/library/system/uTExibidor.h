#pragma once
// The one installed implementation of a display interface (message box, confirmation,
// input box, busy notice): the Qt windows of library/dialogs or a test's scripted one.
// The installer keeps ownership; nullptr uninstalls.
template <class I>
class TExibidorInstalado {
public:
    static I* Atual() { return Ref(); }
    static void Instalar(I* pExibidor) { Ref() = pExibidor; }

private:
    static I*& Ref() {
        static I* atual = nullptr;
        return atual;
    }
};
