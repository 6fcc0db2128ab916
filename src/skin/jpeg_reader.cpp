#include "skin/jpeg_reader.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace varkel {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return;
// we jump back to DecodeJpeg instead of letting it end the process.
struct JumpingErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<JumpingErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

// Everything that owns memory lives outside the setjmp frame: after a
// longjmp only jpeg_destroy_decompress has to run.
[[gnu::noinline]] bool DecodeInto(std::span<const uint8_t> file, jpeg_decompress_struct& cinfo, SkinImage& image,
                                  std::vector<JSAMPROW>& rows) {
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxImageSide ||
        cinfo.image_height > kMaxImageSide ||
        int64_t{cinfo.image_width} * cinfo.image_height > kMaxImagePixels)
        return false;
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) return false;
    cinfo.out_color_space = JCS_RGB;
    // The accurate integer transform: the same pixels everywhere, and the
    // one libjpeg-turbo runs fastest in SIMD.
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) return false;
    image = SkinImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    // Straight into the image, as many rows a call as the decoder gives
    // (a whole row group of the upsampler at a time).
    rows.resize(cinfo.output_height);
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y) rows[y] = image.row(static_cast<int>(y));
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION done = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, rows.data() + done, cinfo.output_height - done) == 0) return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// The frame that setjmp returns to holds only trivially destructible
// locals; the image and its row pointers live in the caller.
[[gnu::noinline]] bool DecodeGuarded(std::span<const uint8_t> file, SkinImage& image, std::vector<JSAMPROW>& rows) {
    jpeg_decompress_struct cinfo{};
    JumpingErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.emit_message = IgnoreMessage;
    volatile bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        ok = DecodeInto(file, cinfo, image, rows);
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace

std::optional<SkinImage> DecodeJpeg(std::span<const uint8_t> file) {
    if (file.empty()) return std::nullopt;
    SkinImage image;
    std::vector<JSAMPROW> rows;
    if (!DecodeGuarded(file, image, rows)) return std::nullopt;
    return image;
}

}  // namespace varkel
