#include "platform/input/xtest_typist.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace varkel::platform {

namespace {

constexpr int kLevelsPerSpare = 2;  // plain and with Shift

using Clock = std::chrono::steady_clock;

struct KeyPlace {
    KeyCode keycode = 0;
    bool shifted = false;
    int spare = -1;  // index among the spare keycodes, -1 for a layout key
};

// How much longer than the server took for a run of keys its keycodes rest.
constexpr int kRestPerServerTime = 4;

std::chrono::milliseconds RoundUp(Clock::duration d) {
    if (d <= Clock::duration::zero()) return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(d);
}

}  // namespace

struct XTestTypist::State {
    Display* display = nullptr;
    int minKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<KeySym> layout;         // the mapping as the layout has it
    std::vector<KeyCode> spares;        // keycodes the layout leaves empty
    std::vector<KeySym> bound;          // per spare slot (keycode x level): the bound keysym or 0
    // Per spare keycode: when it has rested after its last key (none: never used).
    std::vector<std::optional<Clock::time_point>> restedAt;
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
        restedAt.assign(spares.size(), std::nullopt);
        mappingBound = false;
        return true;
    }

    void bindSlot(std::size_t slot, KeySym sym) {
        bound[slot] = sym;
        places[sym] = KeyPlace{spares[slot / kLevelsPerSpare], slot % kLevelsPerSpare == 1,
                               static_cast<int>(slot / kLevelsPerSpare)};
    }

    // Takes both characters off a spare keycode.
    void unbind(std::size_t spare) {
        for (std::size_t slot = spare * kLevelsPerSpare; slot < (spare + 1) * kLevelsPerSpare; ++slot) {
            if (bound[slot] == NoSymbol) continue;
            places.erase(bound[slot]);
            bound[slot] = NoSymbol;
        }
    }

    // The spare keycode whose last key lies furthest back (never used ones
    // first), among those `taken` leaves out.
    std::optional<std::size_t> leastRecentlyUsed(const std::vector<bool>& taken) const {
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < spares.size(); ++i) {
            if (taken[i]) continue;
            if (!restedAt[i]) return i;
            if (!best || *restedAt[i] < *restedAt[*best]) best = i;
        }
        return best;
    }

    Clock::duration restLeft(std::size_t spare, Clock::time_point now) const {
        if (!restedAt[spare]) return Clock::duration::zero();
        return *restedAt[spare] - now;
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

    // Bind what the text needs, in its order, each new character on the
    // least recently used spare keycode, two to a keycode. A keycode that
    // this run types on, or that has not rested since its last key, keeps
    // its characters; the text stops before the first character that would
    // need one.
    const Clock::time_point now = Clock::now();
    std::vector<bool> changed(s.spares.size(), false);
    std::vector<bool> usedNow(s.spares.size(), false);
    std::optional<std::size_t> filling;  // bound in this run, its shifted level still free
    std::size_t typedUpTo = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const KeySym sym = KeysymOfCharacter(text[i]);
        if (sym == 0) continue;
        if (auto it = s.places.find(sym); it != s.places.end()) {
            if (it->second.spare >= 0) usedNow[static_cast<std::size_t>(it->second.spare)] = true;
            continue;
        }
        // Without a single spare keycode such characters cannot be typed.
        if (s.spares.empty()) continue;
        if (filling) {
            s.bindSlot(*filling * kLevelsPerSpare + 1, sym);
            filling.reset();
            continue;
        }
        const std::optional<std::size_t> spare = s.leastRecentlyUsed(usedNow);
        if (!spare || s.restLeft(*spare, now) > Clock::duration::zero()) {
            typedUpTo = i;
            break;
        }
        s.unbind(*spare);
        s.bindSlot(*spare * kLevelsPerSpare, sym);
        changed[*spare] = usedNow[*spare] = true;
        filling = *spare;
    }
    const Clock::time_point started = Clock::now();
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
    // Every key is through the server before the rest of its keycode starts.
    XSync(s.display, False);
    // The receiving programs fetch the changed mapping from the same server;
    // the slower it answered now, the longer they may be behind.
    const Clock::time_point flushed = Clock::now();
    const Clock::duration rest = std::max<Clock::duration>(reuseDelay, kRestPerServerTime * (flushed - started));
    for (std::size_t i = 0; i < usedNow.size(); ++i)
        if (usedNow[i]) s.restedAt[i] = flushed + rest;
    return typedUpTo;
}

std::chrono::milliseconds XTestTypist::untilSpareRested() const {
    const State& s = *state_;
    const std::optional<std::size_t> spare = s.leastRecentlyUsed(std::vector<bool>(s.spares.size(), false));
    if (!spare) return std::chrono::milliseconds(0);
    return RoundUp(s.restLeft(*spare, Clock::now()));
}

std::chrono::milliseconds XTestTypist::untilAllSparesRested() const {
    const State& s = *state_;
    const Clock::time_point now = Clock::now();
    Clock::duration longest = Clock::duration::zero();
    for (std::size_t i = 0; i < s.spares.size(); ++i) longest = std::max(longest, s.restLeft(i, now));
    return RoundUp(longest);
}

void XTestTypist::restoreMapping() {
    State& s = *state_;
    if (!s.mappingBound) return;
    std::vector<bool> changed(s.spares.size(), false);
    for (std::size_t spare = 0; spare < s.spares.size(); ++spare) {
        for (int level = 0; level < kLevelsPerSpare; ++level)
            if (s.bound[spare * kLevelsPerSpare + static_cast<std::size_t>(level)] != NoSymbol) changed[spare] = true;
        s.unbind(spare);
    }
    s.writeSpares(changed);
    XSync(s.display, False);
    s.mappingBound = false;
}

bool XTestTypist::mappingBound() const { return state_->mappingBound; }

std::size_t XTestTypist::spareKeycodes() const { return state_->spares.size(); }

}  // namespace varkel::platform
