/*
 * Types text by giving the compositor a keymap made for that text and then tapping its keys in
 * order on a virtual keyboard. open() connects, learns the seat's keymap from callbacks that run
 * inside round trips, and uploads a first keymap. typeSome() swaps in a typing keymap for each
 * piece of text, and restoreMapping() puts the seat's keymap, or the default layout, back. They
 * share one State, whose address the Wayland callbacks receive as their data, so it must stay at
 * the same heap address while the connection lives. Between calls a socket notifier runs
 * dispatch(), which keeps the stored seat keymap current.
 */
#include "platform/input/virtual_keyboard_typist.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/input/keymap_file.h"
#include "platform/input/typing_keymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace varkel::platform {

namespace {

constexpr uint32_t kKeyPressed = 1;
constexpr uint32_t kKeyReleased = 0;

// Milliseconds on the steady clock, cut to the 32 bits a key event carries. The value wraps about
// every 49.7 days (2^32 ms), so it suits differences, not absolute times.
uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

struct VirtualKeyboardTypist::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;  // ours, to learn the seat's keymap
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_v1* virtualKeyboard = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    // Stays empty until a keymap without our typing name arrives; open() and restoreMapping() use
    // the default layout until then.
    std::string seatKeymap;
    bool bound = false;  // one of our keymaps is in place
    std::string failure;

    // The order matters: the notifier watches the display's descriptor and must go before the
    // disconnect closes it, and the proxies must be destroyed while their display still exists.
    // The flush sends the destroy requests still in the buffer. Each pointer is tested because
    // open() can give up with part of them unset.
    ~State() {
        notifier.reset();
        if (virtualKeyboard) zwp_virtual_keyboard_v1_destroy(virtualKeyboard);
        if (manager) zwp_virtual_keyboard_manager_v1_destroy(manager);
        if (keyboard) wl_keyboard_destroy(keyboard);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) {
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
    }

    // A display error is fatal and stays set, so once this returns false it does so on later calls
    // too. Needs a connected display.
    bool alive() {
        if (wl_display_get_error(display) == 0) return true;
        failure = "the connection to the compositor was lost or refused (error " +
                  std::to_string(wl_display_get_error(display)) + ")";
        return false;
    }

    // Queues the keymap request without sending it; a later round trip or flush does that. Needs
    // virtualKeyboard to exist.
    bool upload(const std::string& text) {
        const int fd = SealedKeymapFile(text);
        if (fd < 0) {
            failure = "no memory file for the keymap";
            return false;
        }
        // The size counts the terminating zero: a text of 100 bytes is announced as 101.
        zwp_virtual_keyboard_v1_keymap(virtualKeyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<uint32_t>(text.size() + 1));
        // libwayland duplicates a descriptor when it queues the request, so ours can be closed
        // before anything is sent.
        close(fd);
        return true;
    }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* s = static_cast<State*>(data);
        if (!s->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
            // Binding above the announced version is a protocol error, and 5 is the highest these
            // listeners are used with: a seat announced at 9 is bound at 5, one at 3 stays at 3.
            // The test for an empty seat keeps the first one when several are announced.
            s->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
            wl_seat_add_listener(s->seat, &kSeatListener, s);
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
            s->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}

    static void capabilities(void* data, wl_seat* seat, uint32_t caps) {
        auto* s = static_cast<State*>(data);
        // The event comes again whenever the capabilities change, so the test keeps a second
        // wl_keyboard from being made.
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard) {
            s->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(s->keyboard, &kKeyboardListener, s);
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}

    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        auto* s = static_cast<State*>(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                // The size includes the terminating zero; strnlen stops there, and never reads
                // past the mapping if the zero is absent.
                std::string text(static_cast<const char*>(map), strnlen(static_cast<const char*>(map), size));
                munmap(map, size);
                // Our own typing keymaps come back here too; they are not the seat's.
                if (text.find(kTypingKeymapName) == std::string::npos) s->seatKeymap = std::move(text);
            }
        }
        // The received descriptor belongs to us whatever the format is, so it is closed on every
        // path; otherwise each keymap event would leak one.
        close(fd);
    }
    static void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

    // libwayland keeps pointers to these tables, hence static storage, and calls them by position,
    // so the entries must follow the protocol's event order. The empty handlers are needed because
    // libwayland aborts on an event whose entry is null.
    static constexpr wl_registry_listener kRegistryListener{global, globalRemove};
    static constexpr wl_seat_listener kSeatListener{capabilities, seatName};
    static constexpr wl_keyboard_listener kKeyboardListener{keymap, enter, leave, key, modifiers, repeatInfo};
};

