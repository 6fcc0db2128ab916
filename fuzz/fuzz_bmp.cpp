// BMP files: decoding to 24-bit RGB and the window shape's runs.
#include "skin/bmp_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = varkel::DecodeBmp({data, size});
    // The cast makes the product a size_t rather than an int; a 2 by 2 image must hold 12 bytes.
    if (image && image->rgb.size() != static_cast<size_t>(image->width) * image->height * 3) __builtin_trap();
    const auto runs = varkel::MaskRunsFromBmp({data, size}, 0xFFFFFF);
    if (runs) {
        for (const varkel::MaskRun& run : runs->runs) {
            // Runs are half-open and not empty: at width 4, 0 to 4 passes and 2 to 2 traps.
            if (run.left < 0 || run.right > runs->width || run.left >= run.right) __builtin_trap();
        }
    }
    return 0;
}
