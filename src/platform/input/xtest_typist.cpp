#include "platform/input/xtest_typist.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace varkel::platform {

namespace {

constexpr unsigned long kUnicodeKeysymBase = 0x01000000;
constexpr int kLevelsPerSpare = 2;  // plain and with Shift

struct KeyPlace {
    KeyCode keycode = 0;
    bool shifted = false;
};

}  // namespace

unsigned long KeysymOfCharacter(char32_t c) {
    if (c == U'\n' || c == U'\r') return XK_Return;
    if (c == U'\t') return XK_Tab;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    if (c < 0x100) return c;
    return kUnicodeKeysymBase | c;
}

char32_t CharacterOfKeysym(unsigned long keysym) {
    if (keysym == XK_Return || keysym == XK_KP_Enter) return U'\n';
    if (keysym == XK_Tab) return U'\t';
    if ((keysym >= 0x20 && keysym < 0x7F) || (keysym >= 0xA0 && keysym < 0x100)) return static_cast<char32_t>(keysym);
    if ((keysym & 0xFF000000) == kUnicodeKeysymBase) return static_cast<char32_t>(keysym & 0x00FFFFFF);
    return 0;
}

struct XTestTypist::State {
    Display* display = nullptr;
    int minKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<KeySym> layout;         // the mapping as the layout has it
    std::vector<KeyCode> spares;        // keycodes the layout leaves empty
    std::vector<KeySym> bound;          // per spare slot (keycode x level): the bound keysym or 0
    std::unordered_map<KeySym, KeyPlace> places;  // layout keys and bound slots
    KeyCode shiftKey = 0;
    bool mappingBound = false;

    ~State() {
        if (display) XCloseDisplay(display);
    }

    KeySym layoutSym(int keycode, int index) const {
        return layout[static_cast<std::size_t>((keycode - minKeycode) * keysymsPerKeycode + index)];
    }

    // Reads the layout afresh: the user may have switched it since.
    bool readLayout() {
        int minKc = 0;
        int maxKc = 0;
        XDisplayKeycodes(display, &minKc, &maxKc);
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKc), maxKc - minKc + 1, &per);
        if (!syms || per < 1) return false;
        minKeycode = minKc;
        keysymsPerKeycode = per;
        layout.assign(syms, syms + static_cast<std::ptrdiff_t>((maxKc - minKc + 1) * per));
        XFree(syms);

        places.clear();
        spares.clear();
        // Only the first group is used; with another group locked every
        // character goes through a spare keycode.
        XkbStateRec state{};
        const bool firstGroup = XkbGetState(display, XkbUseCoreKbd, &state) != Success || state.group == 0;
        for (int kc = maxKc; kc >= minKc; --kc) {
            bool empty = true;
            for (int i = 0; i < per; ++i)
                if (layoutSym(kc, i) != NoSymbol) empty = false;
            if (empty) {
                spares.push_back(static_cast<KeyCode>(kc));
                continue;
            }
            if (!firstGroup) continue;
            for (int level = std::min(per, 2) - 1; level >= 0; --level) {
                const KeySym sym = layoutSym(kc, level);
                // Lower keycodes win, the plain level before the shifted one.
                if (sym != NoSymbol) places[sym] = KeyPlace{static_cast<KeyCode>(kc), level == 1};
            }
        }
        shiftKey = XKeysymToKeycode(display, XK_Shift_L);
        bound.assign(spares.size() * kLevelsPerSpare, NoSymbol);
        mappingBound = false;
        return true;
    }

    void bindSlot(std::size_t slot, KeySym sym) {
        bound[slot] = sym;
        places[sym] = KeyPlace{spares[slot / kLevelsPerSpare], slot % kLevelsPerSpare == 1};
    }

    // Writes the bound keysyms of the spare keycodes in one request per
    // keycode that changed.
    void writeSpares(const std::vector<bool>& changed) {
        std::vector<KeySym> row(static_cast<std::size_t>(keysymsPerKeycode), NoSymbol);
        for (std::size_t i = 0; i < spares.size(); ++i) {
            if (!changed[i]) continue;
            std::fill(row.begin(), row.end(), NoSymbol);
            bool any = false;
            for (int level = 0; level < kLevelsPerSpare && level < keysymsPerKeycode; ++level) {
                const KeySym sym = bound[i * kLevelsPerSpare + static_cast<std::size_t>(level)];
                row[static_cast<std::size_t>(level)] = sym;
                any = any || sym != NoSymbol;
            }
            // A keycode in use always has both levels filled, so that its
            // key type stays two-level while its characters change: programs
            // that refresh only the changed symbols would otherwise read a
            // new shifted character through the old one-level type.
            if (any)
                for (int level = 0; level < kLevelsPerSpare && level < keysymsPerKeycode; ++level)
                    if (row[static_cast<std::size_t>(level)] == NoSymbol) row[static_cast<std::size_t>(level)] = XK_VoidSymbol;
            XChangeKeyboardMapping(display, spares[i], keysymsPerKeycode, row.data(), 1);
        }
    }

    void tap(const KeyPlace& place) {
        const bool shift = place.shifted && shiftKey != 0;
        if (shift) XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
        XTestFakeKeyEvent(display, place.keycode, True, CurrentTime);
        XTestFakeKeyEvent(display, place.keycode, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
    }

    // Modifier keys that are down now; they are let go while typing so that
    // a held Ctrl or Shift does not change what arrives.
    std::vector<KeyCode> heldModifiers() const {
        std::vector<KeyCode> held;
        char keys[32] = {};
        XQueryKeymap(display, keys);
        XModifierKeymap* modifiers = XGetModifierMapping(display);
        if (!modifiers) return held;
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            const KeyCode kc = modifiers->modifiermap[i];
            if (kc != 0 && (keys[kc / 8] & (1 << (kc % 8))) != 0) held.push_back(kc);
        }
        XFreeModifiermap(modifiers);
        return held;
    }
};

