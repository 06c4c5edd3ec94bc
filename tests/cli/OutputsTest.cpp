// Where the program reads and writes: standard streams, several files, -o, --in-place,
// the table's path, and --help and --version.
#include "ProgramRun.h"
#include "TagloomVersion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using Snapshot = std::vector<std::pair<std::string, std::string>>;

// The table in the tagloom.dat form: a CREATOR line and one entry whose keyword "cat" links to
// "/c", every line ended by CR LF.
const std::string table = "CREATOR=TAGLOOM 1.0\r\nKEYWORD=cat\r\nLINK=/c\r\n";
// What each "cat" becomes under that table; the expected outputs below are built from it.
const std::string linkedCat = R"(<a href="/c">cat</a>)";

// A folder with the table and two texts.
class OutputsTest : public testing::Test {
protected:
    // Every test starts from these three files; tagloom.dat is what the program reads when --table
    // is not given, as AnEmptyTableCopiesTheText shows by emptying it.
    OutputsTest() {
        folder.write("tagloom.dat", table);
        folder.write("a.txt", "a cat\n");
        folder.write("b.txt", "b cat\n");
    }
    ProgramRun run(const std::vector<std::string>& args, const std::string& input = "") {
        return runTagloomLink(folder, args, {.input = input});
    }

    TempFolder folder;
};

