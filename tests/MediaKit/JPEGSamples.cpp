/*
 * Makes JPEG test data by writing bytes to a temporary directory, running cjpeg, djpeg or exiftool
 * on the files and reading the result back. encoded() is the starting point, and cameraPhoto()
 * calls it twice, for the photo and for its thumbnail. The editing helpers run no program: they
 * return a changed copy and leave the caller's picture as it was.
 */
#include "JPEGSamples.h"

#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>


namespace JPEGSamples {
namespace {

std::filesystem::path written(const TestSupport::TempDir& dir, const char* name, const ByteKit::Bytes& bytes) {
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
}

} // namespace

ByteKit::Bytes encoded(const std::vector<std::string>& options, int width, int height, int variant) {
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ByteKit::Bytes ppm(header.begin(), header.end());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The disc has radius 10, the root of 100, and is centred a third across and halfway
            // down: at (21, 24) in a 64 × 48 picture.
            const bool disc = (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) < 100;
            // The cast wraps modulo 256: at x = 63 of 64 the gradient gives 251, and variant 1
            // makes that 291, stored as 35.
            ppm.push_back(static_cast<std::uint8_t>(x * 255 / width + variant * 40));
            ppm.push_back(static_cast<std::uint8_t>(disc ? 230 : y * 255 / height));
            ppm.push_back(static_cast<std::uint8_t>(((x / 8 + y / 8 + variant) % 2) * 160));
        }
    }
    TestSupport::TempDir dir;
    const auto input = written(dir, "in.ppm", ppm);
    const auto output = dir / "out.jpg";
    std::vector<std::string> arguments{"cjpeg"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-outfile", output.string(), input.string()});
    const auto result = TestSupport::runProgram(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return TestSupport::fileBytes(output);
}

ByteKit::Bytes cameraPhoto(const std::vector<std::string>& options, int width, int height, int variant) {
    TestSupport::TempDir dir;
    const auto photo = written(dir, "photo.jpg", encoded(options, width, height, variant));
    const auto thumbnail = written(dir, "thumbnail.jpg", encoded({}, width / 4, height / 4, variant));
    // One exiftool run does two jobs, split by -execute. The thumbnail must lose its JFIF segment
    // first, because the second job copies that file into the photo's Exif data.
    const auto result = TestSupport::runProgram({"exiftool", "-q", "-overwrite_original", "-JFIF:all=",
                                                 thumbnail.string(), "-execute", "-q", "-overwrite_original",
                                                 "-JFIF:all=", "-Make=Canon", "-Model=Canon EOS 20D",
                                                 "-ThumbnailImage<=" + thumbnail.string(), photo.string()});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return TestSupport::fileBytes(photo);
}

ByteKit::Bytes decodedByDjpeg(const ByteKit::Bytes& jpeg) {
    TestSupport::TempDir dir;
    const auto input = written(dir, "in.jpg", jpeg);
    const auto output = dir / "out.pnm";
    const auto result = TestSupport::runProgram({"djpeg", "-pnm", "-outfile", output.string(), input.string()});
    // djpeg exits with 2 after warnings about damaged picture data, having written the picture.
    return result.exitCode == 0 || result.exitCode == 2 ? TestSupport::fileBytes(output) : ByteKit::Bytes{};
}

std::string djpegTrace(const ByteKit::Bytes& jpeg) {
    TestSupport::TempDir dir;
    const auto input = written(dir, "in.jpg", jpeg);
    const auto result =
        TestSupport::runProgram({"djpeg", "-verbose", "-verbose", "-outfile", (dir / "out.pnm").string(), input.string()});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.errors;
}

ByteKit::Bytes withBadHuffmanCodes(ByteKit::Bytes jpeg, std::size_t from, std::size_t to) {
    // Works in whole pairs: from 10 to 15 rewrites bytes 10 to 13 and leaves byte 14. The caller
    // keeps `to` within the data.
    for (std::size_t at = from; at + 1 < to; at += 2) {
        jpeg[at] = 0xFF;
        jpeg[at + 1] = 0x00;
    }
    return jpeg;
}

ByteKit::Bytes withTablesBetweenScansLost(ByteKit::Bytes jpeg) {
    for (std::size_t at = find(jpeg, 0xDA); at + 1 < jpeg.size(); ++at) {
        // 0xEE is an application marker, so a reader steps over the segment by its unchanged
        // length. Coded picture data can't match by chance, as a 0xFF there is followed by 0x00 or
        // belongs to a marker.
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC4) jpeg[at + 1] = 0xEE;
    }
    return jpeg;
}

ByteKit::Bytes prefix(const ByteKit::Bytes& data, std::size_t n) {
    return ByteKit::Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
}

ByteKit::Bytes segment(std::uint8_t marker, const ByteKit::Bytes& body) {
    // A 9-byte body gives 11, written as 0x00 0x0B. The body may have at most 65533 bytes for the
    // length to fit.
    const std::size_t length = body.size() + 2;
    ByteKit::Bytes bytes{0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::size_t find(const ByteKit::Bytes& jpeg, std::uint8_t marker, std::size_t from) {
    // Compares byte pairs without following segment lengths, so a match may lie inside a segment,
    // such as in the thumbnail an Exif segment holds.
    for (std::size_t at = from; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == marker) return at;
    }
    ADD_FAILURE() << "no marker " << int(marker);
    return jpeg.size();
}

} // namespace JPEGSamples
