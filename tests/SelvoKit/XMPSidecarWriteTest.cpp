/*
 * Checks writing a rating to disk next to a picture: a missing sidecar is created, an existing one
 * is merged into, and one that already reads as the rating isn't touched. Text that can't be used
 * raises a Failure naming the sidecar and leaves the file as it was, while a failing file system
 * raises a system_error. The last test lets exiftool make the sidecars and then has exiftool and
 * xmllint read the merged result.
 */
#include "SelvoKit/XMPSidecar.h"
#include "SelvoKit/XMPSidecarFailure.h"

#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <system_error>

namespace XMPSidecar = SelvoKit::XMPSidecar;
using SelvoKit::Rating;
using Flag = Rating::Flag;
using Label = Rating::Label;

namespace {

// The word struct is needed here, because the system header gives a function the same name as the
// type.
struct stat statusOf(const std::filesystem::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return status;
}

} // namespace

TEST(XMPSidecarWrite, MissingSidecarGetsAFreshPacket) {
    TestSupport::TempDir folder;
    const Rating rating{3, Flag::pick, Label::red};
    // Takes the picture's path, which doesn't have to exist, and derives the sidecar's path from
    // it.
    XMPSidecar::write(rating, folder / "IMG_0001.CR3");
    EXPECT_EQ(TestSupport::fileText(folder / "IMG_0001.xmp"), XMPSidecar::fresh(rating));
    EXPECT_EQ(XMPSidecar::read(folder / "IMG_0001.xmp"), rating);

    // The JPEG shares the raw file's sidecar, so this merges into the packet written above. The
    // one star is lost to the reject.
    XMPSidecar::write(Rating{1, Flag::reject, Label::none}, folder / "IMG_0001.JPG");
    EXPECT_EQ(XMPSidecar::read(folder / "IMG_0001.xmp"), (Rating{0, Flag::reject, Label::none}));
}

TEST(XMPSidecarWrite, SidecarThatAlreadyReadsAsTheRatingIsLeftAlone) {
    TestSupport::TempDir folder;
    // Single quotes and an unknown label: a merge would change these bytes.
    const std::string text = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='" +
                             std::string(XMPSidecar::rdfNamespace) + "'><rdf:Description rdf:about='' xmlns:xmp='" +
                             std::string(XMPSidecar::xmpNamespace) +
                             "' xmp:Rating='2' xmp:Label='Orange'/></rdf:RDF></x:xmpmeta>";
    const auto sidecar = folder.write("IMG_0002.xmp", text);
    const auto before = statusOf(sidecar);
    // The unknown label Orange reads as no label, so the sidecar already equals this rating.
    XMPSidecar::write(Rating{2, Flag::none, Label::none}, folder / "IMG_0002.NEF");
    EXPECT_EQ(TestSupport::fileText(sidecar), text);
    // The same text alone would not show that no write took place: a file swapped for a new one of
    // equal content would have another inode.
    EXPECT_EQ(statusOf(sidecar).st_ino, before.st_ino) << "not replaced";

    // A reject keeps no stars in its sidecar: one written for a reject with stars already reads as it.
    XMPSidecar::write(Rating{3, Flag::reject, Label::none}, folder / "IMG_0004.NEF");
    const auto rejected = statusOf(folder / "IMG_0004.xmp");
    XMPSidecar::write(Rating{3, Flag::reject, Label::none}, folder / "IMG_0004.NEF");
    EXPECT_EQ(statusOf(folder / "IMG_0004.xmp").st_ino, rejected.st_ino);

    // An editor's sidecar without any rating reads as the empty rating.
    const auto developOnly = folder.write("IMG_0003.xmp", "<x:xmpmeta/>");
    XMPSidecar::write(Rating{}, folder / "IMG_0003.NEF");
    EXPECT_EQ(TestSupport::fileText(developOnly), "<x:xmpmeta/>");

    // A rating that differs does lead to a merge, which still keeps the foreign label with its
    // single quotes.
    XMPSidecar::write(Rating{4, Flag::none, Label::none}, folder / "IMG_0002.NEF");
    EXPECT_EQ(XMPSidecar::read(sidecar), (Rating{4, Flag::none, Label::none}));
    EXPECT_NE(TestSupport::fileText(sidecar).find("xmp:Label='Orange'"), std::string::npos);
}

