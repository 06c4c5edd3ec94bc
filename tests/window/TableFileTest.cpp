// The table file across runs of the window: what the start loads, what the close saves,
// and that a save which cannot finish leaves the old "tagloom.dat" byte for byte as it was.
//
// The failures are real ones. A handle of this process that holds the file without
// sharing stops an open or a replace for anybody, root included. A read-only file stops
// only a user for whom permissions count, and a write cut short needs a file size limit:
// those two suites run for real through scripts/wine-run-unprivileged.sh and
// scripts/wine-run-file-size-limit.sh, and skip in an ordinary run that cannot make them real.
#include "WindowFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

const std::string kTwoEntries =  // the bottom row first: widgets under blue paint
    "CREATOR=TAGLOOM 1.0\r\nKEYWORD=widgets\r\nLINK=/catalog/widgets.html\r\n"
    "\r\nKEYWORD=blue paint\r\nLINK=/paint/blue.html\r\n";

std::string readWhole(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read " + path);
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

// Writes the file; false when the write did not go through whole.
bool writeWhole(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size();
    return CloseHandle(file) && whole;
}

// The widths of the list's columns, as the list reports them.
std::vector<int> columnWidths(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    std::vector<int> widths;
    int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < columns; ++column)
        widths.push_back(static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0)));
    return widths;
}

// Applies the column sizing rule to the list once more, from here, and returns the widths:
// each column the larger of its widest text and its heading, the last one at least filling
// the rest of the list.
std::vector<int> widthsByTheSizingRule(HWND list) {
    int columns = static_cast<int>(columnWidths(list).size());
    for (int column = 0; column < columns; ++column) {
        auto widthFor = [&](int mode) {
            SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(mode, 0));
            return static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        };
        int fitsText = widthFor(LVSCW_AUTOSIZE);
        int fitsHeading = widthFor(LVSCW_AUTOSIZE_USEHEADER);
        SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                     MAKELPARAM(std::max(fitsText, fitsHeading), 0));
    }
    return columnWidths(list);
}

