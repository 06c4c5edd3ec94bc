// The main window as the user meets it: start-up, the form, keys, system commands,
// Help and F1, and the form binding's integer rule.
#include "LinkAdderDlg.h"
#include "WindowFixture.h"

#include <commctrl.h>

#include <chrono>

using namespace std::chrono_literals;

TEST_F(WindowTest, FreshWindowHasEmptyBoxesACountOfZeroAndTheFocusOnQuit) {
    for (int id : {IDC_INPUT, IDC_OUTPUT, IDC_KEYWORD, IDC_LINK}) EXPECT_EQ(driver->text(id), "") << id;
    // A count of "0" while the list has no rows means the count box starts in step with the list.
    EXPECT_EQ(driver->text(IDC_COUNT), "0");
    EXPECT_EQ(driver->rowCount(), 0);

    EXPECT_EQ(driver->focusedControl(), driver->control(IDOK));

    // The header control is what holds the columns, so its item count is the list's column count,
    // two here.
    HWND header = reinterpret_cast<HWND>(SendMessageA(driver->control(IDC_KEYWORD_LIST), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
    // The extended style must be full-row select alone, with no other extended bits set.
    EXPECT_EQ(SendMessageA(driver->control(IDC_KEYWORD_LIST), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_FULLROWSELECT);
}

// Every Enter ends the program, so open() starts a new window for the next control to be tested
// on.
TEST_F(WindowTest, EnterInASingleLineBoxClosesTheWindowLikeQuit) {
    for (int id : {IDC_KEYWORD, IDC_LINK, IDC_COUNT}) {
        driver->focus(id);
        driver->pressKey(driver->control(id), VK_RETURN);
        EXPECT_TRUE(driver->waitForEnd()) << "Enter in control " << id;
        open();
    }
}

TEST_F(WindowTest, EnterInTheInputBoxInsertsALineBreak) {
    driver->focus(IDC_INPUT);
    driver->pressKey(driver->control(IDC_INPUT), VK_RETURN);
    // The box holding just "\r\n" shows that Enter reached the multi-line box itself rather than
    // acting as the dialog's default button, and running() confirms the window stayed open.
    EXPECT_TRUE(eventually([&] { return driver->text(IDC_INPUT) == "\r\n"; }));
    EXPECT_TRUE(driver->running());
}

TEST_F(WindowTest, EscapeEvenInTheInputBoxAndTheCloseBoxCloseTheWindow) {
    driver->focus(IDC_INPUT);
    driver->pressKey(driver->control(IDC_INPUT), VK_ESCAPE);
    EXPECT_TRUE(driver->waitForEnd());

    open();
    // The close is posted rather than sent, so the test thread goes straight on to waitForEnd
    // instead of blocking while the window tears down.
    PostMessageA(driver->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(driver->waitForEnd());
}

TEST_F(WindowTest, SystemCommandsInTheAboutRangeOpenTheAboutBoxWithTheMainWindowDisabled) {
    // 0x0010 and 0x001F are tried as the two ends of the range that the test name calls the About
    // range.
    for (WPARAM command : {0x0010u, 0x001Fu}) {
        PostMessageA(driver->window(), WM_SYSCOMMAND, command, 0);
        ShownBox about = driver->waitForBox();
        EXPECT_EQ(about.caption, "About Tagloom");
        EXPECT_EQ(about.owner, driver->window());
        // The main window stays disabled for as long as the about box is open, which is what makes
        // the about box modal; answering it must enable the main window again.
        EXPECT_FALSE(IsWindowEnabled(driver->window()));
        driver->answer(about, IDOK);
        EXPECT_TRUE(IsWindowEnabled(driver->window()));
    }
    // Outside the range the default processing runs, and nothing opens.
    EXPECT_TRUE(DialogDriver::sendWithin(driver->window(), WM_SYSCOMMAND, 0x0020, 0, 3000ms));
    // 0x0020 lies just past the range, and sendWithin returning true shows that the default
    // processing came back within 3000 ms without opening a box.
    EXPECT_TRUE(driver->otherWindows().empty());
}

TEST_F(WindowTest, TheSystemMenuOffersTheAboutBox) {
    HMENU menu = GetSystemMenu(driver->window(), FALSE);
    int items = GetMenuItemCount(menu);
    // At least two items are needed because the checks read both the last item and the one before
    // it.
    ASSERT_GE(items, 2);
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(items - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About Tagloom...");
    EXPECT_EQ(GetMenuItemID(menu, items - 1), static_cast<UINT>(IDM_ABOUTBOX));
    // The item just above the About entry must be a separator.
    EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(items - 2), MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));
}

TEST(MinimisedIcon, IsCentredWithTheDivisionTruncatingTowardZero) {
    struct Case {
        int width, height, iconWidth, iconHeight, x, y;
    } cases[] = {
        {36, 36, 32, 32, 2, 2},
        {20, 36, 32, 32, -5, 2},  // (20 - 32 + 1) / 2 truncates to -5, not -6
        {32, 32, 32, 32, 0, 0},
        {160, 24, 32, 32, 64, -3},
    };
    // Worked numbers: for 36x36 the call gives (36 - 32 + 1) / 2 = 2 on both axes, and for 160x24
    // it gives x = 129 / 2 = 64 and y = -7 / 2 = -3.
    for (const Case& c : cases) {
        POINT at = minimisedIconPosition(c.width, c.height, c.iconWidth, c.iconHeight);
        EXPECT_EQ(at.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(at.y, c.y) << c.width << "x" << c.height;
    }
}

TEST_F(WindowTest, TheWindowCarriesTheProgramIconAndDragsIt) {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    LRESULT dragIcon = 0;
    // WM_QUERYDRAGICON is sent with a 3000 ms limit, so a window that hangs fails the assertion
    // instead of stalling the run.
    ASSERT_TRUE(DialogDriver::sendWithin(driver->window(), WM_QUERYDRAGICON, 0, 0, 3000ms, &dragIcon));
    EXPECT_EQ(reinterpret_cast<HICON>(dragIcon), icon);
    // The window must hand back the very same handle for both its big and small icons as LoadIconA
    // returns for IDR_MAINFRAME.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(driver->window(), WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(driver->window(), WM_GETICON, ICON_SMALL, 0)), icon);

    // Minimised, it still paints and answers.
    ShowWindowAsync(driver->window(), SW_MINIMIZE);
    EXPECT_TRUE(eventually([&] { return IsIconic(driver->window()) != FALSE; }));
    // The window is sent WM_PAINT while iconic, which is the case in which minimisedIconPosition
    // is used.
    EXPECT_TRUE(DialogDriver::sendWithin(driver->window(), WM_PAINT, 0, 0, 3000ms));
    ShowWindowAsync(driver->window(), SW_RESTORE);
}

TEST_F(WindowTest, HelpOpensTheHelpPageHiddenAndKeepsWhatWasTyped) {
    driver->setText(IDC_INPUT, "my page");
    driver->setText(IDC_KEYWORD, "cat");
    driver->click(IDC_HELP_BUTTON);
    // The fake platform records shell calls in place of running them, so the check waits until
    // exactly one has been recorded.
    ASSERT_TRUE(eventually([&] { return platform.shellCalls.size() == 1; }));
    const RecordedCall& call = platform.shellCalls[0];
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(call.operation, "open");
    EXPECT_EQ(call.file, kHelpPageAddress);
    EXPECT_EQ(call.show, SW_HIDE);
    // Help leaves the form untouched, so both typed texts are still there and no box has opened.
    EXPECT_EQ(driver->text(IDC_INPUT), "my page");
    EXPECT_EQ(driver->text(IDC_KEYWORD), "cat");
    EXPECT_TRUE(driver->otherWindows().empty());
}

TEST_F(WindowTest, F1AsksWindowsHelpForTheTopicOfTheDialogWithTheKeyboard) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string helpFile(path, length);
    // The help file is the executable's path with its last extension replaced, so
    // C:\app\tagloom.exe becomes C:\app\tagloom.HLP.
    helpFile = helpFile.substr(0, helpFile.rfind('.')) + ".HLP";

    driver->pressKey(driver->control(IDC_INPUT), VK_F1);
    ASSERT_TRUE(eventually([&] { return platform.helpCalls.size() == 1; }));
    EXPECT_EQ(platform.helpCalls[0].file, helpFile);
    EXPECT_EQ(platform.helpCalls[0].command, static_cast<UINT>(HELP_CONTEXT));
    // The context is the resource ID of the dialog that has the keyboard plus 0x20000, so the
    // about box below gives a different topic.
    EXPECT_EQ(platform.helpCalls[0].data, 0x20000u + IDD_TAGLOOM_DIALOG);
    EXPECT_TRUE(driver->otherWindows().empty());

    PostMessageA(driver->window(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    ShownBox about = driver->waitForBox();
    driver->pressKey(GetDlgItem(about.window, IDOK), VK_F1);
    ASSERT_TRUE(eventually([&] { return platform.helpCalls.size() == 2; }));
    EXPECT_EQ(platform.helpCalls[1].data, 0x20000u + IDD_ABOUTBOX);
    driver->answer(about, IDOK);
}

TEST_F(WindowTest, F1SaysSoWhenWindowsHelpFails) {
    // With this flag false the recorded help call reports failure, which leads to the message box.
    platform.helpOpens = false;
    driver->pressKey(driver->control(IDOK), VK_F1);
    ShownBox box = driver->waitForBox();
    EXPECT_EQ(box.text, "Failed to launch help.");
    EXPECT_EQ(box.caption, applicationTitle());
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(box.owner, driver->window());
    driver->answer(box, IDOK);
    EXPECT_TRUE(driver->running());
}

// A message box raised while the about box is up belongs to the about box, the window
// that takes input then: the about box stays modal under it, and afterwards every window
// is as enabled as before.
TEST_F(WindowTest, F1FailingInTheAboutBoxKeepsTheAboutBoxModal) {
    platform.helpOpens = false;
    PostMessageA(driver->window(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    ShownBox about = driver->waitForBox();
    ASSERT_EQ(about.caption, "About Tagloom");

    driver->pressKey(GetDlgItem(about.window, IDOK), VK_F1);
    HWND failure = nullptr;
    // The failure box is found as the one other window besides the about box that is still
    // enabled, since the box disables the window it belongs to.
    ASSERT_TRUE(eventually([&] {
        for (HWND window : driver->otherWindows())
            if (window != about.window && IsWindowEnabled(window)) failure = window;
        return failure != nullptr;
    }));
    ShownBox box = DialogDriver::describe(failure);
    EXPECT_EQ(box.text, "Failed to launch help.");
    EXPECT_EQ(box.owner, about.window);
    EXPECT_FALSE(IsWindowEnabled(about.window));
    EXPECT_FALSE(IsWindowEnabled(driver->window()));

    driver->answer(box, IDOK);
    driver->settle();
    EXPECT_TRUE(IsWindowEnabled(about.window));
    // After the failure box closes only the about box is enabled again; the main window waits
    // until the about box itself is answered.
    EXPECT_FALSE(IsWindowEnabled(driver->window()));
    EXPECT_EQ(driver->activeWindow(), about.window);

    driver->answer(about, IDOK);
    driver->settle();
    EXPECT_TRUE(IsWindowEnabled(driver->window()));
    EXPECT_EQ(driver->activeWindow(), driver->window());
}

// Help asked for with WM_HELP, as Windows itself and other programs ask, takes the F1
// path: the same call, once, whether it is sent to the dialog or to one of its controls.
// F1 on the real keyboard, which Windows also turns into WM_HELP, asks once too; with
// Shift held it asks nothing.
TEST_F(WindowTest, WmHelpTakesTheF1PathOnce) {
    auto askForHelp = [](HWND window) {
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.hItemHandle = window;
        // SendMessageA returns only after WM_HELP has been handled, so the check after settle()
        // counts every request made.
        SendMessageA(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    };
    askForHelp(driver->window());
    askForHelp(driver->control(IDC_INPUT));
    driver->pressKey(driver->control(IDC_KEYWORD), VK_F1);
    driver->settle();
    // Three requests must leave exactly three calls, so no request is handled both by a control
    // and by the dialog.
    ASSERT_EQ(platform.helpCalls.size(), 3u) << "each request asks once";

    // Keys pressed on the real keyboard go to the foreground window, so the dialog has to be
    // brought to the front first.
    SetForegroundWindow(driver->window());
    driver->focus(IDC_INPUT);
    driver->pressOnKeyboard(VK_F1, {VK_SHIFT});
    driver->settle();
    ASSERT_EQ(platform.helpCalls.size(), 3u) << "Shift+F1";
    driver->pressOnKeyboard(VK_F1);
    driver->settle();
    ASSERT_EQ(platform.helpCalls.size(), 4u) << "F1 on the keyboard";
    // Every request, from whatever source, must name the same help file, command and main-dialog
    // topic.
    for (const RecordedCall& call : platform.helpCalls) {
        EXPECT_EQ(call.file, platform.helpCalls[0].file);
        EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXT));
        EXPECT_EQ(call.data, 0x20000u + IDD_TAGLOOM_DIALOG);
    }

    PostMessageA(driver->window(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    ShownBox about = driver->waitForBox();
    askForHelp(about.window);
    // The main window takes no input while the about box is up.
    askForHelp(driver->window());
    driver->settle();
    // Five is the four calls made earlier plus the one from the about box; the request sent to the
    // disabled main window adds none.
    ASSERT_EQ(platform.helpCalls.size(), 5u);
    EXPECT_EQ(platform.helpCalls[4].data, 0x20000u + IDD_ABOUTBOX);
    driver->answer(about, IDOK);
}

TEST_F(WindowTest, QuitWithANonNumberInTheCountBoxSaysSoAndStaysOpen) {
    driver->setText(IDC_COUNT, " 12x ");
    driver->click(IDOK);
    ShownBox box = driver->waitForBox();
    EXPECT_EQ(box.text, "Please enter an integer.");
    EXPECT_EQ(box.caption, applicationTitle());
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(box.owner, driver->window());
    driver->answer(box, IDOK);

    EXPECT_FALSE(driver->waitForEnd(300ms));
    EXPECT_TRUE(eventually([&] { return driver->focusedControl() == driver->control(IDC_COUNT); }));
    DWORD start = 0, end = 0;
    // " 12x " is five characters long, so a selection from 0 to 5 covers the whole bad text, ready
    // to be typed over.
    SendMessageA(driver->control(IDC_COUNT), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);

    // Blanks around a signed number are fine.
    driver->setText(IDC_COUNT, " \t-7 ");
    driver->click(IDOK);
    EXPECT_TRUE(driver->waitForEnd());
}

TEST_F(WindowTest, APageLongerThanTheEditControlsDefaultLimitPastesWhole) {
    // Each line is 50 bytes, so the loop stops at exactly 3000 lines, 150000 bytes.
    std::string page;
    while (page.size() < 150000) page += "A long article line about cats and other things.\r\n";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The extra byte holds the terminating NUL that CF_TEXT needs.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, page.size() + 1);
    memcpy(GlobalLock(memory), page.c_str(), page.size() + 1);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds the clipboard owns the memory, which is why it is never freed
    // here.
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();

    driver->focus(IDC_INPUT);
    SendMessageA(driver->control(IDC_INPUT), WM_PASTE, 0, 0);
    // Equal lengths mean the paste was not cut off at the edit control's default limit.
    EXPECT_EQ(driver->text(IDC_INPUT).size(), page.size());
}

class StartupTest : public WindowTest {
protected:
    // The empty SetUp skips WindowTest's own set-up, so each test starts the program itself, as
    // open(false) does below.
    void SetUp() override {}
};

TEST_F(StartupTest, WhenSocketsCannotStartItSaysSoOpensNoWindowAndTouchesNoFile) {
    platform.socketsStart = false;
    open(false);
    ShownBox box = driver->waitForBox();
    EXPECT_EQ(box.text, "Windows sockets initialization failed.");
    EXPECT_EQ(box.caption, applicationTitle());
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(box.hasIcon);
    // The box has no owner because no main window exists yet.
    EXPECT_EQ(box.owner, nullptr);
    driver->answer(box, IDOK);
    EXPECT_TRUE(driver->waitForEnd());
    EXPECT_EQ(driver->window(), nullptr);
    // The missing tagloom.dat shows that a failed start returns before the table file is created.
    EXPECT_EQ(GetFileAttributesA(folder.file("tagloom.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}
