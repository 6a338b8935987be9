/*
 * The player-name dialogs.
 *
 * Both report to their owner from inside their layout's MSG_CLOSED, and the
 * owner deletes them there: nothing after such a report touches the dialog.
 */
#include "dialogs/names.h"

#include <cstring>
#include <string>

#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "platform/keys.h"
#include "services/persistence/profiles.h"
#include "services/resources/font.h"

namespace {

// Several layouts reuse the same numbers: 1, 2 and 10 each mean something different in the list,
// the confirmation and the name dialog. An id therefore has a meaning only together with the
// layout that sent it, which is why the handlers compare the sender before they look at the code.
enum {
    ID_OK = 1,
    ID_CANCEL = 2,
    ID_NEW = 3,
    ID_DELETE = 4,
    ID_UP = 5,
    ID_DOWN = 6,
    ID_NAME_TEXT = 10, // the name dialog's name; the list's first row name
    ID_FIRST_ROW_BUTTON = 20,
    ID_CONFIRM_YES = 1,
    ID_CONFIRM_NO = 2,
    ID_CONFIRM_NAME = 10,
    ID_NOTICE_CLOSE = 2,
};

// Where the name dialog centres the name.
const int kRows = NAME_LIST_ROWS;

const double kNameCentreX = 513.0;
const double kNameY = 280.0;

// Copies at most 99 characters; a null source gives an empty name. strncpy writes no terminator
// when the source fills the whole length, so the last byte is set by hand.
void CopyName(char* to, const char* from)
{
    std::strncpy(to, from ? from : "", NAME_BUFFER_SIZE - 1);
    to[NAME_BUFFER_SIZE - 1] = 0;
}

std::string DefaultName()
{
    return g_profiles ? g_profiles->MakeDefaultName() : std::string("Player1");
}

} // namespace

bool IsNameCharacter(int c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also finds the terminating 0 of its string, so without the test for 0 a key that
    // typed nothing would pass as a name character.
    return c != 0 && c < 128 && std::strchr("-!$ @&*+.", c) != nullptr;
}

// ---------------------------------------------------------------------------
// CEnterName

CEnterName::CEnterName() = default;

CEnterName::~CEnterName() = default;

// The name must be filled in before Update runs, because Update builds the displayed text and its
// position from it.
void CEnterName::Show(CMessage* owner_, bool firstProfile)
{
    owner = owner_;
    layout = std::make_unique<CPicturesSet>(this, 0);
    layout->Load(firstProfile ? "dialogs\\first_name.xml" : "dialogs\\new_name.xml");
    layout->FadeIn(-1);
    CopyName(name, DefaultName().c_str());
    // The layout is given the display array once; Update later rewrites the same bytes without
    // telling it again, so the array has to stay in place while the layout lives.
    layout->SetTextBuffer(ID_NAME_TEXT, display, sizeof display);
    // Builds the text and centres it before the first frame; the time it adds to the blink is
    // cleared just below.
    Update(0.1);
    fresh = true;
    blink = 0;
}

void CEnterName::Update(double dt)
{
    blink += dt;
    if (blink > 1.0)
        blink = 0;
    size_t n = std::strlen(name);
    std::memcpy(display, name, n);
    // The cursor takes one character in both phases: with "Bob", a blink of 0.3 gives "Bob " and
    // 0.7 gives "Bob_".
    display[n] = blink > 0.5 ? '_' : ' ';
    display[n + 1] = 0;
    if (!layout)
        return;
    const CPictureElement* e = layout->FindElement(ID_NAME_TEXT);
    const CFont* font = e ? e->Font() : nullptr;
    double w = font ? font->GetTextWidth(name, 1.0) : 0.0;
    // Only the name is measured, not the cursor, so the text stays put while it blinks. A name 100
    // wide starts at 513 - 50 = 463.
    layout->SetElementPosition(ID_NAME_TEXT, kNameCentreX - w / 2.0, kNameY, -1, -1);
}

