// A small Wayland client of the tests: one window that takes the keyboard
// focus and writes down what it receives, into the folder named by its
// argument:
//   focused       made once the window has the keyboard focus
//   text          the characters of the keys pressed, UTF-8
//   keymap-first  the first keymap the compositor sent
//   keymap-last   the last one
//   repeat        the last key repeat: rate (per second) and delay (ms)
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kSize = 120;

// One instance on main's stack is handed as user data to the listeners, so it has to outlive the
// dispatch loop. Pointers stay null until the compositor offers the object, and state stays null
// until a keymap compiles.
struct Receiver {
    std::string folder;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    bool haveKeymap = false;

    // The temporary stream closes at the end of the statement, so the text has left the program
    // before the callback returns. Without append the file is truncated and replaced.
    void write(const char* name, const std::string& text, bool append = false) const {
        std::ofstream(folder + "/" + name, append ? std::ios::app | std::ios::binary : std::ios::binary) << text;
    }
};

// Runs once per global, during main's roundtrip or later. The seat is bound at version 4 because
// key repeat information starts with that version; the first seat wins and further ones are
// ignored.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* r = static_cast<Receiver*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        r->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        r->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        r->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !r->seat)
        r->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 4));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

// The pong must carry the serial of the ping, or the compositor may take the window for hung.
void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBase{Ping};

wl_buffer* WhiteBuffer(wl_shm* shm) {
    // Four bytes per pixel: a row is 120 * 4 = 480 bytes and the whole picture 480 * 120 = 57600.
    const int stride = kSize * 4;
    const int size = stride * kSize;
    const int fd = memfd_create("receiver", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    std::memset(pixels, 0xFF, static_cast<size_t>(size));
    munmap(pixels, static_cast<size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kSize, kSize, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the shared memory alive after the pool object is gone, and the descriptor
    // was duplicated when the pool request was queued, so both can be let go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* r = static_cast<Receiver*>(data);
    // The configure has to be acknowledged before the commit that answers it, and xdg-shell
    // forbids attaching a buffer before the first configure. Later configures attach the same
    // buffer again.
    xdg_surface_ack_configure(surface, serial);
    if (!r->buffer) r->buffer = WhiteBuffer(r->shm);
    wl_surface_attach(r->surface, r->buffer, 0, 0);
    wl_surface_damage(r->surface, 0, 0, kSize, kSize);
    wl_surface_commit(r->surface);
}
const xdg_surface_listener kSurface{SurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void ToplevelClose(void*, xdg_toplevel*) {}
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
// Filled by position, so the order must follow the protocol's events. The suggested size is
// ignored: the window stays 120 by 120.
const xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, ToplevelBounds, ToplevelCapabilities};

void Keymap(void* data, wl_keyboard*, uint32_t, int32_t fd, uint32_t size) {
    auto* r = static_cast<Receiver*>(data);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The descriptor belongs to this client once received. The mapping outlives it, and closing it
    // before the check covers the failure path too.
    close(fd);
    if (map == MAP_FAILED) return;
    // The size sent counts the closing null byte; strnlen drops it and still stops at size if
    // there is none.
    const std::string text(static_cast<const char*>(map), strnlen(static_cast<const char*>(map), size));
    munmap(map, size);
    if (r->state) xkb_state_unref(r->state);
    if (r->keymap) xkb_keymap_unref(r->keymap);
    r->keymap = xkb_keymap_new_from_string(r->context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A keymap that does not compile leaves state null, which makes Key and Modifiers do nothing,
    // yet its text is still written below. A new state starts with no modifiers held until the
    // next Modifiers event.
    r->state = r->keymap ? xkb_state_new(r->keymap) : nullptr;
    if (!r->haveKeymap) r->write("keymap-first", text);
    r->haveKeymap = true;
    r->write("keymap-last", text);
}
void Enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    // Leave does not remove the file, so it tells that the focus came at least once, not that the
    // window has it now.
    static_cast<Receiver*>(data)->write("focused", "1");
}
void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t pressed) {
    auto* r = static_cast<Receiver*>(data);
    if (!r->state || pressed != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    char utf8[16] = {};
    // Wayland sends evdev codes and XKB keycodes are 8 higher: the A key, 30, is looked up as 38.
    // Keys without a character, such as Shift, give an empty string and add nothing.
    xkb_state_key_get_utf8(r->state, key + 8, utf8, sizeof utf8);
    r->write("text", utf8, true);
}
void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    auto* r = static_cast<Receiver*>(data);
    // The compositor tracks the modifiers, so Key never updates the state itself. The group goes
    // in as the locked layout, the last argument.
    if (r->state) xkb_state_update_mask(r->state, depressed, latched, locked, 0, 0, group);
}
void RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    static_cast<Receiver*>(data)->write("repeat", std::to_string(rate) + " " + std::to_string(delay));
}
const wl_keyboard_listener kKeyboard{Keymap, Enter, Leave, Key, Modifiers, RepeatInfo};

// As every program does: the keyboard is taken up once the seat has one,
// which may be after the window opened (a seat whose only keyboard comes
// later).
void Capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* r = static_cast<Receiver*>(data);
    // Capabilities may be announced again; the null check keeps a second keyboard object from
    // writing each character twice.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !r->keyboard) {
        r->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(r->keyboard, &kKeyboard, r);
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat{Capabilities, SeatName};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    Receiver r;
    r.folder = argv[1];
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &r);
    wl_display_roundtrip(display);
    if (!r.compositor || !r.shm || !r.wmBase || !r.seat) return 1;
    xdg_wm_base_add_listener(r.wmBase, &kWmBase, &r);
    wl_seat_add_listener(r.seat, &kSeat, &r);
    r.surface = wl_compositor_create_surface(r.compositor);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(r.wmBase, r.surface);
    xdg_surface_add_listener(surface, &kSurface, &r);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, &r);
    xdg_toplevel_set_app_id(toplevel, "text-receiver");
    // This commit carries no buffer. It asks for the first configure, and SurfaceConfigure then
    // draws the window.
    wl_surface_commit(r.surface);
    // Blocks for events until the connection fails, which is the one way out of the loop; a close
    // request does not end it.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
