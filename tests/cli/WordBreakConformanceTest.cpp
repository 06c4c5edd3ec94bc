// The word-boundary rules against Unicode's own conformance file, WordBreakTest.txt
// (Debian's unicode-data package), read where it is installed.
//
// Departures from the file, each by design (see WordBreaks.h):
//   - the apostrophe: lines with U+0027 or U+2019 expect it to join letters, which it never
//     does here, so they are left out.
#include "WordBreaks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

constexpr const char* testFile = "/usr/share/unicode/auxiliary/WordBreakTest.txt";

TEST(WordBreakConformance, AgreesWithWordBreakTest) {
    std::ifstream in(testFile);
    ASSERT_TRUE(in) << testFile << " is missing: scripts/setup.sh installs it (unicode-data)";
    std::size_t checked = 0, departures = 0;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::istringstream fields(line);
        std::vector<std::uint8_t> classes;
        std::vector<bool> expected;
        bool departs = false;
        for (std::string field; fields >> field;) {
            if (field == "\xC3\xB7" || field == "\xC3\x97") {  // ÷ or ×
                expected.push_back(field == "\xC3\xB7");
                continue;
            }
            const auto c = static_cast<char32_t>(std::stoul(field, nullptr, 16));
            departs = departs || c == U'\'' || c == U'\u2019';
            classes.push_back(WordBreaks::classOf(c));
        }
        if (departs) {
            ++departures;
            continue;
        }
        ASSERT_EQ(expected.size(), classes.size() + 1) << line;
        EXPECT_EQ(WordBreaks::boundaries(classes), expected) << line;
        ++checked;
    }
    EXPECT_GT(checked, 1000u);         // the file was read, not skipped
    EXPECT_LT(departures, checked / 2);
}

}  // namespace
