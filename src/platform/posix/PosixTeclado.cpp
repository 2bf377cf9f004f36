// Key state from the X server: the nearest thing on a Linux desktop to Windows' global
// key state. A virtual-key code stands for the keys that produce its key symbols (VK_SHIFT
// for either Shift key); the mouse buttons are read from the pointer.
#include "PosixPlatform.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

namespace platform::posix {
namespace {

std::vector<KeySym> keySyms(std::uint16_t vk) {
    if (vk >= '0' && vk <= '9') return {static_cast<KeySym>(XK_0 + (vk - '0'))};
    if (vk >= 'A' && vk <= 'Z') return {static_cast<KeySym>(XK_a + (vk - 'A'))};
    if (vk >= 0x60 && vk <= 0x69) return {static_cast<KeySym>(XK_KP_0 + (vk - 0x60))};   // VK_NUMPAD0-9
    if (vk >= 0x70 && vk <= 0x87) return {static_cast<KeySym>(XK_F1 + (vk - 0x70))};     // VK_F1-F24
    switch (vk) {
    case 0x08: return {XK_BackSpace};
    case 0x09: return {XK_Tab, XK_ISO_Left_Tab};
    case 0x0D: return {XK_Return, XK_KP_Enter};
    case 0x10: return {XK_Shift_L, XK_Shift_R};
    case 0x11: return {XK_Control_L, XK_Control_R};
    case 0x12: return {XK_Alt_L, XK_Alt_R, XK_ISO_Level3_Shift};
    case 0x13: return {XK_Pause};
    case 0x14: return {XK_Caps_Lock};
    case 0x1B: return {XK_Escape};
    case 0x20: return {XK_space};
    case 0x21: return {XK_Prior, XK_KP_Prior};
    case 0x22: return {XK_Next, XK_KP_Next};
    case 0x23: return {XK_End, XK_KP_End};
    case 0x24: return {XK_Home, XK_KP_Home};
    case 0x25: return {XK_Left, XK_KP_Left};
    case 0x26: return {XK_Up, XK_KP_Up};
    case 0x27: return {XK_Right, XK_KP_Right};
    case 0x28: return {XK_Down, XK_KP_Down};
    case 0x2C: return {XK_Print};
    case 0x2D: return {XK_Insert, XK_KP_Insert};
    case 0x2E: return {XK_Delete, XK_KP_Delete};
    case 0x5B: return {XK_Super_L};
    case 0x5C: return {XK_Super_R};
    case 0x5D: return {XK_Menu};
    case 0x6A: return {XK_KP_Multiply};
    case 0x6B: return {XK_KP_Add};
    case 0x6D: return {XK_KP_Subtract};
    case 0x6E: return {XK_KP_Decimal};
    case 0x6F: return {XK_KP_Divide};
    case 0x90: return {XK_Num_Lock};
    case 0x91: return {XK_Scroll_Lock};
    case 0xA0: return {XK_Shift_L};
    case 0xA1: return {XK_Shift_R};
    case 0xA2: return {XK_Control_L};
    case 0xA3: return {XK_Control_R};
    case 0xA4: return {XK_Alt_L};
    case 0xA5: return {XK_Alt_R, XK_ISO_Level3_Shift};
    default: return {};
    }
}

// VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2 as pointer button masks.
unsigned int buttonMask(std::uint16_t vk) {
    switch (vk) {
    case 0x01: return Button1Mask;
    case 0x02: return Button3Mask;
    case 0x04: return Button2Mask;
    default: return 0;
    }
}

} // namespace

bool PosixPlatform::keyIsDown(std::uint16_t virtualKey) {
    const std::vector<KeySym> syms = keySyms(virtualKey);
    const unsigned int mask = buttonMask(virtualKey);
    if (syms.empty() && mask == 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool down = false;
    if (mask) {
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int state = 0;
        if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &state))
            down = (state & mask) != 0;
    } else {
        char keys[32] = {};
        XQueryKeymap(display, keys);
        for (const KeySym sym : syms) {
            const KeyCode code = XKeysymToKeycode(display, sym);
            if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) down = true;
        }
    }
    XCloseDisplay(display);
    return down;
}

} // namespace platform::posix
