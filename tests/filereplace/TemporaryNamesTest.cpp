// The names of temporary files: a killed run's leftovers are removed by name, so only a
// name of exactly that form may be read as one.
#include "TemporaryNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using FileReplaceDetail::temporaryMaker;
using FileReplaceDetail::temporaryName;

namespace {

TEST(TemporaryNamesTest, OnlyANameOfExactlyTheFormNamesItsMaker) {
    const struct {
        const char* name;
        std::optional<std::uint32_t> maker;
    } cases[] = {
        {".a.html.tagloom-4242-x7Gq0b", 4242},
        {".a.tagloom-1-000000", 1},
        {"..tagloom-1-abcdef.tagloom-7-abcdef", 7},       // the name part may itself hold the marker
        {".a.html.tagloom-4242-x7Gq0", std::nullopt},     // five random characters
        {".a.html.tagloom-4242-x7Gq0bb", std::nullopt},   // seven
        {".a.html.tagloom-4242-x7Gq0_", std::nullopt},    // not a letter or digit
        {"a.html.tagloom-4242-x7Gq0b", std::nullopt},     // no leading dot
        {"..tagloom-4242-x7Gq0b", std::nullopt},          // no name
        {".a.html.tagloom--x7Gq0b", std::nullopt},        // no process
        {".a.html.tagloom-04242-x7Gq0b", std::nullopt},   // a leading zero
        {".a.html.tagloom-4294967296-x7Gq0b", std::nullopt},  // beyond 32 bits
        {".a.html.tagloom-42a42-x7Gq0b", std::nullopt},
        {".a.html.tagloom-4242_x7Gq0b", std::nullopt},
        {".a.html.tagloom4242-x7Gq0b", std::nullopt},
        {".a.html.tagloom-4242-x7Gq0b.tmp", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(temporaryMaker(c.name), c.maker) << c.name;
}

TEST(TemporaryNamesTest, AMadeNameReadsBackAndStaysWithinAFileNamesLength) {
    for (const std::string& name : {std::string("page.html"), std::string(300, 'n')}) {
        const std::string made = temporaryName(name, 4294967295u);
        EXPECT_LE(made.size(), 255u);
        EXPECT_EQ(made[0], '.');
        EXPECT_EQ(made.substr(1, 9), name.substr(0, 9));
        EXPECT_EQ(temporaryMaker(made), 4294967295u) << made;
    }
    EXPECT_NE(temporaryName("a", 1), temporaryName("a", 1));
}

}  // namespace
