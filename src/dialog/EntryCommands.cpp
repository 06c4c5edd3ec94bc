// The entry commands: Add, Update and Remove, and a click in the list that picks an
// entry into the Keyword and Link boxes.
//
// Update and Remove act on the list's selection mark at the moment of the press: the
// row the user last selected, whatever the boxes were loaded from. The commands read the
// mark and never set it; where it goes when rows come and go is the list's own business.
#include "LinkAdderDlg.h"

#include "CWinApp.h"

namespace {

constexpr char kBlankKeyword[] = "Course Name Blank.\r\nNo entry added.";
constexpr char kAlreadyInList[] = "This entry is already in the list.\r\nDo you really want to add this item?";

}  // namespace

// The buttons' handlers: each reads the form before its command and shows it afterwards,
// so that the command starts from what the boxes show and leaves on screen what it
// changed. The commands read the form again at their own steps; where exactly is part of
// what a person or another program watching the boxes sees.
void CLinkAdderDlg::onAddClicked() {
    readForm();
    addEntry();
    showForm();
}

void CLinkAdderDlg::onUpdateClicked() {
    readForm();
    updateEntry();
    showForm();
}

void CLinkAdderDlg::onRemoveClicked() {
    readForm();
    removeEntry();
    showForm();
}

// Add: the entry in the Keyword and Link boxes becomes the new top row. The boxes keep
// their texts, so a second press at once asks about a duplicate. Blanks are a keyword
// like any other: only an empty Keyword box is refused. The entry added is the one read
// before the question, whatever the boxes hold by the time it is answered.
void CLinkAdderDlg::addEntry() {
    readForm();
    if (m_strKeyword.empty()) {
        MessageBoxA(hwnd(), kBlankKeyword, "Error", MB_OK);
        return;
    }
    if (findKeyword() && CWinApp::current().showMessage(kAlreadyInList, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    m_list.insertItem(0, m_strKeyword, 0);
    m_list.setItemText(0, 1, m_strLink);
    autosizeColumns();
    refreshCount();
}

// Update: the row at the selection mark takes the boxes' texts, with no duplicate check;
// then the boxes are emptied, whether or not a row changed. An empty Keyword box changes
// no row, since no row may have an empty keyword.
void CLinkAdderDlg::updateEntry() {
    readForm();
    if (!m_strKeyword.empty()) {
        int row = m_list.selectionMark();
        m_list.setItemText(row, 0, m_strKeyword);
        m_list.setItemText(row, 1, m_strLink);
    }
    autosizeColumns();
    clearEntryFields();
}

// Remove: deletes the row at the selection mark without asking. The boxes keep their
// texts, so the removed entry can be added back at once.
void CLinkAdderDlg::removeEntry() {
    m_list.deleteItem(m_list.selectionMark());
    autosizeColumns();
    refreshCount();
}

// A click anywhere in the list, rows or empty space: the boxes show the row at the
// selection mark as the click left it (empty when the mark names no row). Where the
// click landed does not matter. loadRowIntoFields reads and shows the form itself.
LRESULT CLinkAdderDlg::pickEntry(const NMHDR&) {
    loadRowIntoFields(m_list.selectionMark());
    return 0;
}