XTestTypist::XTestTypist(std::unique_ptr<State> state) : state_(std::move(state)) {}

XTestTypist::~XTestTypist() { restoreMapping(); }

std::unique_ptr<XTestTypist> XTestTypist::open(const char* displayName) {
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(displayName);
    if (!state->display) return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(state->display, &eventBase, &errorBase, &major, &minor)) return nullptr;
    // Fake events are not to be held back by another client's grab.
    XTestGrabControl(state->display, True);
    if (!state->readLayout()) return nullptr;
    return std::unique_ptr<XTestTypist>(new XTestTypist(std::move(state)));
}

bool XTestTypist::hasFocusedWindow() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(state_->display, &focus, &revert);
    if (focus == None) return false;
    if (focus != PointerRoot) return true;
    Window root = None;
    Window child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(state_->display, DefaultRootWindow(state_->display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return child != None;
}

std::size_t XTestTypist::typeSome(std::u32string_view text) {
    State& s = *state_;
    if (text.empty()) return 0;
    if (!s.mappingBound && !s.readLayout()) return 0;

    // Bind what the text needs, in its order, as far as the spare slots go.
    // Slots bound earlier are reused only for characters still to come.
    std::vector<bool> changed(s.spares.size(), false);
    std::vector<bool> slotUsedNow(s.bound.size(), false);
    std::size_t typedUpTo = text.size();
    std::size_t nextFree = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const KeySym sym = KeysymOfCharacter(text[i]);
        if (sym == 0) continue;
        if (auto it = s.places.find(sym); it != s.places.end()) {
            for (std::size_t slot = 0; slot < s.bound.size(); ++slot)
                if (s.bound[slot] == sym) slotUsedNow[slot] = true;
            continue;
        }
        // Without a single spare keycode such characters cannot be typed.
        if (s.bound.empty()) continue;
        while (nextFree < s.bound.size() && slotUsedNow[nextFree]) ++nextFree;
        if (nextFree >= s.bound.size()) {
            typedUpTo = i;
            break;
        }
        if (s.bound[nextFree] != NoSymbol) s.places.erase(s.bound[nextFree]);
        s.bindSlot(nextFree, sym);
        slotUsedNow[nextFree] = true;
        changed[nextFree / kLevelsPerSpare] = true;
    }
    s.writeSpares(changed);
    for (bool c : changed) s.mappingBound = s.mappingBound || c;

    const std::vector<KeyCode> held = s.heldModifiers();
    for (KeyCode kc : held) XTestFakeKeyEvent(s.display, kc, False, CurrentTime);
    for (std::size_t i = 0; i < typedUpTo; ++i) {
        const KeySym sym = KeysymOfCharacter(text[i]);
        if (sym == 0) continue;
        if (auto it = s.places.find(sym); it != s.places.end()) s.tap(it->second);
    }
    for (KeyCode kc : held) XTestFakeKeyEvent(s.display, kc, True, CurrentTime);
    XSync(s.display, False);
    return typedUpTo;
}

void XTestTypist::restoreMapping() {
    State& s = *state_;
    if (!s.mappingBound) return;
    std::vector<bool> changed(s.spares.size(), false);
    for (std::size_t slot = 0; slot < s.bound.size(); ++slot) {
        if (s.bound[slot] == NoSymbol) continue;
        s.places.erase(s.bound[slot]);
        s.bound[slot] = NoSymbol;
        changed[slot / kLevelsPerSpare] = true;
    }
    s.writeSpares(changed);
    XSync(s.display, False);
    s.mappingBound = false;
}

bool XTestTypist::mappingBound() const { return state_->mappingBound; }

std::size_t XTestTypist::spareKeycodes() const { return state_->spares.size(); }

}  // namespace varkel::platform