TEST_F(OutputsTest, StandardInputWhenNoFileIsGiven) {
    // The s suffix makes a std::string that keeps the NUL byte; NUL, CR LF and the byte 0x1A must
    // pass through untouched while every "cat" between them is linked.
    const ProgramRun r = run({}, "cat\0cat\r\n\x1A" "cat"s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // A one-byte string is needed here, because a plain "\0" literal would add nothing to the
    // concatenation.
    EXPECT_EQ(r.out, linkedCat + std::string("\0", 1) + linkedCat + "\r\n\x1A" + linkedCat);
}

// A large input is read in pieces side by side: every line, numbered, comes out in its place.
TEST_F(OutputsTest, LargeInputReadWholeAndInOrder) {
    std::string text, expected;
    // 20 << 20 is 20 MiB; lines are added until the text reaches it, each carrying its number, so
    // a piece repeated, lost or out of place shows as a difference.
    for (int line = 0; text.size() < (20 << 20); ++line) {
        std::string number = std::to_string(line);
        text.append(number).append(" a cat\n");
        expected.append(number).append(" a ").append(linkedCat).append("\n");
    }
    folder.write("large.txt", text);
    const ProgramRun r = run({"large.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing two 20 MiB strings; only the
    // expected size goes into the message.
    EXPECT_TRUE(r.out == expected) << "the output differs from the expected " << expected.size() << " bytes";
}

TEST_F(OutputsTest, FilesOneAfterTheOtherWithDashForStandardInput) {
    // "-" reads standard input at its place in the list, so its text comes out between those of
    // a.txt and b.txt.
    const ProgramRun r = run({"a.txt", "-", "b.txt"}, "- cat\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a " + linkedCat + "\n- " + linkedCat + "\nb " + linkedCat + "\n");
}

// A named pipe among the files (as the shell's "<(command)" gives) is read once, in its
// turn: nothing done before may spend what its writer sends.
TEST_F(OutputsTest, NamedPipeAmongFilesIsReadInItsTurn) {
    const fs::path fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const int once = open(fifo.c_str(), O_WRONLY);  // waits for the program to open it
        if (once >= 0) {
            // Exactly the 6 bytes of "f cat\n", the one text the program may read from the pipe.
            EXPECT_EQ(write(once, "f cat\n", 6), 6);
            close(once);
        }
        // Opening it a second time finds it empty (the fault shows) rather than waiting.
        while (!done) {
            // A non-blocking write-only open fails while no reader has the pipe, so this loop
            // never blocks; while one does, opening and closing it again makes a second read see
            // end of file instead of waiting.
            const int again = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (again >= 0) close(again);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const ProgramRun r = run({"a.txt", "fifo", "b.txt"});
    // The loop is stopped before the pipe is unblocked, so join below cannot wait on it.
    done = true;
    // A reader that opens without blocking lets the writer's blocking open above return, so join
    // never hangs.
    const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // if it was never opened
    writer.join();
    if (unblock >= 0) close(unblock);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "a " + linkedCat + "\nf " + linkedCat + "\nb " + linkedCat + "\n");
}

TEST_F(OutputsTest, OutputFileReplacedAndNothingElseWritten) {
    folder.write("out.html", "old content that is longer than the new one");
    // The old file has mode 0640; the last check requires the replaced file to keep it.
    fs::permissions(folder.path() / "out.html", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ProgramRun r = run({"-o", "out.html", "a.txt", "b.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The shorter new text must replace the old one with no tail left over, and the sorted listing
    // shows that no other file, such as a temporary one, was left behind.
    EXPECT_EQ(folder.snapshot(), (Snapshot{{"a.txt", "a cat\n"},
                                           {"b.txt", "b cat\n"},
                                           {"out.html", "a " + linkedCat + "\nb " + linkedCat + "\n"},
                                           {"tagloom.dat", table}}));
    EXPECT_EQ(fs::status(folder.path() / "out.html").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(OutputsTest, OutputFileCreatedAndMayBeAnInput) {
    EXPECT_EQ(run({"--output=new.html", "a.txt"}).status, 0);
    EXPECT_EQ(folder.read("new.html"), "a " + linkedCat + "\n");
    // The name joined to -o names an input as the output; the file must end with the linked text
    // of what it held, not be empty or cut short.
    EXPECT_EQ(run({"-oa.txt", "a.txt"}).status, 0);
    EXPECT_EQ(folder.read("a.txt"), "a " + linkedCat + "\n");
}

TEST_F(OutputsTest, OutputDashIsStandardOutput) {
    const ProgramRun r = run({"-o", "-", "a.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a " + linkedCat + "\n");
    // "-" means standard output and must not create a file named "-" in the folder.
    EXPECT_FALSE(fs::exists(folder.path() / "-"));
}

TEST_F(OutputsTest, OutputToADeviceIsWrittenDirectly) {
    EXPECT_EQ(run({"-o", "/dev/null", "a.txt"}).status, 0);
    // Writing to a device must leave /dev/null a character device, not replace it with a regular
    // file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(OutputsTest, InPlaceRewritesEachFileWithItsOwnOutput) {
    const ProgramRun r = run({"--in-place", "a.txt", "b.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Nothing goes to standard output; each file holds only its own linked text.
    EXPECT_EQ(folder.snapshot(), (Snapshot{{"a.txt", "a " + linkedCat + "\n"}, {"b.txt", "b " + linkedCat + "\n"}, {"tagloom.dat", table}}));
}

TEST_F(OutputsTest, InPlaceThroughASymbolicLinkKeepsTheLink) {
    // The relative target makes link.txt point at a.txt in the same folder.
    fs::create_symlink("a.txt", folder.path() / "link.txt");
    EXPECT_EQ(run({"--in-place", "link.txt"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.txt"));
    EXPECT_EQ(folder.read("a.txt"), "a " + linkedCat + "\n");
}

TEST_F(OutputsTest, TableFromAnotherPath) {
    fs::create_directory(folder.path() / "site");
    // This table has no CREATOR line and LF line ends, and is still read.
    folder.write("site/t.dat", "KEYWORD=a\nLINK=/a\n");
    const ProgramRun r = run({"--table", "site/t.dat", "a.txt"});
    EXPECT_EQ(r.status, 0);
    // Only the keyword "a" applies, so both the lone "a" and the "a" inside "cat" are linked, and
    // "cat" is not.
    EXPECT_EQ(r.out, R"(<a href="/a">a</a> c<a href="/a">a</a>t)" "\n");
}

TEST_F(OutputsTest, AnEmptyTableCopiesTheText) {
    // With an empty table the output is the input byte for byte.
    folder.write("tagloom.dat", "");
    EXPECT_EQ(run({"a.txt"}).out, "a cat\n");
}

TEST_F(OutputsTest, HelpAndVersion) {
    const ProgramRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("Usage: tagloom-link [OPTION]... [FILE]...\n")) << help.out;
    // Each option must appear somewhere in the help text.
    for (const char* option : {"--table", "--output", "--in-place", "--codepage", "--html", "--whole-words", "--ignore-case",
                               "--max-per-keyword", "--check", "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // -h prints the same text as --help.
    EXPECT_EQ(run({"-h"}).out, help.out);

    const ProgramRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // GNU form: name and version, copyright, licence.
    EXPECT_TRUE(version.out.starts_with("tagloom-link (Tagloom) " TAGLOOM_VERSION "\n"
                                        "Copyright (C) 2026 The Tagloom developers\n"
                                        "License MIT: "))
        << version.out;
}

}  // namespace
