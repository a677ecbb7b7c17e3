/*
 * Turns the box tree of a movie file into a Movie that tells where samples lie, without reading
 * the samples themselves. layout sorts out the top-level boxes, parse requires an index among
 * them, and parseMoov builds the movie from it, one track box at a time. A track lacking a needed
 * header is dropped and a short movie header leaves the defaults, while a missing index throws.
 * One sample budget is shared by the tracks in file order, so what one uses is gone for the next.
 */
#include "MediaKit/MovieParser.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/SampleTables.h"

#include <algorithm>
#include <limits>
#include <span>

namespace MediaKit::MovieParser {
namespace {

using Bytes = std::span<const std::uint8_t>;

// However the tables are damaged, a movie holds at most this many samples, and no more than its file has
// bytes (with room for small files whose index outlived their media).
constexpr std::uint64_t mostSamples = std::uint64_t{1} << 27;
constexpr std::uint64_t fewestSamplesAllowed = std::uint64_t{1} << 20;

std::optional<Box> first(const std::vector<Box>& boxes, FourCC type) {
    const auto found = std::find_if(boxes.begin(), boxes.end(), [type](const Box& b) { return b.type == type; });
    if (found == boxes.end()) return std::nullopt;
    return *found;
}

// Descends one level per type and takes the first match at each. It doesn't go back to try a later
// sibling when the rest of the path is missing.
std::optional<Box> find(std::initializer_list<FourCC> path, const Box& box, const BoxReader& reader) {
    std::optional<Box> current = box;
    for (const FourCC type : path) {
        current = first(reader.children(*current), type);
        if (!current) return std::nullopt;
    }
    return current;
}

std::int16_t signed16(Bytes bytes, std::size_t at) { return static_cast<std::int16_t>(be16(bytes, at)); }

struct TrackHeader {
    std::uint32_t trackID = 0;
    double width = 0;
    double height = 0;
    std::optional<TrackPresentation> presentation;
};

// Version 1 stores its times in 64 bits, which moves the track ID from 12 to 20. Width and height
// are the last eight bytes in both versions, so they are read from the end.
std::optional<TrackHeader> trackHeader(Bytes tkhd) {
    const bool wide = !tkhd.empty() && tkhd[0] == 1;
    if (tkhd.size() < (wide ? 24u : 16u)) return std::nullopt;
    TrackHeader header;
    header.trackID = be32(tkhd, wide ? 20 : 12);
    const std::size_t sizeAt = tkhd.size() - 8;
    header.width = be32(tkhd, sizeAt) / 65536.0;
    header.height = be32(tkhd, sizeAt + 4) / 65536.0;
    // Only a header of full length has its presentation read; otherwise the track keeps none. The
    // fields are found backwards from the size: with 84 bytes the size is at 76, the matrix at 40,
    // the volume at 36, the group at 34 and the layer at 32.
    if (tkhd.size() >= (wide ? 96u : 84u)) {
        TrackPresentation look;
        look.flags = be32(tkhd, 0) & 0xFFFFFF;
        const std::size_t matrixAt = sizeAt - 36;
        for (std::size_t i = 0; i < 9; ++i) look.matrix[i] = static_cast<std::int32_t>(be32(tkhd, matrixAt + 4 * i));
        look.volume = be16(tkhd, matrixAt - 4);
        look.alternateGroup = signed16(tkhd, matrixAt - 6);
        look.layer = signed16(tkhd, matrixAt - 8);
        header.presentation = look;
    }
    return header;
}

struct Edit {
    std::int64_t mediaStart = 0;
    std::uint64_t startDelay = 0;
};

// Reduces the edit list to a delay and a media start. Empty edits, with a negative media time, add
// up to the delay; the first real edit gives the start and ends the reading. Edits of 500 at -1
// and 3000 at 1024 give a delay of 500 and a start of 1024.
Edit edit(Bytes elst) {
    Edit result;
    if (elst.size() < 8) return result;
    const bool wide = elst[0] == 1;
    const std::size_t entrySize = wide ? 20 : 12;
    // The announced count is limited to the entries that fit: 32 bytes in version 0 hold at most
    // (32 - 8) / 12 = 2.
    const std::uint64_t count = std::min<std::uint64_t>(be32(elst, 4), (elst.size() - 8) / entrySize);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = 8 + static_cast<std::size_t>(i) * entrySize;
        const std::uint64_t duration = wide ? be64(elst, at) : be32(elst, at);
        const std::int64_t mediaTime = wide ? static_cast<std::int64_t>(be64(elst, at + 8))
                                            : static_cast<std::int32_t>(be32(elst, at + 4));
        if (mediaTime >= 0) {
            result.mediaStart = mediaTime;
            return result;
        }
        if (result.startDelay > std::numeric_limits<std::uint64_t>::max() - duration)
            throw MediaError::malformed("its edit list is implausibly long");
        result.startDelay += duration;
    }
    return result;
}

bool isMediaHeader(FourCC type) {
    for (const FourCC header : {FourCC("vmhd"), FourCC("smhd"), FourCC("nmhd"), FourCC("gmhd"), FourCC("hmhd"),
                                FourCC("sthd")})
        if (type == header) return true;
    return false;
}

Track::Kind kindOf(FourCC handler) {
    if (handler == FourCC("vide")) return Track::Kind::video;
    if (handler == FourCC("soun")) return Track::Kind::audio;
    return Track::Kind::other;
}

// The track in a track box, or nothing when a header it needs is missing or too short to read.
std::optional<Track> parseTrack(const Box& trak, const BoxReader& reader, std::uint64_t& sampleBudget) {
    const std::optional<Box> tkhdBox = find({"tkhd"}, trak, reader);
    const std::optional<Box> mdhdBox = find({"mdia", "mdhd"}, trak, reader);
    const std::optional<Box> hdlrBox = find({"mdia", "hdlr"}, trak, reader);
    const std::optional<Box> stbl = find({"mdia", "minf", "stbl"}, trak, reader);
    if (!tkhdBox || !mdhdBox || !hdlrBox || !stbl) return std::nullopt;

    const std::optional<TrackHeader> header = trackHeader(reader.payload(*tkhdBox));
    const ByteKit::Bytes mdhd = reader.payload(*mdhdBox);
    const bool wideMedia = !mdhd.empty() && mdhd[0] == 1;
    const ByteKit::Bytes hdlr = reader.payload(*hdlrBox);
    // The minimum lengths cover the last field read below: the language ends at 34 or 22, the
    // handler type at 12.
    if (!header || mdhd.size() < (wideMedia ? 34u : 22u) || hdlr.size() < 12) return std::nullopt;

    Track track;
    track.trackID = header->trackID;
    track.width = header->width;
    track.height = header->height;
    track.presentation = header->presentation;
    // In version 1 the wider times move the timescale from 12 to 20 and the language from 20 to
    // 32.
    track.timescale = be32(mdhd, wideMedia ? 20 : 12);
    track.language = be16(mdhd, wideMedia ? 32 : 20);
    track.handler = FourCC(be32(hdlr, 8));
    track.kind = kindOf(track.handler);

    // The edit list is optional; without it the track starts at media time 0 with no delay.
    if (const std::optional<Box> elst = find({"edts", "elst"}, trak, reader)) {
        const Edit found = edit(reader.payload(*elst));
        track.mediaStart = found.mediaStart;
        track.startDelay = found.startDelay;
    }
    if (const std::optional<Box> minf = find({"mdia", "minf"}, trak, reader)) {
        const std::vector<Box> children = reader.children(*minf);
        const auto mediaHeader =
            std::find_if(children.begin(), children.end(), [](const Box& b) { return isMediaHeader(b.type); });
        // Kept with its box header, because the writer copies it unchanged for tracks that are
        // neither video nor audio.
        if (mediaHeader != children.end()) track.mediaHeader = reader.whole(*mediaHeader);
    }

    const SampleTables tables = SampleTables::read(*stbl, reader);
    track.sampleEntry = tables.sampleEntry;
    track.codec = tables.codec;
    track.samples = tables.expand(sampleBudget);
    // The subtraction is unsigned, so it relies on expand giving no more samples than the budget
    // it was passed.
    sampleBudget -= track.samples.size();
    return track;
}

} // namespace

