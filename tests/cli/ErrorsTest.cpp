// Every error: one line on standard error naming the file or option and the reason, exit
// status 2, nothing on standard output, and every file left exactly as it was (no
// temporary file either).
#include "CaseName.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One row of the table below: the arguments given to the program, the text expected on standard
// error after the program's prefix, and any limits or redirections for the run.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // after "tagloom-link: "
    // Empty unless the case needs it. 64 << 20 is 67,108,864 bytes, so reading the endless
    // /dev/zero must run out of memory under that limit.
    RunSetting setting = {};
};

// The system's text for a missing path, appended wherever a named file or folder does not exist in
// the test folder.
const std::string noSuchFile = "No such file or directory";

// Paths refer to what the test body creates: t.dat, a.txt, out.txt, bad.csv, bad.json, big.txt,
// the folder sub, the pipe fifo and the link loop. Nothing named none exists, and tagloom.dat is
// never written, so a run without --table finds no default table.
const ErrorCase errorCases[] = {
    // The command line.
    {"unknown_option", {"--bogus", "-o", "out.txt", "a.txt"}, R"(unknown option "--bogus")"},
    {"bad_number", {"--max-per-keyword", "ten", "-o", "out.txt", "a.txt"}, R"(--max-per-keyword: "ten" is not a number)"},
    {"unsupported_code_page", {"--codepage", "54936", "a.txt"},
     R"(--codepage: "54936" is not a supported code page (932, 936, 949, 950, 874, 1250 to 1258, 65001))"},
    {"missing_value", {"a.txt", "--table"}, "--table needs a value"},
    {"in_place_without_files", {"--in-place"}, R"(--in-place rewrites files: give at least one FILE, and not "-")"},
    {"base_url_without_site_root", {"--base-url", "https://x.org", "a.txt"}, "--base-url needs --site-root, which gives each file's address"},
    {"unknown_table_format", {"--table-format", "xml", "a.txt"}, R"(--table-format: "xml" is not a table format (dat, csv, json))"},
    {"unknown_order", {"--order", "shortest", "a.txt"}, R"(--order: "shortest" is not an order (table, longest-first))"},
    // The table.
    {"missing_table", {"--table", "none.dat", "-o", "out.txt", "a.txt"}, "none.dat: cannot read the keyword table: " + noSuchFile},
    {"missing_default_table", {"-o", "out.txt", "a.txt"}, "tagloom.dat: cannot read the keyword table: " + noSuchFile,
     {}},
    {"table_is_a_folder", {"--table", "sub", "--in-place", "a.txt"}, "sub: cannot read the keyword table: Is a directory"},
    {"missing_table_for_check", {"--check", "--table", "none.dat"}, "none.dat: cannot read the keyword table: " + noSuchFile},
    {"csv_table_cannot_be_read", {"--table", "bad.csv", "--in-place", "a.txt"}, "bad.csv:3: 3 fields where the first row has 2"},
    {"json_table_cannot_be_read", {"--table", "bad.json", "-o", "out.txt", "a.txt"}, "bad.json:2: expected ',' or ']' after an entry"},
    // The inputs.
    {"missing_input_to_standard_output", {"--table", "t.dat", "a.txt", "none.txt"}, "none.txt: cannot read: " + noSuchFile},
    {"missing_input_to_output_file", {"--table", "t.dat", "-o", "out.txt", "a.txt", "none.txt"},
     "none.txt: cannot read: " + noSuchFile},
    {"input_is_a_folder", {"--table", "t.dat", "-o", "out.txt", "sub"}, "sub: is a folder (give -r to link the files in it)"},
    {"missing_input_in_place", {"--table", "t.dat", "--in-place", "a.txt", "none.txt"}, "none.txt: cannot read: " + noSuchFile},
    {"folder_in_place", {"--table", "t.dat", "--in-place", "a.txt", "sub"}, "sub: is a folder (give -r to link the files in it)"},
    {"folder_with_nothing_to_link", {"--table", "t.dat", "-r", "--in-place", "a.txt", "sub"},
     "sub: no file in this folder matches --include *.html, *.htm"},
    {"wildcard_matching_nothing", {"--table", "t.dat", "--in-place", "a.txt", "sub/*.html"}, "sub/*.html: no file matches"},
    // A pipe or a device would be read forever, or once only: refused before anything.
    {"pipe_in_place", {"--table", "t.dat", "--in-place", "a.txt", "fifo"}, "fifo: cannot rewrite in place: not a regular file"},
    {"device_in_place", {"--table", "t.dat", "--in-place", "/dev/null"}, "/dev/null: cannot rewrite in place: not a regular file"},
    // An input larger than the memory allows.
    {"standard_input_beyond_memory", {"--table", "t.dat"}, "standard input: not enough memory",
     {.inputFile = "/dev/zero", .memoryLimit = 64 << 20}},
    {"file_beyond_memory", {"--table", "t.dat", "-o", "out.txt", "/dev/zero"}, "/dev/zero: not enough memory",
     {.memoryLimit = 64 << 20}},
    // The outputs.
    {"output_in_a_missing_folder", {"--table", "t.dat", "-o", "none/out.txt", "a.txt"}, "none/out.txt: cannot write: " + noSuchFile},
    {"output_is_a_folder", {"--table", "t.dat", "-o", "sub", "a.txt"}, "sub: cannot write: Is a directory"},
    {"output_through_a_loop_of_links", {"--table", "t.dat", "-o", "loop", "a.txt"},
     "loop: cannot write: Too many levels of symbolic links"},
    // The output grows beyond what the file system takes: the old file stays whole.
    {"output_file_cut_short", {"--table", "t.dat", "-o", "out.txt", "big.txt"}, "out.txt: cannot write: File too large",
     {.fileSizeLimit = 4096}},
    {"in_place_file_cut_short", {"--table", "t.dat", "--in-place", "a.txt", "big.txt"}, "big.txt: cannot write: File too large",
     {.fileSizeLimit = 4096}},
    {"standard_output_full", {"--table", "t.dat", "a.txt"}, "standard output: cannot write: No space left on device",
     {.standardOutput = "/dev/full"}},
};

