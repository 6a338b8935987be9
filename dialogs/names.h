#ifndef DIALOGS_NAMES_H
#define DIALOGS_NAMES_H
/*
 * The player-name dialogs.
 *
 * CEnterName asks for a name: the first player's ("dialogs\first_name.xml")
 * or a new player's from the list ("dialogs\new_name.xml"). It offers a
 * free default name ("Player3"); the first character typed replaces it,
 * unless it is a space, which is appended. Names are at most 12 ASCII
 * characters: letters, digits, space and @ - ! $ & * + . ; no leading
 * space. Backspace and Delete remove the last character, Enter confirms.
 * Layout ids: 1 OK, 2 cancel, 10 the name with its blinking cursor.
 * When its layout has faded out it reports NAME_ENTERED to its owner (null
 * sender), confirmed or not; the owner reads confirmed and name, then
 * deletes it.
 *
 * CChangeName is the list of players ("dialogs\change_name.xml": 1 OK,
 * 2 cancel, 3 new player, 4 delete, 5 and 6 scroll, 10..14 the five rows'
 * names, 20..24 the rows' buttons): choosing, adding and deleting players,
 * with "dialogs\confirm_delete.xml" (1 yes, 2 no, 10 the name),
 * "dialogs\cannot_delete.xml" (the last player stays) and
 * "dialogs\already_name.xml" (the name is taken; 2 closes either notice).
 * Changes take effect in g_profiles at once and are saved by the next
 * save. When it has faded out it reports NAMES_CHANGED (null sender); the
 * owner reads changed and deletes it.
 *
 * Main thread only.
 */
#include <memory>

#include "gui/message.h"

class CPicturesSet;

enum {
    NAME_ENTERED = 173,
    NAMES_CHANGED = 172,
    NAME_MAX_LENGTH = 12,
    NAME_BUFFER_SIZE = 100,
    NAME_LIST_ROWS = 5,
};

// True for the characters a name may hold (ASCII only, whatever the locale).
bool IsNameCharacter(int c);

class CEnterName : public CMessage {
public:
    CEnterName();
    ~CEnterName() override;

    // firstProfile: the first player's dialog, else a new player's.
    void Show(CMessage* owner, bool firstProfile);
    // The cursor blinks once a second; the name stays centred.
    void Update(double dt);
    // key: the virtual-key code; character: what the key typed (0 or a value
    // outside the name characters when it typed nothing usable).
    void OnKeyDown(int key, int character);
    void OnMessage(int code, CPicturesSet* sender) override;

    std::unique_ptr<CPicturesSet> layout;
    CMessage* owner = nullptr;
    char name[NAME_BUFFER_SIZE] = {};
    char display[NAME_BUFFER_SIZE] = {}; // the name and the cursor, shown by element 10
    bool confirmed = false;
    bool fresh = false; // the name is still the offered default
    double blink = 0;   // seconds, 0..1
};

class CChangeName : public CMessage {
public:
    CChangeName();
    ~CChangeName() override;

    void Show(CMessage* owner);
    void Update(double dt);
    // Goes to the new player's name while that dialog is open.
    void OnKeyDown(int key, int character);
    void OnMessage(int code, CPicturesSet* sender) override;

    std::unique_ptr<CPicturesSet> layout;
    std::unique_ptr<CPicturesSet> confirm;
    std::unique_ptr<CEnterName> newName;
    std::unique_ptr<CPicturesSet> notice;
    CMessage* owner = nullptr;
    int firstRow = 0;  // the profile in the top row
    int selected = 0;  // the chosen profile
    int rowProfile[NAME_LIST_ROWS] = { -1, -1, -1, -1, -1 };
    char rememberedName[NAME_BUFFER_SIZE] = {};
    bool deleted = false;
    bool changed = false;

private:
    void Refresh();
    void ShowNotice(const char* file);
    void OnLayoutMessage(int code);
    void OnConfirmMessage(int code);
    void OnNameEntered();
};

#endif