FileLayout layout(const BoxReader& reader) {
    const std::vector<Box> boxes = reader.children(0, reader.size());
    if (boxes.empty()) throw MediaError::notAMovie();
    FileLayout result;
    result.fileSize = reader.size();
    result.ftyp = first(boxes, "ftyp");
    for (const Box& box : boxes) {
        // The first index that isn't cut short wins, so a truncated one doesn't hide a complete
        // one after it.
        if (box.type == FourCC("moov") && !box.truncated && !result.moov) result.moov = box;
        if (box.type == FourCC("mdat")) result.mdats.push_back(box);
    }
    // A truncated index counts here: such a file is still a movie, and parse then reports the
    // index as missing instead of calling the file something else.
    const bool anyMoov = first(boxes, "moov").has_value();
    if (!result.ftyp && !anyMoov && result.mdats.empty()) throw MediaError::notAMovie();
    return result;
}

Movie parse(const BoxReader& reader) {
    const FileLayout found = layout(reader);
    if (!found.moov) throw MediaError::malformed("its index (moov) is missing");
    return parseMoov(*found.moov, reader, found.ftyp ? reader.whole(*found.ftyp) : ByteKit::Bytes());
}

Movie parseMoov(const Box& moov, const BoxReader& reader, ByteKit::Bytes fileType) {
    Movie movie;
    // This timescale stays in force until a movie header long enough to read replaces it.
    movie.timescale = 600;
    movie.fileType = std::move(fileType);
    // The file size is held between the two limits: a file of 50000 bytes may have 1048576
    // samples, one of 10000000 bytes as many as it has bytes, and none more than 134217728.
    std::uint64_t sampleBudget = std::min(mostSamples, std::max(fewestSamplesAllowed, reader.size()));
    for (const Box& child : reader.children(moov)) {
        if (child.type == FourCC("mvhd")) {
            const ByteKit::Bytes mvhd = reader.payload(child);
            const bool wide = !mvhd.empty() && mvhd[0] == 1;
            if (mvhd.size() < (wide ? 24u : 16u)) continue;
            movie.creationTime = wide ? be64(mvhd, 4) : be32(mvhd, 4);
            movie.timescale = be32(mvhd, wide ? 20 : 12);
        } else if (child.type == FourCC("trak")) {
            // An unreadable track is left out and the others are kept, in the order of their
            // boxes.
            if (std::optional<Track> track = parseTrack(child, reader, sampleBudget)) movie.tracks.push_back(std::move(*track));
        } else if (child.type == FourCC("udta")) {
            // If the box occurs more than once, the last one is kept.
            movie.userData = reader.whole(child);
        }
    }
    return movie;
}

} // namespace MediaKit::MovieParser