void CEnterName::OnKeyDown(int key, int character)
{
    int c = character;
    // When the typed character is not allowed in a name, for example a letter of a non-Latin
    // keyboard layout, the key code supplies one instead: VK_A + 2 gives 'c', or 'C' with Shift
    // held.
    if (!IsNameCharacter(c)) {
        c = 0;
        if (key >= VK_A && key <= VK_A + 25)
            c = 'a' + (key - VK_A);
        else if (key == VK_OEM_MINUS)
            c = '-';
        else if (key == VK_OEM_PERIOD)
            c = '.';
        if (c >= 'a' && c <= 'z' && g_engine && g_engine->Input_GetKeyState(VK_SHIFT))
            c = c - 'a' + 'A';
    }
    size_t n = std::strlen(name);
    // The editing keys are handled before the character, so they never add one. Clearing fresh
    // also matters when nothing is left to remove: the offered name has then been edited, and
    // later characters are appended.
    if (key == VK_BACK || key == VK_DELETE) {
        if (n > 0)
            name[n - 1] = 0;
        fresh = false;
        return;
    }
    // Enter only starts the fade; the owner hears of it when the layout sends MSG_CLOSED.
    if (key == VK_RETURN) {
        if (layout)
            layout->FadeOut(-1);
        confirmed = true;
        return;
    }
    if (!IsNameCharacter(c))
        return;
    // Typing 'B' over the offered "Player3" gives "B", while a space falls through to the append
    // below and gives "Player3 ".
    if (fresh && c != ' ') {
        name[0] = char(c);
        name[1] = 0;
        fresh = false;
        return;
    }
    // Past this test n is at most 11, so the new character and its terminator land at index 12 at
    // the furthest.
    if (n >= NAME_MAX_LENGTH || (n == 0 && c == ' '))
        return;
    name[n] = char(c);
    name[n + 1] = 0;
    fresh = false;
}

