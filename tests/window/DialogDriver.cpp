/*
 * Runs the application's start-up routine on a second thread and drives its window from the test
 * thread. The constructor starts that thread and polls until a visible dialog captioned "Tagloom"
 * appears; every later call reaches controls through GetDlgItem on that window, and each list call
 * uses control 1006. Clicks and keys are posted, so the application's own loop handles them later;
 * settle() and pressOnKeyboard() hook the application thread's message retrieval and wait until a
 * marker or key release is taken. The destructor keeps dismissing boxes and closing the window
 * until the thread ends. ScratchFolder makes a fresh temporary folder current for its lifetime,
 * then empties and removes it.
 */
#include "DialogDriver.h"

#include "CWinApp.h"
#include "WindowText.h"

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace {

// Thread entry point: the routine's return value becomes the thread's exit code.
DWORD WINAPI startApplication(void*) { return static_cast<DWORD>(runApplication(GetModuleHandleA(nullptr))); }

std::string className(HWND window) {
    // The zeroed buffer keeps the name terminated even if GetClassNameA fails; longer names are
    // cut to 63 characters.
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

BOOL CALLBACK collectDialog(HWND window, LPARAM list) {
    // "#32770" is the system dialog class, which message boxes use too; other top-level windows
    // are skipped. Returning TRUE keeps the enumeration going.
    if (className(window) == "#32770") reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The thread's dialogs and message boxes, the hidden ones too when `hiddenToo`.
std::vector<HWND> dialogsOfThread(DWORD threadId, bool hiddenToo = false) {
    std::vector<HWND> found;
    EnumThreadWindows(threadId, collectDialog, reinterpret_cast<LPARAM>(&found));
    // Hidden dialogs, such as a modal box not yet shown or an answered box not yet destroyed, are
    // dropped unless asked for; settle() asks for them.
    if (!hiddenToo) std::erase_if(found, [](HWND window) { return !IsWindowVisible(window); });
    return found;
}

}  // namespace

DialogDriver::DialogDriver(bool expectWindow) {
    m_thread = CreateThread(nullptr, 0, startApplication, nullptr, 0, &m_threadId);
    if (!m_thread) throw std::runtime_error("cannot start the application thread");
    if (!expectWindow) return;
    // The wait also stops when the thread ends, so a routine that returns without a window fails
    // at once; a null window then throws.
    eventually([&] { return (m_window = findMainWindow()) != nullptr || !running(); });
    if (!m_window) throw std::runtime_error("the main window did not appear");
}

DialogDriver::~DialogDriver() {
    // Dismiss whatever box is open, then close the window, until the routine returns.
    for (int attempt = 0; attempt < 50 && running(); ++attempt) {
        for (HWND box : otherWindows()) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        for (HWND box : otherWindows()) PostMessageA(box, WM_COMMAND, IDOK, 0);
        if (m_window && IsWindow(m_window)) PostMessageA(m_window, WM_COMMAND, IDCANCEL, 0);
        if (WaitForSingleObject(m_thread, 200) == WAIT_OBJECT_0) break;
    }
    // A final bounded wait; the handle is closed whether or not the thread has ended.
    WaitForSingleObject(m_thread, 5000);
    CloseHandle(m_thread);
}

HWND DialogDriver::findMainWindow() const {
    for (HWND window : dialogsOfThread(m_threadId))
        if (windowText(window) == "Tagloom") return window;
    return nullptr;
}

// A zero timeout only polls: WAIT_TIMEOUT means the thread handle is not yet signalled.
bool DialogDriver::running() const { return WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT; }

bool DialogDriver::waitForEnd(std::chrono::milliseconds patience) {
    return WaitForSingleObject(m_thread, static_cast<DWORD>(patience.count())) == WAIT_OBJECT_0;
}

std::string DialogDriver::text(int id) const { return windowText(control(id)); }

void DialogDriver::setText(int id, const std::string& value) {
    // SendMessageA returns only after the application thread handled WM_SETTEXT, so the new text
    // is in place on return.
    SendMessageA(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

// With lParam TRUE, WM_NEXTDLGCTL takes wParam as the control to focus, letting the dialog manager
// move focus as it would for a user.
void DialogDriver::focus(int id) { SendMessageA(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control(id)), TRUE); }

HWND DialogDriver::focusedControl() const {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    // Focus belongs to the application thread, not the test thread, so it is read from that
    // thread's GUI state; null if the call fails.
    return GetGUIThreadInfo(m_threadId, &gui) ? gui.hwndFocus : nullptr;
}

HWND DialogDriver::activeWindow() const {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    return GetGUIThreadInfo(m_threadId, &gui) ? gui.hwndActive : nullptr;
}

// Posted, so click() returns before the command runs; tests follow it with waitForBox() or
// settle().
void DialogDriver::click(int id) { PostMessageA(control(id), BM_CLICK, 0, 0); }

void DialogDriver::pressKey(HWND target, UINT virtualKey) {
    UINT scan = MapVirtualKeyA(virtualKey, 0);
    // Repeat count 1 in bits 0-15 and the scan code from bit 16; the release adds bit 30 (key was
    // down) and bit 31 (key going up).
    LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
    LPARAM up = down | (1L << 30) | (1L << 31);
    PostMessageA(target, WM_KEYDOWN, virtualKey, down);
    PostMessageA(target, WM_KEYUP, virtualKey, up);
}

namespace {

// What pressOnKeyboard() waits for: the application thread taking the release of a key.
std::atomic<UINT> awaitedKeyUp{0};
std::atomic<bool> keyUpTaken{false};

LRESULT CALLBACK watchForKeyUp(int code, WPARAM removal, LPARAM message) {
    const MSG& taken = *reinterpret_cast<const MSG*>(message);
    // Counts only a release of the awaited key removed from the queue; a message that is merely
    // peeked does not count.
    if (code == HC_ACTION && removal == PM_REMOVE && (taken.message == WM_KEYUP || taken.message == WM_SYSKEYUP) &&
        taken.wParam == awaitedKeyUp)
        keyUpTaken = true;
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

// The keyboard's input reaches the thread in the order it was made, but after anything
// posted to it: so this waits until the last key's release is taken, and a settle() after
// it covers what handling the keys posted in turn.
void DialogDriver::pressOnKeyboard(UINT virtualKey, std::initializer_list<UINT> modifiers) {
    // Modifiers go down in the given order, then the key goes down and up, then the modifiers go
    // up in the same order. For VK_TAB with {VK_SHIFT}: Shift down, Tab down, Tab up, Shift up,
    // and the awaited release is Shift's.
    std::vector<INPUT> keys;
    auto key = [&](UINT code, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(code);
        input.ki.dwFlags = flags;
        keys.push_back(input);
    };
    for (UINT modifier : modifiers) key(modifier, 0);
    key(virtualKey, 0);
    key(virtualKey, KEYEVENTF_KEYUP);
    for (UINT modifier : modifiers) key(modifier, KEYEVENTF_KEYUP);

    awaitedKeyUp = keys.back().ki.wVk;
    // Reset before hooking, so a release taken in an earlier call does not count.
    keyUpTaken = false;
    // The hook is in place before SendInput, so the release cannot be taken unseen.
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, watchForKeyUp, nullptr, m_threadId);
    if (!hook) throw std::runtime_error("cannot watch the application's queue");
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    bool taken = eventually([] { return keyUpTaken.load(); });
    // The hook is removed before a timeout throws.
    UnhookWindowsHookEx(hook);
    if (!taken) throw std::runtime_error("the keyboard's input did not reach the window");
}

namespace {

// What settle() waits for: the serial number of the last marker that the application
// thread took from its queue. A message hook sees each message as it is taken.
std::atomic<WPARAM> settledMarker{0};
// A registered message number, the same for each use of this string, serves only as the marker.
const UINT kSettleMarker = RegisterWindowMessageA("TagloomDriverSettle");

LRESULT CALLBACK watchForMarker(int code, WPARAM removal, LPARAM message) {
    const MSG& taken = *reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && taken.message == kSettleMarker) settledMarker = taken.wParam;
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

// Posted messages leave a thread's queue in the order they were posted: once the marker
// is taken, everything posted before it has been taken and handled. A modal box may take
// the marker before it is shown: its loop shows it once the queue is empty. So settling
// also waits until every box is shown, or gone (a box that was answered is hidden first).
void DialogDriver::settle() const {
    // The counter is shared by every driver, and each call posts a new number, so a marker from an
    // earlier settle() taken late cannot end this wait; the second call posts 2 and waits for 2.
    static WPARAM serial = 0;
    WPARAM marker = ++serial;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, watchForMarker, nullptr, m_threadId);
    if (!hook) throw std::runtime_error("cannot watch the application's queue");
    // Posted to the main window, so it lands in the same queue behind the clicks and keys posted
    // earlier.
    PostMessageA(m_window, kSettleMarker, marker, 0);
    bool taken = eventually([&] { return settledMarker == marker; });
    UnhookWindowsHookEx(hook);
    if (!taken) throw std::runtime_error("the window did not take its messages");
    // Every dialog other than the main window, hidden ones included, must end up visible or
    // destroyed.
    bool shown = eventually([&] {
        for (HWND window : dialogsOfThread(m_threadId, true))
            if (window != m_window && IsWindow(window) && !IsWindowVisible(window)) return false;
        return true;
    });
    if (!shown) throw std::runtime_error("a box stayed hidden");
}

int DialogDriver::rowCount() const {
    return static_cast<int>(SendMessageA(control(1006), LVM_GETITEMCOUNT, 0, 0));
}

std::vector<std::pair<std::string, std::string>> DialogDriver::rows() const {
    std::vector<std::pair<std::string, std::string>> result;
    int count = rowCount();
    // One 64 KiB buffer is reused for each cell; the count LVM_GETITEMTEXTA returns sets the
    // string's length.
    std::vector<char> buffer(1 << 16);
    auto cell = [&](int row, int column) {
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        auto copied = SendMessageA(control(1006), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                                   reinterpret_cast<LPARAM>(&item));
        return std::string(buffer.data(), static_cast<size_t>(copied));
    };
    for (int row = 0; row < count; ++row) result.emplace_back(cell(row, 0), cell(row, 1));
    return result;
}

void DialogDriver::insertRow(int index, const std::string& keyword, const std::string& link) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<char*>(keyword.c_str());
    // The keyword goes in with the new row; the link is then set as subitem 1 of the row at
    // `index`.
    SendMessageA(control(1006), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>(link.c_str());
    SendMessageA(control(1006), LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
}

void DialogDriver::clickListAt(int x, int y) {
    HWND list = control(1006);
    // MAKELPARAM puts x in the low word and y in the high word, in the list's client coordinates;
    // the release carries no button flag because the button is up.
    LPARAM at = MAKELPARAM(x, y);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
}

void DialogDriver::clickRow(int row) {
    RECT cell{};
    // LVM_GETITEMRECT reads the kind of rectangle from `left`; LVIR_LABEL asks for the label area,
    // which is clicked 3 pixels inside its left edge and at its vertical middle.
    cell.left = LVIR_LABEL;
    SendMessageA(control(1006), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    clickListAt(cell.left + 3, (cell.top + cell.bottom) / 2);
}

void DialogDriver::clickHeading(int column) {
    // Headings belong to the list's header control, so the press goes there, at the heading's
    // centre.
    HWND header = reinterpret_cast<HWND>(SendMessageA(control(1006), LVM_GETHEADER, 0, 0));
    RECT heading{};
    SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&heading));
    LPARAM at = MAKELPARAM((heading.left + heading.right) / 2, (heading.top + heading.bottom) / 2);
    PostMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(header, WM_LBUTTONUP, 0, at);
}

int DialogDriver::selectionMark() const {
    return static_cast<int>(SendMessageA(control(1006), LVM_GETSELECTIONMARK, 0, 0));
}

std::vector<HWND> DialogDriver::otherWindows() const {
    std::vector<HWND> others;
    for (HWND window : dialogsOfThread(m_threadId))
        if (window != m_window) others.push_back(window);
    return others;
}

ShownBox DialogDriver::waitForBox() const {
    HWND found = nullptr;
    // A disabled window, such as one that owns an open modal box, is passed over; the first
    // enabled one wins.
    eventually([&] {
        for (HWND window : otherWindows())
            if (IsWindowEnabled(window)) return (found = window) != nullptr;
        return false;
    });
    // A timeout leaves `found` null, so it shows up here.
    if (!found) throw std::runtime_error("no box appeared");
    return describe(found);
}

ShownBox DialogDriver::describe(HWND box) {
    ShownBox shown;
    shown.window = box;
    shown.caption = windowText(box);
    shown.text = windowText(GetDlgItem(box, 0xFFFF));
    // Only these four ids are checked, in this order, so `buttons` lists them as OK, Cancel, Yes,
    // No.
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
        if (GetDlgItem(box, id)) shown.buttons.push_back(id);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (className(child) != "Static") continue;
        // Each Static child showing an icon sets the flag; the last such child's icon is kept.
        if (auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0))) {
            shown.hasIcon = true;
            shown.icon = icon;
        }
    }
    shown.owner = GetWindow(box, GW_OWNER);
    // Wine's message boxes answer DM_GETDEFID with IDOK even when they have no OK button;
    // the button drawn as the default one is what Enter presses.
    for (int id : shown.buttons)
        if ((GetWindowLongA(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) shown.defaultButton = id;
    LRESULT defaultId = SendMessageA(box, DM_GETDEFID, 0, 0);
    // DM_GETDEFID is consulted only when no button has the default style; DC_HASDEFID in the high
    // word marks the low word as a real id.
    if (shown.defaultButton == 0 && HIWORD(defaultId) == DC_HASDEFID) shown.defaultButton = LOWORD(defaultId);
    return shown;
}

void DialogDriver::answer(const ShownBox& box, int buttonId) const {
    HWND button = GetDlgItem(box.window, buttonId);
    if (!button) throw std::runtime_error("the box has no such button");
    // Waits for the box to be hidden or destroyed, because an answered box is hidden before it is
    // destroyed.
    PostMessageA(button, BM_CLICK, 0, 0);
    if (!eventually([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }))
        throw std::runtime_error("the box stayed open");
}

bool DialogDriver::sendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              std::chrono::milliseconds patience, LRESULT* result) {
    DWORD_PTR answer = 0;
    LRESULT done = SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL,
                                       static_cast<UINT>(patience.count()), &answer);
    // On timeout `answer` keeps its 0, so *result reads 0.
    if (result) *result = static_cast<LRESULT>(answer);
    return done != 0;
}

ScratchFolder::ScratchFolder() {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    // Kept so the destructor can restore it.
    m_previous = current;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    for (;;) {
        char name[MAX_PATH];
        // The process id and a counter shared by every folder keep names apart between processes
        // and within one; the counter rises until CreateDirectoryA makes a new folder.
        std::snprintf(name, sizeof name, "%stagloom-test-%lu-%d", temp, GetCurrentProcessId(), ++serial);
        if (CreateDirectoryA(name, nullptr)) {
            m_path = name;
            break;
        }
    }
    SetCurrentDirectoryA(m_path.c_str());
}

ScratchFolder::~ScratchFolder() {
    // The old directory is restored first, because a folder that is the current directory cannot
    // be removed.
    SetCurrentDirectoryA(m_previous.c_str());
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((m_path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            // Attributes such as read-only are cleared so that DeleteFileA can delete the file.
            SetFileAttributesA(file(name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(file(name).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // RemoveDirectoryA only removes an empty folder, which is why the files go first.
    RemoveDirectoryA(m_path.c_str());
}
