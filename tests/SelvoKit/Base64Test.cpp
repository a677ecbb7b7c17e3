/*
 * Compares the encoder's output with that of the installed base64 program on the same seeded
 * random bytes.
 */
#include "SelvoKit/Base64.h"

#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(Base64, MatchesTheCoreutilsEncoderOnOneLine) {
    if (!TestSupport::hasProgram("base64")) GTEST_SKIP() << "base64 is not installed";
    TestSupport::TempDir dir;
    std::mt19937 random(7);
    // Lengths 0 to 5 go through each padding case. 57 bytes make exactly 76 characters, the width
    // at which the program breaks lines unless `-w0` is given.
    for (const std::size_t length : {0, 1, 2, 3, 4, 5, 57, 58, 76, 77, 1000, 65537}) {
        std::string bytes(length, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(random());
        const auto file = dir.write("bytes-" + std::to_string(length), bytes);
        const auto peer = TestSupport::runProgram({"base64", "-w0", file.string()});
        ASSERT_EQ(peer.exitCode, 0);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        EXPECT_EQ(SelvoKit::base64({data, bytes.size()}), peer.output) << length << " bytes";
    }
}