// Makes gtest print a failing parameter as its case name rather than as the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTest, OneLineStatusTwoNothingTouched) {
    const ErrorCase& c = GetParam();
    const TempFolder folder;
    // A table with one entry, cat linked to /c, so a run that got past its checks would have
    // something to change.
    folder.write("t.dat", "KEYWORD=cat\nLINK=/c\n");
    folder.write("a.txt", "a cat");
    // Holds old content, so an output opened and emptied before the error would show in the
    // snapshot.
    folder.write("out.txt", "old output");
    // The third line splits into three fields against the header's two, which are the line and the
    // counts the expected message names.
    folder.write("bad.csv", "keyword,link\ncat,/c\nNew, York,/ny\n");
    // The two objects have no comma between them, so reading fails on the second line.
    folder.write("bad.json", "[{\"keyword\": \"cat\", \"link\": \"/c\"}\n{\"keyword\": \"dog\", \"link\": \"/d\"}]");
    // Under the file size limit as it is; over it once linked.
    std::string big;
    // 400 copies of the 9-byte "cat cat. " make 3,600 bytes, under the 4,096-byte limit. Each of
    // the 800 cats gains the 17 bytes of its anchor, adding 13,600 bytes once linked.
    for (int i = 0; i < 400; ++i) big += "cat cat. ";
    folder.write("big.txt", big);
    fs::create_directory(folder.path() / "sub");
    // A named pipe for the in-place case; the test stops here if it cannot be made.
    ASSERT_EQ(mkfifo((folder.path() / "fifo").c_str(), 0644), 0);
    // Two links pointing at each other, so opening loop for writing fails with the system's error
    // for too many levels of symbolic links.
    fs::create_symlink("loop-back", folder.path() / "loop");
    fs::create_symlink("loop", folder.path() / "loop-back");
    // Taken after every fixture exists, so the comparison at the end catches any change the run
    // makes.
    const auto before = folder.snapshot();

    const ProgramRun run = runTagloomLink(folder, c.args, c.setting);
    // The whole of standard error must be this one line, prefix and newline included.
    EXPECT_EQ(run.err, "tagloom-link: " + c.message + "\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.snapshot(), before);
}

// One test per row, each named by CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorTest, testing::ValuesIn(errorCases), CaseName());

}  // namespace
