#include "skin/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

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

// Rows are asked for in groups of at most this many: the decoder gives up
// to a row group of its upsampler a call.
constexpr int kRowsPerCall = 16;

// Everything that owns memory lives outside the setjmp frame: after a
// longjmp only jpeg_destroy_decompress has to run.
[[gnu::noinline]] bool DecodeInto(std::span<const uint8_t> file, jpeg_decompress_struct& cinfo,
                                  std::span<const RowBand> bands, RowSink& sink) {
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
    const int height = static_cast<int>(cinfo.output_height);
    if (!sink.begin(static_cast<int>(cinfo.output_width), height)) return false;

    const RowBand all{0, height};
    for (const RowBand& band : bands.empty() ? std::span<const RowBand>(&all, 1) : bands) {
        const int bottom = std::min(band.bottom, height);
        const int top = std::max(band.top, static_cast<int>(cinfo.output_scanline));
        if (top >= bottom) continue;
        // Skipped rows are entropy-decoded only; the rows after them come
        // out as they would from a whole decode.
        if (top > static_cast<int>(cinfo.output_scanline))
            jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(top) - cinfo.output_scanline);
        while (static_cast<int>(cinfo.output_scanline) < bottom) {
            const int first = static_cast<int>(cinfo.output_scanline);
            const int count = std::min(bottom - first, kRowsPerCall);
            JSAMPROW rows[kRowsPerCall];
            for (int i = 0; i < count; ++i) rows[i] = sink.rowBuffer(first + i);
            const auto done = static_cast<int>(jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(count)));
            if (done == 0) return false;
            for (int i = 0; i < done; ++i) sink.rowDone(first + i);
        }
    }
    // Rows left unread end the decode early.
    if (cinfo.output_scanline < cinfo.output_height)
        jpeg_abort_decompress(&cinfo);
    else
        jpeg_finish_decompress(&cinfo);
    return true;
}

// The frame that setjmp returns to holds only trivially destructible
// locals; the sink lives in the caller.
[[gnu::noinline]] bool DecodeGuarded(std::span<const uint8_t> file, std::span<const RowBand> bands, RowSink& sink) {
    jpeg_decompress_struct cinfo{};
    JumpingErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.emit_message = IgnoreMessage;
    volatile bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        ok = DecodeInto(file, cinfo, bands, sink);
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace

bool DecodeJpegRows(std::span<const uint8_t> file, std::span<const RowBand> bands, RowSink& sink) {
    return !file.empty() && DecodeGuarded(file, bands, sink);
}

std::optional<SkinImage> DecodeJpeg(std::span<const uint8_t> file) {
    SkinImageSink sink;
    if (!DecodeJpegRows(file, {}, sink)) return std::nullopt;
    return std::move(sink.image);
}

}  // namespace varkel
