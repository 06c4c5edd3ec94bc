// Where each command reads the form. A count box that holds no integer makes every read
// of the form say "Please enter an integer.", so the boxes a command shows, in order,
// tell where it read the form; the count box shows where it wrote it. The count box is
// read-only: only another program can put such a text there.
#include "EntryCommandsFixture.h"

#include <functional>

namespace {

constexpr char kNotAnInteger[] = "Please enter an integer.";

// A box that was shown, and what the count box held meanwhile.
struct Seen {
    std::string text;
    std::string count;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "\"" << seen.text << "\" with the count box at \"" << seen.count << "\"";
}

}  // namespace

class FormTransferTest : public EntryCommandsTest {
protected:
    // Does `act`, then answers every box that opens with its first button (OK or Yes)
    // until the command is over, and lists the boxes.
    std::vector<Seen> boxesShownBy(const std::function<void()>& act) {
        std::vector<Seen> seen;
        act();
        for (;;) {
            // A closing window is hidden first: then wait for a box or for the end.
            if (IsWindowVisible(driver->window()))
                driver->settle();
            else
                eventually([&] { return !driver->otherWindows().empty() || !driver->running(); });
            std::vector<HWND> boxes = driver->otherWindows();
            if (boxes.empty()) return seen;
            ShownBox box = DialogDriver::describe(boxes.front());
            seen.push_back({box.text, driver->text(IDC_COUNT)});
            driver->answer(box, box.buttons.front());
        }
    }
};

TEST_F(FormTransferTest, EachCommandReadsTheFormWhereItsStepsDo) {
    const Seen notAnInteger{kNotAnInteger, "many"};
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> act;
        std::vector<Seen> expected;
        bool closes;
    } cases[] = {
        // Reads once, then shows the form before its message.
        {"Add Links", nullptr, [this] { driver->click(IDC_ADD_LINKS); },
         {notAnInteger, {"Your links have been added.\r\n", "3"}}, false},
        {"Help", nullptr, [this] { driver->click(IDC_HELP_BUTTON); }, {notAnInteger}, false},
        // The handler reads, then Add itself, before it looks at the keyword.
        {"Add with an empty Keyword box", [this] { type("", "/fig.html"); },
         [this] { driver->click(IDC_ADD); },
         {notAnInteger, notAnInteger, {"Course Name Blank.\r\nNo entry added.", "many"}}, false},
        // ... and the search for the keyword reads once more.
        {"Add", [this] { type("fig", "/fig.html"); }, [this] { driver->click(IDC_ADD); },
         {notAnInteger, notAnInteger, notAnInteger}, false},
        {"Add of a keyword in the table", [this] { type("apple", "/fig.html"); },
         [this] { driver->click(IDC_ADD); },
         {notAnInteger, notAnInteger, notAnInteger,
          {"This entry is already in the list.\r\nDo you really want to add this item?", "many"}},
         false},
        // The handler, Update itself, and emptying the boxes.
        {"Update", [this] { pick(1); }, [this] { driver->click(IDC_UPDATE); },
         {notAnInteger, notAnInteger, notAnInteger}, false},
        {"Remove", [this] { pick(1); }, [this] { driver->click(IDC_REMOVE); },
         {notAnInteger}, false},
        {"a click on a row", nullptr, [this] { driver->clickRow(1); }, {notAnInteger}, false},
        // The OK handling reads and stays open when the read fails.
        {"Quit", nullptr, [this] { driver->click(IDOK); }, {notAnInteger}, false},
        // The destroy handler reads, and the save reads before it shows the count again.
        {"Escape", nullptr, [this] { PostMessageA(driver->window(), WM_COMMAND, IDCANCEL, 0); },
         {notAnInteger, notAnInteger}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopenWithEmptyTable();
        addFruit();
        if (c.prepare) c.prepare();
        driver->setText(IDC_COUNT, "many");
        EXPECT_EQ(boxesShownBy(c.act), c.expected);
        EXPECT_EQ(driver->running(), !c.closes);
    }
}