TEST(XMPSidecarWrite, UnusableSidecarIsLeftUntouchedAndReported) {
    TestSupport::TempDir folder;
    const std::string noDescription = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    const std::string latin1 = "<rdf:Description xmp:Label=\"Caf\xE9\"/>";
    // The length keeps the zero bytes, which would otherwise end the string after the first
    // character.
    const std::string utf16("<\0x\0:\0", 6);
    const std::string broken = "<rdf:Description rdf:about=\"\" xmp:Rating=\"2\"/>"; // no declarations
    struct Case {
        const char* name;
        std::string text;
        XMPSidecar::Failure::Kind kind;
    };
    // The first three can't be taken as XMP: no description, not UTF-8, or UTF-16. The last has a
    // description to write into but uses prefixes that nothing declares, so it fails only at the
    // merge.
    const Case cases[] = {
        {"a.xmp", noDescription, XMPSidecar::Failure::Kind::notXMP},
        {"b.xmp", latin1, XMPSidecar::Failure::Kind::notXMP},
        {"c.xmp", utf16, XMPSidecar::Failure::Kind::notXMP},
        {"d.xmp", broken, XMPSidecar::Failure::Kind::cannotMerge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sidecar = folder.write(c.name, c.text);
        try {
            // The path already ends in .xmp, so the sidecar derived from it is the same file.
            XMPSidecar::write(Rating{5, Flag::pick, Label::none}, sidecar);
            // Reached only when write returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const XMPSidecar::Failure& failure) {
            EXPECT_EQ(failure.kind(), c.kind);
            EXPECT_EQ(failure.sidecar(), sidecar);
        }
        // Checked after the failure, so it also catches a write that destroys the file before
        // reporting.
        EXPECT_EQ(TestSupport::fileText(sidecar), c.text);
    }
    EXPECT_STREQ(XMPSidecar::Failure::notXMP("/card/a.xmp").what(),
                 "The sidecar /card/a.xmp isn't XMP text Selvo can read, so it was left as it is.");
}

TEST(XMPSidecarWrite, FailedWriteIsTheSystemsError) {
    TestSupport::TempDir folder;
    try {
        // The folder "gone" is never created, so there is no sidecar to read and no place to put
        // one.
        XMPSidecar::write(Rating{1, Flag::none, Label::none}, folder / "gone" / "IMG_1.CR3");
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        // The message names the sidecar, not the picture that was passed in, followed by the
        // system's own text.
        EXPECT_EQ(std::string(error.what()),
                  "Couldn't write " + (folder / "gone" / "IMG_1.xmp").string() + ": No such file or directory");
    }
}

// Sidecars as exiftool writes them: two descriptions, single quotes, element properties.
TEST(XMPSidecarWrite, MergesIntoExiftoolSidecarsThatExiftoolAndXmllintStillRead) {
    // Both programs are needed, so the whole test is skipped if either is missing.
    for (const auto* tool : {"exiftool", "xmllint"}) {
        if (!TestSupport::hasProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    struct Case {
        Rating rating;
        const char* stars;
        // "-" is what exiftool prints for a tag that isn't there: the first case sets no label, so
        // the Red in the file has to go.
        const char* label;
        // Selvo's keyword comes before the existing one, and without a flag only Holiday is left.
        const char* subjects;
    };
    const Case cases[] = {
        {Rating{4, Flag::pick, Label::none}, "4", "-", "Selvo Pick, Holiday"},
        {Rating{2, Flag::reject, Label::blue}, "-1", "Blue", "Selvo Reject, Holiday"},
        {Rating{5, Flag::none, Label::green}, "5", "Green", "Holiday"},
    };
    TestSupport::TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        const auto sidecar = folder / "IMG_0001.xmp";
        // The cases share one name, and exiftool's -o refuses to write over an existing file.
        std::filesystem::remove(sidecar);
        const auto made = TestSupport::runProgram({"exiftool", "-q", "-XMP-xmp:Rating=3", "-XMP-xmp:Label=Red",
                                                   "-XMP-dc:Subject=Holiday", "-o", sidecar.string()});
        ASSERT_EQ(made.exitCode, 0) << made.errors;

        XMPSidecar::write(c.rating, folder / "IMG_0001.CR3");

        // xmllint ends with an error code when the merged text is no longer well-formed.
        const auto check = TestSupport::runProgram({"xmllint", "--noout", sidecar.string()});
        EXPECT_EQ(check.exitCode, 0) << check.errors;
        // -s3 prints bare values, one to a line, and -f makes absent tags print too, so there is
        // one line for each of the three tags in the order asked.
        const auto read = TestSupport::runProgram(
            {"exiftool", "-s3", "-f", "-XMP-xmp:Rating", "-XMP-xmp:Label", "-XMP-dc:Subject", sidecar.string()});
        ASSERT_EQ(read.exitCode, 0) << read.errors;
        EXPECT_EQ(read.output, std::string(c.stars) + "\n" + c.label + "\n" + c.subjects + "\n");
    }
}
