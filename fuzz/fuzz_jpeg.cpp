// JPEG files through libjpeg with the jumping error manager.
#include "skin/jpeg_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = varkel::DecodeJpeg({data, size});
    if (image && image->rgb.size() != static_cast<size_t>(image->width) * image->height * 3) __builtin_trap();
    return 0;
}
