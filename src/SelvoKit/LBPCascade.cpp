/*
 * Loads a boosted cascade from XML and judges picture windows with it. Expat's callbacks drive a
 * Reader, which keeps the path of open elements, gathers their text and converts a leaf when its
 * element closes. The Reader's complete() is the gate between the two halves: parse() hands out
 * only a cascade that passed it, and accepts() relies on that when it indexes features and places
 * blocks without checks of its own. In accepts() each stump turns nine block sums into an 8-bit
 * pattern and adds one of two values to its stage's total.
 */
#include "SelvoKit/LBPCascade.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace SelvoKit {
namespace {

// The trainer's stage thresholds are compared a little below their written value.
constexpr float thresholdSlack = 1e-5f;

// Whitespace-separated numbers; absent when any token is not one.
template <class Number>
std::optional<std::vector<Number>> numbers(std::string_view text) {
    // Blank text gives an empty list, not an absent one, so callers check the count as well.
    // from_chars ignores the locale, so "0.5" reads the same everywhere.
    std::vector<Number> values;
    std::size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string_view::npos) return values;
        const auto end = std::min(text.find_first_of(" \t\r\n", at), text.size());
        Number value{};
        const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, value);
        // The token must be used up to its end: "12x" fails although 12 could be read from it, and
        // so does a number out of the type's range.
        if (error != std::errc() || stop != text.data() + end) return std::nullopt;
        values.push_back(value);
        at = end;
    }
}

} // namespace

// The state of one parse. List items are all named "_" in this format, so an element's meaning
// comes from the names of its ancestors.
struct LBPCascade::Reader {
    LBPCascade cascade;
    std::vector<std::string> path; // names of the open elements
    std::string text;
    std::string stageType;
    std::string featureType;
    // Once set, read() is no longer called and complete() refuses the cascade. Parsing itself runs
    // on, so the path stays balanced.
    bool failed = false;

    bool parentIs(std::string_view name) const { return path.size() >= 2 && path[path.size() - 2] == name; }
    bool grandparentIs(std::string_view name) const { return path.size() >= 3 && path[path.size() - 3] == name; }

    void start(std::string name) {
        path.push_back(std::move(name));
        // Drops the white space between a parent's tag and its first child, so that a leaf sees
        // its own text only.
        text.clear();
        if (path.back() != "_") return;
        if (parentIs("stages")) cascade.stages.emplace_back();
        if (parentIs("weakClassifiers")) {
            // A stump must lie at stages / _ / weakClassifiers / _. The stage it joins was added
            // when the outer "_" opened, so stages.back() exists here.
            if (grandparentIs("_") && path.size() >= 4 && path[path.size() - 4] == "stages")
                cascade.stages.back().stumps.emplace_back();
            else
                failed = true;
        }
    }

    void end() {
        // The path still ends with the closing element here, which parentIs() and grandparentIs()
        // count on; it is popped afterwards.
        if (!failed) read(path.back());
        path.pop_back();
        text.clear();
    }

    // The value of a leaf element that the cascade is made of; other elements are ignored.
    void read(const std::string& name) {
        if (parentIs("cascade")) {
            if (name == "stageType") stageType = trimmed();
            if (name == "featureType") featureType = trimmed();
            // A missing or malformed size becomes 0, which complete() refuses.
            if (name == "width") cascade.width = single<int>().value_or(0);
            if (name == "height") cascade.height = single<int>().value_or(0);
        } else if (name == "stageThreshold" && grandparentIs("stages")) {
            const auto value = single<float>();
            // The slack lets a total pass that equals the written threshold but came out slightly
            // lower through rounding of the float sums.
            if (value) cascade.stages.back().threshold = *value - thresholdSlack;
            // Cannot clear an earlier failure, since read() runs only while none is set.
            failed = !value;
        } else if (name == "internalNodes" && grandparentIs("weakClassifiers")) {
            readNodes();
        } else if (name == "leafValues" && grandparentIs("weakClassifiers")) {
            readLeaves();
        } else if (name == "rect" && grandparentIs("features")) {
            readBlock();
        }
    }

