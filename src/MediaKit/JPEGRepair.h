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

    // The first scan of the picture with the most picture data over all its scans (at least 64 bytes), found
    // without a header. Pictures embedded in the application segments at the start of the file do not count.
    static std::optional<MainScan> findMainScan(Data data);

    static std::set<int> tableIDs(const std::vector<Segment>& segments, TableKind kind);
    static std::set<int> neededQuantIDs(const Segment& frame);
    // The Huffman tables a scan uses under a frame of the given kind: none for arithmetic coding; in
    // progressive frames DC tables only for first DC scans and AC tables only for AC scans.
    static std::set<int> neededHuffmanIDs(const Segment& sos, std::uint8_t frameMarker);

    // Healthy or truncated only when the photo's own header is complete and its picture, closed where it is
    // cut off, decodes without damage.
    Diagnosis diagnose(Data data) const;

    // Closes a cut-off photo or rebuilds a damaged header from `reference`. Every result is parsed again and
    // must decode without damage (only a cut-off picture may stop short). Throws MediaError::unsupported.
    std::pair<ByteKit::Bytes, Result> repair(Data data, std::optional<Data> reference) const;

    // Drops trailing zeros (and a dangling 0xFF) and appends an end-of-image marker.
    static ByteKit::Bytes closeEnd(Data data);

    // Header segments (frame, tables, restart interval) that survive before `limit`, after the last end of
    // image and after the picture data of any scan in front of it: each reads whole, or ends where the next
    // marker or `limit` begins.
    static std::vector<Segment> salvageSegments(Data data, std::size_t limit);

private:
    // The photo mended with its own complete header: unchanged when it is closed, closed when it is cut off.
    // Nothing when the header is incomplete or the picture then does not decode without damage.
    static std::optional<std::pair<ByteKit::Bytes, Result>> withOwnHeader(Data data);
    std::pair<ByteKit::Bytes, Result> rebuildHeader(Data data, std::optional<Data> reference) const;
};

} // namespace MediaKit
