#pragma once

#include "ByteKit/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace MediaKit {

// Reads the segment structure of JPEG files held in memory, judges whether they are whole, cut off or
// damaged, and mends them. Offsets count from the first byte of the given bytes; nothing here reads past them.
class JPEGRepair {
public:
    using Data = std::span<const std::uint8_t>;

    // One marker segment: 0xFF, the marker, the 16-bit length and the body (2 + length bytes).
    struct Segment {
        std::uint8_t marker = 0;
        std::size_t offset = 0;
        ByteKit::Bytes bytes;
        bool operator==(const Segment&) const = default;
    };

    struct Dimensions {
        int width = 0;
        int height = 0;
        bool operator==(const Dimensions&) const = default;
    };

    // The readable header of a JPEG file: the segments between the start of image and the first start of
    // scan, that start of scan, and where its entropy-coded data begins.
    struct Header {
        std::vector<Segment> segments;
        Segment sos;
        std::size_t scanStart = 0;

        // Every start-of-frame marker (0xC4, 0xC8 and 0xCC are not frame headers).
        static const std::set<std::uint8_t>& frameMarkers();

        std::vector<Segment> all(const std::set<std::uint8_t>& markers) const;
        std::optional<Segment> frame() const;
        std::optional<Dimensions> dimensions() const;
        // The frame is there, and so is every table the first scan needs.
        bool isComplete() const;
    };

    enum class TableKind { quantization, huffman };
    enum class Diagnosis { healthy, truncated, damagedHeader, notJPEG };

    struct Result {
        enum class Fix { none, closedEnd, rebuiltHeader };
        Fix fix = Fix::none;
        int width = 0;
        int height = 0;
        std::vector<std::string> borrowed; // what came from the reference photo
        bool incomplete = false;           // the end of image had to be closed
        bool operator==(const Result&) const = default;
    };

    struct MainScan {
        Segment sos;
        std::size_t scanStart = 0;
    };

    static std::optional<Header> parseHeader(Data data);

    // The last non-zero byte is the 0xD9 of an end-of-image marker.
    static bool hasEnd(Data data);

    // Where the end-of-image marker that closes the scans from `scanStart` ends: the walk steps over
    // restart markers, fill bytes and the segments that may stand between scans. Nothing when the data runs
    // out or a foreign marker comes first.
    static std::optional<std::size_t> endOfImage(Data data, std::size_t scanStart);

    // The picture is closed: its scans reach an end of image (data may follow), or its last byte is one.
    static bool isClosed(Data data, std::size_t scanStart);

    // The bytes from `start` up to the first marker that ends entropy-coded data (or the end of the data).
    static std::size_t entropyLength(Data data, std::size_t start);

    // The start of scan with the most picture data after it (at least 64 bytes), found without a header.
    static std::optional<MainScan> findMainScan(Data data);

    static std::set<int> tableIDs(const std::vector<Segment>& segments, TableKind kind);
    static std::set<int> neededQuantIDs(const Segment& frame);
    // The Huffman tables a scan uses under a frame of the given kind: none for arithmetic coding; in
    // progressive frames DC tables only for first DC scans and AC tables only for AC scans.
    static std::set<int> neededHuffmanIDs(const Segment& sos, std::uint8_t frameMarker);

    Diagnosis diagnose(Data data) const;

    // Closes a cut-off photo or rebuilds a damaged header from `reference`. Every mended result is parsed
    // again and test-decoded before it is returned. Throws MediaError::unsupported.
    std::pair<ByteKit::Bytes, Result> repair(Data data, std::optional<Data> reference) const;

    // Drops trailing zeros (and a dangling 0xFF) and appends an end-of-image marker.
    static ByteKit::Bytes closeEnd(Data data);

    // Header segments (frame, tables, restart interval) that survive before `limit`, after the last end of
    // image in front of it.
    static std::vector<Segment> salvageSegments(Data data, std::size_t limit);

private:
    std::pair<ByteKit::Bytes, Result> rebuildHeader(Data data, std::optional<Data> reference) const;
};

} // namespace MediaKit