    std::string trimmed() const {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return {};
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    template <class Number>
    std::optional<Number> single() const {
        const auto values = numbers<Number>(text);
        if (!values || values->size() != 1) return std::nullopt;
        return values->front();
    }

    // "0 -1 feature" and the 8 words of the pattern set: a stump of depth 1.
    void readNodes() {
        // Read as long long so that a word may be written signed or unsigned: -1 becomes
        // 0xFFFFFFFF in the cast below, just as 4294967295 does.
        const auto values = numbers<long long>(text);
        auto& stump = cascade.stages.back().stumps.back();
        // 11 numbers: two child links, the feature and 8 words. The links 0 and -1 name leaves 0
        // and 1; other links would mean a deeper tree, which a Stump cannot hold.
        if (!values || values->size() != 11 || (*values)[0] != 0 || (*values)[1] != -1) {
            failed = true;
            return;
        }
        stump.feature = static_cast<int>((*values)[2]);
        for (std::size_t i = 0; i < 8; ++i) stump.codes[i] = static_cast<std::uint32_t>((*values)[3 + i]);
    }

    void readLeaves() {
        const auto values = numbers<float>(text);
        if (!values || values->size() != 2) {
            failed = true;
            return;
        }
        auto& stump = cascade.stages.back().stumps.back();
        // Leaf 0 is for patterns whose bit is set, leaf 1 for the others.
        stump.inside = (*values)[0];
        stump.outside = (*values)[1];
    }

    void readBlock() {
        const auto values = numbers<int>(text);
        if (!values || values->size() != 4) {
            failed = true;
            return;
        }
        // The position in this list is the number that stumps refer to, so the order of the file
        // must be kept.
        cascade.features.push_back({(*values)[0], (*values)[1], (*values)[2], (*values)[3]});
    }

    // A cascade every window of which can be judged: known types, blocks inside the window, stumps naming
    // existing features.
    bool complete() const {
        // Runs after the whole document is read, because stumps may name features that come later
        // in the file.
        if (failed || stageType != "BOOST" || featureType != "LBP") return false;
        if (cascade.width < 3 || cascade.height < 3 || cascade.stages.empty()) return false;
        for (const auto& block : cascade.features) {
            // The block is one cell of a 3 × 3 grid, so the grid spans three times its size. In a
            // window 24 wide, a block 7 wide fits at x = 3 (3 + 21 = 24) but not at x = 4.
            if (block.x < 0 || block.y < 0 || block.width < 1 || block.height < 1 ||
                block.x + 3 * block.width > cascade.width || block.y + 3 * block.height > cascade.height)
                return false;
        }
        for (const auto& stage : cascade.stages) {
            if (stage.stumps.empty()) return false;
            for (const auto& stump : stage.stumps) {
                if (stump.feature < 0 || stump.feature >= static_cast<int>(cascade.features.size())) return false;
            }
        }
        return true;
    }
};

std::optional<LBPCascade> LBPCascade::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) return std::nullopt;
    return parse(content.str());
}

std::optional<LBPCascade> LBPCascade::parse(std::string_view xml) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                            &XML_ParserFree);
    if (!parser) return std::nullopt;
    Reader reader;
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(
        parser.get(), [](void* data, const XML_Char* name, const XML_Char**) { static_cast<Reader*>(data)->start(name); },
        [](void* data, const XML_Char*) { static_cast<Reader*>(data)->end(); });
    // Expat may deliver one text in several pieces, so they are appended; start() and end() empty
    // the buffer.
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
        static_cast<Reader*>(data)->text.append(text, static_cast<std::size_t>(length));
    });
    // XML_Parse takes its length as an int, so a longer text is refused before the cast.
    if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK)
        return std::nullopt;
    if (!reader.complete()) return std::nullopt;
    return std::move(reader.cascade);
}

bool LBPCascade::accepts(const IntegralImage& sums, int x, int y) const {
    if (x < 0 || y < 0 || x + width > sums.width() || y + height > sums.height()) return false;
    for (const auto& stage : stages) {
        float total = 0;
        for (const auto& stump : stage.stumps) {
            const auto& block = features[static_cast<std::size_t>(stump.feature)];
            // The sum of the block at a column and row of the grid, each 0 to 2. All nine blocks
            // have the same area, so their sums compare like their means.
            const auto at = [&](int column, int row) {
                return sums.sum(x + block.x + column * block.width, y + block.y + row * block.height, block.width,
                                block.height);
            };
            const auto centre = at(1, 1);
            // Clockwise from the top-left block, the highest bit first.
            const int code = (at(0, 0) >= centre) << 7 | (at(1, 0) >= centre) << 6 | (at(2, 0) >= centre) << 5 |
                             (at(2, 1) >= centre) << 4 | (at(2, 2) >= centre) << 3 | (at(1, 2) >= centre) << 2 |
                             (at(0, 2) >= centre) << 1 | (at(0, 1) >= centre);
            // The upper 3 bits of the pattern choose the word and the lower 5 the bit in it:
            // pattern 200 is 6 × 32 + 8, so bit 8 of codes[6].
            const bool inside = stump.codes[static_cast<std::size_t>(code >> 5)] & (1u << (code & 31));
            total += inside ? stump.inside : stump.outside;
        }
        // The first stage that falls short ends the work for this window; the later stages are not
        // computed.
        if (total < stage.threshold) return false;
    }
    return true;
}

} // namespace SelvoKit