// Another holder of a file, as another program would be, until it goes out of scope.
class FileHolder {
public:
    FileHolder(const std::string& path, DWORD access, DWORD sharing)
        : m_handle(CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {
        if (m_handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
    }
    ~FileHolder() { release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    void release() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE m_handle;
};

}  // namespace

class TableFileTest : public WindowTest {
protected:
    void SetUp() override {}  // each test lays out its folder first, then opens the window

    std::string table() const { return folder.file("tagloom.dat"); }
    void writeTable(const std::string& bytes) { ASSERT_TRUE(writeWhole(table(), bytes)); }
    std::string tableBytes() const { return readWhole(table()); }
    bool tableExists() const { return GetFileAttributesA(table().c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The names in the scratch folder, to see that no temporary file was left behind.
    std::vector<std::string> folderContents() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(folder.file("*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }

    void expectLoaded(const Rows& rows) {
        EXPECT_EQ(driver->rows(), rows);
        EXPECT_EQ(driver->text(IDC_COUNT), std::to_string(rows.size()));
        EXPECT_EQ(driver->text(IDC_KEYWORD), "");
        EXPECT_EQ(driver->text(IDC_LINK), "");
    }

    void quit() {
        driver->click(IDOK);
        ASSERT_TRUE(driver->waitForEnd());
    }

    // Quits with an entry typed into the Keyword and Link boxes and expects the save to
    // fail: the box, and meanwhile the list in display order and both boxes empty. Then
    // the old content must still be there, and nothing else in the folder.
    void quitExpectingTheFileUnchanged(const std::string& oldContent) {
        Rows display = driver->rows();
        driver->setText(IDC_KEYWORD, "typed");
        driver->setText(IDC_LINK, "/typed.html");
        driver->click(IDOK);
        ShownBox box = driver->waitForBox();
        EXPECT_EQ(box.text, "Save to File");
        EXPECT_EQ(box.caption, "Error Writing File");
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        EXPECT_FALSE(box.hasIcon);
        EXPECT_EQ(box.owner, driver->window());
        EXPECT_EQ(driver->rows(), display);
        EXPECT_EQ(driver->text(IDC_KEYWORD), "");
        EXPECT_EQ(driver->text(IDC_LINK), "");
        driver->answer(box, IDOK);
        ASSERT_TRUE(driver->waitForEnd());
        EXPECT_EQ(tableBytes(), oldContent);
        EXPECT_EQ(folderContents(), std::vector<std::string>{"tagloom.dat"});
    }
};

TEST_F(TableFileTest, TheFirstStartCreatesAnEmptyFileAndAnEmptyTableSavesAsNoBytes) {
    ASSERT_FALSE(tableExists());
    open();
    ASSERT_TRUE(tableExists());
    EXPECT_EQ(tableBytes(), "");
    expectLoaded({});
    quit();
    EXPECT_EQ(tableBytes(), "");
}

TEST_F(TableFileTest, TheLoadShowsTheFileBottomUpWithItsCountAndEmptyBoxes) {
    writeTable("CREATOR=TAGLOOM 1.0\r\nKEYWORD=first\r\nLINK=/1\r\n\r\nKEYWORD=second\r\nLINK=/2?a=b\r\n"
               "\r\nKEYWORD=third\r\n\r\nKEYWORD=first\r\nLINK=/1 again\r\n");
    open();
    // The last entry read is on top; third carries second's link; duplicates all load.
    expectLoaded({{"first", "/1 again"}, {"third", "/2?a=b"}, {"second", "/2?a=b"}, {"first", "/1"}});
    EXPECT_TRUE(driver->otherWindows().empty());
}

TEST_F(TableFileTest, SavingWritesTheBottomRowFirstAndNotWhatWasLeftTyped) {
    open();
    driver->insertRow(0, "widgets", "/catalog/widgets.html");
    driver->insertRow(0, "blue paint", "/paint/blue.html");
    driver->setText(IDC_KEYWORD, "typed");
    driver->setText(IDC_LINK, "/typed.html");
    quit();
    EXPECT_EQ(tableBytes(), kTwoEntries);
    EXPECT_EQ(tableBytes().size(), 111u);
    EXPECT_EQ(folderContents(), std::vector<std::string>{"tagloom.dat"});
}

TEST_F(TableFileTest, EveryWayOfClosingSavesAndTheNextStartShowsTheSameOrder) {
    const Rows rows = {{"New York", "/ny.html"}, {"York", ""}, {"cats & dogs", "/pets.html?a=1&b=2"}};
    struct Closer {
        const char* name;
        void (*close)(DialogDriver&);
    } closers[] = {
        {"Quit", [](DialogDriver& d) { d.click(IDOK); }},
        {"Enter in the Link box",
         [](DialogDriver& d) {
             d.focus(IDC_LINK);
             d.pressKey(d.control(IDC_LINK), VK_RETURN);
         }},
        {"Escape in the Input box",
         [](DialogDriver& d) {
             d.focus(IDC_INPUT);
             d.pressKey(d.control(IDC_INPUT), VK_ESCAPE);
         }},
        {"the close box", [](DialogDriver& d) { PostMessageA(d.window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        DeleteFileA(table().c_str());
        open();
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) driver->insertRow(0, row->first, row->second);
        closer.close(*driver);
        ASSERT_TRUE(driver->waitForEnd());
        open();
        expectLoaded(rows);
        quit();
    }
}

TEST_F(TableFileTest, RowsRemovedDuringTheRunLeaveAnEmptyFile) {
    writeTable(kTwoEntries);
    open();
    SendMessageA(driver->control(IDC_KEYWORD_LIST), LVM_DELETEALLITEMS, 0, 0);
    quit();
    EXPECT_EQ(tableBytes(), "");
}

// A NUL byte cannot stand in the list's texts: its entry is left out, every other loads,
// and the next save writes the list as shown.
TEST_F(TableFileTest, AnEntryWithANulByteIsLeftOutAndTheOthersLoadAndSave) {
    using namespace std::string_literals;
    writeTable("KEYWORD=alpha\r\nLINK=/a\r\nKEYWORD=be\0ta\r\nLINK=/b\r\nKEYWORD=gamma\r\nLINK=/g\0\r\n"
               "LINK=/g\r\nKEYWORD=delta\r\nLINK=/d\r\n"s);
    open();
    expectLoaded({{"delta", "/d"}, {"gamma", "/g"}, {"alpha", "/a"}});
    quit();
    EXPECT_EQ(tableBytes(), "CREATOR=TAGLOOM 1.0\r\nKEYWORD=alpha\r\nLINK=/a\r\n\r\nKEYWORD=gamma\r\nLINK=/g\r\n"
                            "\r\nKEYWORD=delta\r\nLINK=/d\r\n");
}

// The list measures the columns itself: once a table has loaded, applying the sizing rule
// again must change nothing. With more rows than the list shows, the vertical scroll bar
// takes its share of the width, and the Link column must leave room for it rather than
// call up a horizontal scroll bar over the bottom row.
TEST_F(TableFileTest, AfterTheLoadTheColumnsStandAsTheSizingRuleGivesWithTheScrollBarsInPlace) {
    struct Case {
        const char* name;
        int rows;
        std::string link;
        bool scrollsSideways;
    } cases[] = {
        {"more rows than the list shows", 60, "/short.html", false},
        {"a few rows", 2, "/short.html", false},
        {"a link wider than the list", 60, std::string(300, 'w'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (int row = 0; row < c.rows; ++row) {
            bytes.append("KEYWORD=keyword ").append(std::to_string(row));
            bytes.append("\r\nLINK=").append(c.link).append("\r\n");
        }
        writeTable(bytes);
        open();
        HWND list = driver->control(IDC_KEYWORD_LIST);
        LONG style = GetWindowLongA(list, GWL_STYLE);
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.rows > 10) << "the case needs a list that scrolls down";

        std::vector<int> loaded = columnWidths(list);
        EXPECT_EQ(loaded, widthsByTheSizingRule(list));
        EXPECT_EQ((GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL) != 0, c.scrollsSideways);
        quit();
    }
}

// Between the load and the save nothing holds the file: another program may take it for
// itself, or delete it, and the save at close writes it anew.
TEST_F(TableFileTest, NothingHoldsTheFileWhileTheWindowIsOpen) {
    writeTable(kTwoEntries);
    open();
    { FileHolder exclusive(table(), GENERIC_READ | GENERIC_WRITE, 0); }
    ASSERT_TRUE(DeleteFileA(table().c_str()));
    quit();
    EXPECT_EQ(tableBytes(), kTwoEntries);
}

// Another program holds the file while the window closes: without write sharing the file
// cannot be opened for writing; with write but without delete sharing it cannot be
// replaced, and the temporary file that was already written must go again.
TEST_F(TableFileTest, AFileThatAnotherProgramHoldsAtCloseIsLeftAsItWas) {
    struct Holding {
        const char* name;
        DWORD sharing;
    } holdings[] = {
        {"read sharing only", FILE_SHARE_READ},
        {"no delete sharing", FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const Holding& holding : holdings) {
        SCOPED_TRACE(holding.name);
        writeTable(kTwoEntries);
        open();
        driver->insertRow(0, "new", "/new.html");
        FileHolder other(table(), GENERIC_READ, holding.sharing);
        quitExpectingTheFileUnchanged(kTwoEntries);
    }
}

// A file that is there but would not open at the start loads nothing, and the close
// must not replace it with the empty list, nor with what was added since.
TEST_F(TableFileTest, AFileThatCouldNotBeReadAtStartIsNotOverwrittenAtClose) {
    writeTable(kTwoEntries);
    FileHolder other(table(), GENERIC_READ, 0);
    open();
    other.release();
    expectLoaded({});
    EXPECT_TRUE(driver->otherWindows().empty());  // the load says nothing
    driver->insertRow(0, "new", "/new.html");
    quitExpectingTheFileUnchanged(kTwoEntries);
}

// A read-only file, which only a user for whom permissions count meets.
class TableFilePermissionTest : public TableFileTest {
protected:
    void SetUp() override {
        if (permissionsCount()) return;
        if (std::getenv("TAGLOOM_TEST_UNPRIVILEGED"))
            FAIL() << "file permissions do not count for this user, so these tests would prove nothing";
        GTEST_SKIP() << "file permissions do not count for this user (root); "
                        "scripts/wine-run-unprivileged.sh runs these tests as a user for whom they do";
    }

    bool permissionsCount() {
        std::string probe = folder.file("probe");
        writeWhole(probe, "x");
        SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY);
        HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        bool refused = file == INVALID_HANDLE_VALUE;
        if (!refused) CloseHandle(file);
        SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(probe.c_str());
        return refused;
    }
};

TEST_F(TableFilePermissionTest, AReadOnlyFileLoadsAndAtEveryCloseIsLeftAsItWas) {
    writeTable(kTwoEntries);
    ASSERT_TRUE(SetFileAttributesA(table().c_str(), FILE_ATTRIBUTE_READONLY));
    for (int run = 0; run < 2; ++run) {
        open();
        expectLoaded({{"blue paint", "/paint/blue.html"}, {"widgets", "/catalog/widgets.html"}});
        driver->insertRow(0, "new", "/new.html");
        quitExpectingTheFileUnchanged(kTwoEntries);
        EXPECT_TRUE(GetFileAttributesA(table().c_str()) & FILE_ATTRIBUTE_READONLY);
    }
}

// A write cut short part-way, which a file size limit makes real.
class TableFileSizeLimitTest : public TableFileTest {
protected:
    void SetUp() override {
        const char* limit = std::getenv("TAGLOOM_TEST_FILE_SIZE_LIMIT");
        if (!limit)
            GTEST_SKIP() << "no file size limit in force; scripts/wine-run-file-size-limit.sh runs this with one";
        m_limit = std::strtoul(limit, nullptr, 10);
        ASSERT_GT(m_limit, 0u);
        ASSERT_FALSE(writeWhole(folder.file("probe"), std::string(m_limit + 1, 'x')))
            << "a file larger than the limit was written whole, so this test would prove nothing";
        DeleteFileA(folder.file("probe").c_str());
    }

    size_t m_limit = 0;
};

TEST_F(TableFileSizeLimitTest, AWriteCutShortLeavesTheOldFileAndNoTemporaryFile) {
    writeTable(kTwoEntries);
    open();
    const std::string longLink(m_limit / 3, 'l');  // four of them exceed the limit
    for (int row = 0; row < 4; ++row) driver->insertRow(0, "keyword " + std::to_string(row), longLink);
    quitExpectingTheFileUnchanged(kTwoEntries);
}
