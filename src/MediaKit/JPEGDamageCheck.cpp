#include "MediaKit/JPEGDamageCheck.h"

#include "MediaKit/JPEGDecodeCheck.h"
#include "MediaKit/JPEGMarkers.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace MediaKit {
namespace {

constexpr int maxScans = 500;

// libjpeg hands back its error manager; the jump target and the verdict so far travel with it.
struct Watcher {
    jpeg_error_mgr manager{};
    jpeg_progress_mgr progress{};
    std::jmp_buf failed{};
    JPEGDamage found = JPEGDamage::none;
};

Watcher& watcherOf(j_common_ptr info) { return *reinterpret_cast<Watcher*>(info->err); }

JPEGDamage damageOf(const jpeg_error_mgr& warning) {
    switch (warning.msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
        return JPEGDamage::none; // metadata, not pixels
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_ARITH_BAD_CODE: // the arithmetic decoder reads a cut-off picture's missing data as zeros
        return JPEGDamage::cutOff;
    case JWRN_MUST_RESYNC: // the end of image where the next restart marker belongs: cut off there
        return warning.msg_parm.i[0] == JPEGMarkers::eoi ? JPEGDamage::cutOff : JPEGDamage::damaged;
    default:
        return JPEGDamage::damaged;
    }
}

[[noreturn]] void fail(j_common_ptr info) { std::longjmp(watcherOf(info).failed, 1); }

void note(j_common_ptr info, int level) {
    if (level >= 0) return; // trace messages
    Watcher& watcher = watcherOf(info);
    ++watcher.manager.num_warnings;
    watcher.found = std::max(watcher.found, damageOf(watcher.manager));
}

void countScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > maxScans) fail(info);
}

} // namespace

JPEGDamage jpegDamage(std::span<const std::uint8_t> jpeg) {
    if (jpeg.empty()) return JPEGDamage::damaged;
    jpeg_decompress_struct info{};
    Watcher watcher;
    info.err = jpeg_std_error(&watcher.manager);
    watcher.manager.error_exit = fail;
    watcher.manager.emit_message = note;
    watcher.progress.progress_monitor = countScans;

    // Only libjpeg's own state lives past this point, so the jump back skips no destructor.
    if (setjmp(watcher.failed)) {
        jpeg_destroy_decompress(&info);
        return JPEGDamage::damaged;
    }
    jpeg_create_decompress(&info);
    info.progress = &watcher.progress;
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        std::uint64_t{info.image_width} * info.image_height > maxDecodedPixels)
        fail(reinterpret_cast<j_common_ptr>(&info));

    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    const auto rowSize = info.output_width * static_cast<JDIMENSION>(info.output_components);
    const auto rowCount = static_cast<JDIMENSION>(info.rec_outbuf_height);
    const JSAMPARRAY rows =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowSize, rowCount);
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, rowCount);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return watcher.found;
}

} // namespace MediaKit