VirtualKeyboardTypist::VirtualKeyboardTypist(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Runs before state_ is destroyed, so the connection is still there to put the keymap back if the
// caller did not.
VirtualKeyboardTypist::~VirtualKeyboardTypist() { restoreMapping(); }

std::unique_ptr<VirtualKeyboardTypist> VirtualKeyboardTypist::open(std::string& why, const char* displayName) {
    auto state = std::make_unique<State>();
    state->display = wl_display_connect(displayName);
    if (!state->display) {
        why = "no Wayland compositor answers";
        return nullptr;
    }
    state->registry = wl_display_get_registry(state->display);
    wl_registry_add_listener(state->registry, &State::kRegistryListener, state.get());
    // The globals, then the seat's capabilities, then its keymap.
    for (int i = 0; i < 3; ++i)
        if (wl_display_roundtrip(state->display) < 0) break;
    // From here on a plain return is enough to give up: the State destructor releases whatever was
    // made so far.
    if (!state->manager) {
        why = "the compositor offers no virtual keyboard (zwp_virtual_keyboard_manager_v1)";
        return nullptr;
    }
    if (!state->seat) {
        why = "the compositor has no seat";
        return nullptr;
    }
    State* s = state.get();
    // The virtual keyboard is made now, not at the first text: on a seat with
    // no other keyboard it gives the seat one, and programs take it up (a
    // wl_keyboard, then its keymap) only after the seat announces it. Keys
    // sent in the same breath would reach nobody.
    s->virtualKeyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(s->manager, s->seat);
    const std::string keymap = s->seatKeymap.empty() ? LayoutKeymapText() : s->seatKeymap;
    if (keymap.empty() || !s->upload(keymap)) {
        why = "no keymap for the virtual keyboard";
        return nullptr;
    }
    // The seat's keyboard capability, then the keymap of our own wl_keyboard:
    // from then on the seat has the keyboard.
    for (int i = 0; i < 3 && !s->keyboard; ++i)
        if (wl_display_roundtrip(s->display) < 0) break;
    if (s->keyboard) wl_display_roundtrip(s->display);
    s->notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(s->display), QSocketNotifier::Read);
    auto typist = std::unique_ptr<VirtualKeyboardTypist>(new VirtualKeyboardTypist(std::move(state)));
    // Capturing the bare pointer works because the typist owns the State and the State owns the
    // notifier, so the callback ends with them. `s` is still valid after the move, which passed on
    // ownership without moving the object.
    QObject::connect(s->notifier.get(), &QSocketNotifier::activated, [t = typist.get()] { t->dispatch(); });
    return typist;
}

void VirtualKeyboardTypist::dispatch() {
    State& s = *state_;
    while (wl_display_prepare_read(s.display) != 0) wl_display_dispatch_pending(s.display);
    wl_display_flush(s.display);
    if (wl_display_read_events(s.display) < 0 || wl_display_dispatch_pending(s.display) < 0) {
        // The compositor is gone: nothing more will come.
        s.notifier->setEnabled(false);
    }
}

// Each call replaces the previous typing keymap directly; the seat's one returns when
// restoreMapping() is called. The answer counts characters taken, including those without a key.
// With 300 distinct typable characters, 247 fit on the keys, so 247 is returned and the caller
// passes the other 53 next.
std::size_t VirtualKeyboardTypist::typeSome(std::u32string_view text) {
    State& s = *state_;
    if (text.empty() || !s.alive()) return 0;
    const TypingKeymap keymap = BuildTypingKeymap(text);
    if (keymap.text.empty()) {
        s.failure = "the keymap for the text does not compile";
        return 0;
    }
    if (!s.upload(keymap.text)) return 0;
    s.bound = true;
    // No modifier of ours is down: every key gives its one character.
    zwp_virtual_keyboard_v1_modifiers(s.virtualKeyboard, 0, 0, 0, 0);
    for (uint32_t key : keymap.keys) {
        // Real codes run from 1 to 247 (XKB keycodes 9 to 255, less 8), which leaves 0 free to
        // mark a character that cannot be typed.
        if (key == 0) continue;
        const uint32_t time = NowMs();
        zwp_virtual_keyboard_v1_key(s.virtualKeyboard, time, key, kKeyPressed);
        zwp_virtual_keyboard_v1_key(s.virtualKeyboard, time, key, kKeyReleased);
    }
    // Waits until the compositor has taken every key (and writes what did
    // not fit the socket at once).
    if (wl_display_roundtrip(s.display) < 0 || !s.alive()) return 0;
    return keymap.keys.size();
}

// Holds the last reason recorded; a later success does not clear it, so it says something only
// after a call that failed.
std::string VirtualKeyboardTypist::failure() const { return state_->failure; }

// Does nothing unless a typing keymap is in place, so calling it twice, or again from the
// destructor, is harmless. It uses the seat keymap stored at this moment, so a change received
// while typing is kept.
void VirtualKeyboardTypist::restoreMapping() {
    State& s = *state_;
    if (!s.bound || !s.alive()) return;
    s.bound = false;
    const std::string keymap = s.seatKeymap.empty() ? LayoutKeymapText() : s.seatKeymap;
    if (keymap.empty() || !s.upload(keymap)) return;
    // Sends the queued upload and waits until the compositor has handled it; the destructor may
    // close the connection right after.
    wl_display_roundtrip(s.display);
}

bool VirtualKeyboardTypist::mappingBound() const { return state_->bound; }

const std::string& VirtualKeyboardTypist::seatKeymap() const { return state_->seatKeymap; }

}  // namespace varkel::platform