void CEnterName::OnMessage(int code, CPicturesSet* sender)
{
    if (!layout || sender != layout.get())
        return;
    switch (code) {
    case ID_OK:
        layout->FadeOut(-1);
        confirmed = true;
        break;
    case ID_CANCEL:
        layout->FadeOut(-1);
        break;
    case MSG_CLOSED:
        // A name rubbed out to nothing would make a player nobody can see
        // in the list: the offered name stands in for it.
        if (!name[0])
            CopyName(name, DefaultName().c_str());
        // The owner deletes this dialog while handling the report.
        if (owner)
            owner->OnMessage(NAME_ENTERED, nullptr);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// CChangeName

CChangeName::CChangeName() = default;

CChangeName::~CChangeName() = default;

// Starts on the active player and scrolls just far enough to show it in the bottom row: for index
// 7, firstRow is 3 and the rows show 3 to 7.
void CChangeName::Show(CMessage* owner_)
{
    owner = owner_;
    layout = std::make_unique<CPicturesSet>(this, 0);
    layout->Load("dialogs\\change_name.xml");
    layout->FadeIn(-1);
    firstRow = 0;
    selected = g_profiles ? g_profiles->GetActiveIndex() : 0;
    if (selected < 0)
        selected = 0;
    if (selected > NAME_LIST_ROWS - 1)
        firstRow = selected - (NAME_LIST_ROWS - 1);
    // Kept for MSG_CLOSED, which compares it with the name active by then.
    CopyName(rememberedName, g_profiles ? g_profiles->GetActiveName() : "");
    deleted = changed = false;
    Refresh();
}

// Rebuilds the rows from firstRow and selected, so it has to run after either of them or the
// profile list changes. The first pass blanks all rows; the second fills them until the profiles
// run out.
void CChangeName::Refresh()
{
    if (!layout)
        return;
    int count = g_profiles ? g_profiles->GetProfileCount() : 0;
    for (int i = 0; i < NAME_LIST_ROWS; ++i) {
        layout->SetText(ID_NAME_TEXT + i, " ");
        layout->SetActive(ID_FIRST_ROW_BUTTON + i, true);
        rowProfile[i] = -1;
    }
    for (int i = 0; i < NAME_LIST_ROWS; ++i) {
        int index = firstRow + i;
        const CProfile* p = g_profiles ? g_profiles->GetProfile(index) : nullptr;
        if (!p)
            break;
        layout->SetText(ID_NAME_TEXT + i, p->name.c_str());
        layout->SetScale(ID_NAME_TEXT + i, p->name.size() > 10 ? 0.85 : 1.0);
        if (index == selected) {
            // The chosen row's button is switched off and its rowProfile stays -1, as for an empty
            // row.
            layout->SetActive(ID_FIRST_ROW_BUTTON + i, false);
        } else {
            layout->SetActive(ID_FIRST_ROW_BUTTON + i, true);
            rowProfile[i] = index;
        }
    }
    layout->SetActive(ID_UP, firstRow > 0);
    // With 7 players the list can scroll down while firstRow is below 2; at 2 the last row shows
    // index 6.
    layout->SetActive(ID_DOWN, firstRow < count - NAME_LIST_ROWS);
}

void CChangeName::ShowNotice(const char* file)
{
    notice = std::make_unique<CPicturesSet>(this, 0);
    notice->Load(file);
    notice->FadeIn(-1);
}

void CChangeName::Update(double dt)
{
    if (newName)
        newName->Update(dt);
}

void CChangeName::OnKeyDown(int key, int character)
{
    if (newName)
        newName->OnKeyDown(key, character);
}

void CChangeName::OnMessage(int code, CPicturesSet* sender)
{
    // A null sender must be dealt with first: confirm and notice are null while closed, and a null
    // sender would compare equal to them below.
    if (!sender) {
        if (code == NAME_ENTERED && newName)
            OnNameEntered();
        return;
    }
    if (sender == layout.get()) {
        OnLayoutMessage(code);
    } else if (sender == confirm.get()) {
        OnConfirmMessage(code);
    } else if (sender == notice.get()) {
        if (code == ID_NOTICE_CLOSE)
            notice->FadeOut(-1);
        else if (code == MSG_CLOSED)
            notice.reset();
    }
}

void CChangeName::OnLayoutMessage(int code)
{
    int count = g_profiles ? g_profiles->GetProfileCount() : 0;
    if (code >= ID_FIRST_ROW_BUTTON && code < ID_FIRST_ROW_BUTTON + kRows) {
        int row = code - ID_FIRST_ROW_BUTTON;
        // An empty row's button is still active, but its -1 makes the press do nothing.
        if (rowProfile[row] >= 0) {
            selected = rowProfile[row];
            Refresh();
        }
        return;
    }
    switch (code) {
    case ID_OK:
        if (selected < count && g_profiles)
            g_profiles->SetActiveProfile(selected);
        layout->FadeOut(-1);
        break;
    case ID_CANCEL:
        layout->FadeOut(-1);
        break;
    case ID_NEW:
        newName = std::make_unique<CEnterName>();
        newName->Show(this, false);
        break;
    case ID_DELETE:
        // Without profiles count is 0 and this leaves, so g_profiles can be used unchecked below.
        if (selected >= count)
            break;
        if (count == 1) {
            ShowNotice("dialogs\\cannot_delete.xml");
        } else {
            confirm = std::make_unique<CPicturesSet>(this, 0);
            confirm->Load("dialogs\\confirm_delete.xml");
            const CProfile* p = g_profiles->GetProfile(selected);
            confirm->SetText(ID_CONFIRM_NAME, p ? p->name.c_str() : "");
            confirm->FadeIn(-1);
        }
        break;
    case ID_UP:
        if (firstRow > 0)
            --firstRow;
        Refresh();
        break;
    case ID_DOWN:
        if (firstRow < count - NAME_LIST_ROWS)
            ++firstRow;
        Refresh();
        break;
    case MSG_CLOSED:
        // A deletion counts as a change even if the active name is still the same.
        changed = deleted || !g_profiles || std::strcmp(g_profiles->GetActiveName(), rememberedName) != 0;
        // The owner deletes this dialog while handling the report.
        if (owner)
            owner->OnMessage(NAMES_CHANGED, nullptr);
        break;
    default:
        break;
    }
}

void CChangeName::OnConfirmMessage(int code)
{
    if (code == ID_CONFIRM_YES) {
        if (g_profiles) {
            int active = g_profiles->GetActiveIndex();
            // When the active player is the one to go, the player before it becomes active first:
            // with 3 active and chosen, 2 is activated and then 3 is deleted.
            if (selected == active && active > 0)
                g_profiles->SetActiveProfile(active - 1);
            g_profiles->DeleteProfile(selected);
            // The count is read again after the deletion, since removing the last entry leaves
            // selected past the end: deleting index 4 of 5 moves it to 3.
            int count = g_profiles->GetProfileCount();
            if (selected >= count)
                selected = count - 1;
        }
        firstRow = selected > NAME_LIST_ROWS - 1 ? selected - (NAME_LIST_ROWS - 1) : 0;
        Refresh();
        deleted = true;
        confirm->FadeOut(-1);
    } else if (code == ID_CONFIRM_NO) {
        confirm->FadeOut(-1);
    } else if (code == MSG_CLOSED) {
        confirm.reset();
    }
}

// Taking the dialog out of newName at once also stops Update and OnKeyDown from passing anything
// to it. A name that is already taken adds nothing and shows a notice instead.
void CChangeName::OnNameEntered()
{
    // newName is deleted at the end of this call, from inside its own report;
    // it does nothing more after the report.
    std::unique_ptr<CEnterName> dialog = std::move(newName);
    if (!dialog->confirmed || !g_profiles)
        return;
    if (g_profiles->NameExists(dialog->name)) {
        ShowNotice("dialogs\\already_name.xml");
        return;
    }
    g_profiles->AddProfile(dialog->name, 0);
    int count = g_profiles->GetProfileCount();
    // The new player is taken to be the last entry and is shown in the bottom row: with 8 players,
    // selected is 7 and firstRow 3.
    selected = count - 1;
    firstRow = selected > NAME_LIST_ROWS - 1 ? count - NAME_LIST_ROWS : 0;
    Refresh();
}
