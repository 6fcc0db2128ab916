// Byte-exact field types for the binary layouts that travel unchanged between
// memory, files and the keyboard. Every type here has alignment 1 and no
// padding, so a struct built from them has exactly the bytes of the file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little,
              "the record layouts are little-endian and are used in place");

namespace varkel {

// Unsigned 16-bit little-endian integer stored as two bytes.
struct U16LE {
    uint8_t b[2];
    uint16_t get() const { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
    void set(uint16_t v) {
        b[0] = static_cast<uint8_t>(v);
        b[1] = static_cast<uint8_t>(v >> 8);
    }
};

// Signed 32-bit little-endian integer stored as four bytes.
struct I32LE {
    uint8_t b[4];
    int32_t get() const {
        return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                    (static_cast<uint32_t>(b[2]) << 16) |
                                    (static_cast<uint32_t>(b[3]) << 24));
    }
    void set(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
    }
};

// A colour as stored: R, G, B. As a packed integer it is 0x00BBGGRR.
struct Rgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;

    uint32_t packed() const { return r | (g << 8) | (static_cast<uint32_t>(b) << 16); }
    static Rgb fromPacked(uint32_t c) {
        return Rgb{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
    }
    bool operator==(const Rgb&) const = default;
};

// A UTF-16LE text field of Units code units. The last unit always counts as
// the terminator, so at most Units - 1 characters are kept and no reader goes
// past the field.
template <std::size_t Units>
struct Utf16Field {
    static constexpr std::size_t capacity = Units - 1;
    U16LE units[Units];

    std::u16string text() const {
        std::u16string s;
        for (std::size_t i = 0; i < capacity; ++i) {
            const uint16_t u = units[i].get();
            if (u == 0) break;
            s.push_back(static_cast<char16_t>(u));
        }
        return s;
    }
    // Stores the first `capacity` units of t, clears the rest of the field.
    void setText(std::u16string_view t) {
        for (std::size_t i = 0; i < Units; ++i)
            units[i].set(i < capacity && i < t.size() ? static_cast<uint16_t>(t[i]) : 0);
    }
    // Writes the terminating unit as 0, as done before a field is used.
    void terminate() { units[capacity].set(0); }
};

}  // namespace varkel
