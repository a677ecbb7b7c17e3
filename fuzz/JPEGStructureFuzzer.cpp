// Runs every structure tool, the diagnosis and the repair over the input; the second half of the input
// serves as the reference photo.

#include "MediaKit/JPEGRepair.h"
#include "MediaKit/MediaError.h"

// Results of the header helpers and of the end-of-image tools are discarded, so those calls only
// exercise the parsing. Invariants are checked for the main scan and for the repair, whose output
// is diagnosed again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using MediaKit::JPEGRepair;
    const JPEGRepair::Data data(bytes, size);

    if (const auto header = JPEGRepair::parseHeader(data)) {
        (void)header->dimensions();
        (void)header->isComplete();
        (void)JPEGRepair::tableIDs(header->segments, JPEGRepair::TableKind::quantization);
        (void)JPEGRepair::tableIDs(header->segments, JPEGRepair::TableKind::huffman);
        for (const auto& segment : header->segments) (void)JPEGRepair::neededQuantIDs(segment);
        (void)JPEGRepair::neededHuffmanIDs(header->sos, header->frame() ? header->frame()->marker : 0xC0);
        (void)JPEGRepair::endOfImage(data, header->scanStart);
    }
    // The scan data may begin at the very end of the input, leaving it empty, but must come after
    // the start of its SOS segment.
    if (const auto scan = JPEGRepair::findMainScan(data)) {
        if (scan->scanStart > size || scan->sos.offset >= scan->scanStart) __builtin_trap();
        (void)JPEGRepair::salvageSegments(data, scan->sos.offset);
    }
    (void)JPEGRepair::hasEnd(data);
    (void)JPEGRepair::closeEnd(data);
    (void)JPEGRepair().diagnose(data);

    // The first pass repairs without a reference; the second passes a view from size / 2, so 5
    // input bytes give a 3-byte reference starting at offset 2.
    for (const auto& reference : {std::optional<JPEGRepair::Data>{}, std::optional(data.subspan(size / 2))}) {
        try {
            const auto [repaired, result] = JPEGRepair().repair(data, reference);
            if (result.fix != JPEGRepair::Result::Fix::none && JPEGRepair().diagnose(repaired) != JPEGRepair::Diagnosis::healthy)
                __builtin_trap();
        } catch (const MediaKit::MediaError&) {
        }
    }
    return 0;
}
