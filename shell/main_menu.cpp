/*
 * The main menu: its layout, its buttons, its own dialogs and the passing
 * on of input, updates and drawing. What follows a screen's end is the
 * director's (director.cpp).
 *
 * Reports reach the menu from inside the reporter's own calls, and the
 * menu deletes the reporter there; a report may also end with the menu's
 * own deletion (the player list's report, passed on to the game widget).
 * So nothing touches a reporter, or the menu, after such a step.
 */
#include "shell/main_menu.h"

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/links.h"
#include "dialogs/names.h"
#include "dialogs/options.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"

CMainMenu* g_mainMenu = nullptr;
bool g_firstMenuShow = true;

namespace {

// Layout buttons and dialog answers share numbers: 1 is both ID_PLAY and ID_YES, 2 both ID_OPTIONS
// and ID_NO. Only the sender tells them apart, so OnMessage checks it before it reads the code.
enum {
    ID_PLAY = 1,
    ID_OPTIONS = 2,
    ID_EXIT = 3,
    ID_HELP = 4,
    ID_PLAYER = 5,
    ID_NAME = 6,
    ID_PLAYER_GLOW = 8,
    ID_OPENING = 33,
    ID_YES = 1,
    ID_NO = 2,
};

const double kIdleTime = 15.0;
const double kAmbientTime = 15.0;
const double kSlideTime = 1.0;
// The order matters: Update plays kFirstAmbient plus 0 to 2, so the three ambient sounds have to
// stay together at the end.
const char* const kSamples[5] = { "mouse_click.ogg", "coin_taken.ogg", "ambient1.ogg", "ambient2.ogg", "ambient3.ogg" };
const int kFirstAmbient = 2;
const uint32_t kMusicFade = 1500;

// Kept outside the menu, so a menu made anew after a player change does not read the links again.
bool g_linksRead = false;

} // namespace

void MainMenu_NewRun()
{
    g_firstMenuShow = true;
    g_linksRead = false;
}

CMainMenu::CMainMenu() = default;

CMainMenu::~CMainMenu()
{
    if (g_mainMenu == this)
        g_mainMenu = nullptr;
    if (g_personageHost == this)
        g_personageHost = nullptr;
    // Explicit resets fix the order of deletion and run while the menu's other members still
    // exist; left to the compiler, members would go in reverse order of declaration.
    personage.reset();
    exitConfirm.reset();
    options.reset();
    changeName.reset();
    noAudio.reset();
    for (auto& s : screens)
        s.reset();
    skipSolitaires.reset();
    skipMahjongs.reset();
    tryMoreGames.reset();
    help.reset();
    layout.reset();
    moreChallenge.reset();
    hint.reset();
    notReady.reset();
}

void CMainMenu::Start(CMessage* owner_)
{
    if (!g_linksRead) {
        Links_Read();
        g_linksRead = true;
    }
    for (int i = 0; i < 5; ++i)
        samples[size_t(i)] = g_soundManager ? g_soundManager->GetSample(kSamples[i]) : nullptr;
    // Has to come before the no-audio notice, which takes its fade-in time from the layout.
    ShowLayout();
    owner = owner_;
    if (g_soundManager && !g_soundManager->IsInitialised() && g_profiles && g_profiles->GetInitStatus() != 0) {
        noAudio = std::make_unique<CPicturesSet>(this, 0);
        noAudio->Load("dialogs\\no_audio.xml");
        noAudio->FadeIn(layout->FadeInTime());
    }
    g_mainMenu = this;
    g_personageHost = this;
    if (g_soundManager)
        g_soundManager->SetMusic(MUSIC_MENU, kMusicFade);
    // Since a sound never follows itself, starting from 0 means the first one played is
    // "ambient2.ogg" or "ambient3.ogg".
    lastAmbient = 0;
    ambientTime = 0;
}

void CMainMenu::ShowLayout()
{
    layout = std::make_unique<CPicturesSet>(this, 0);
    layout->Load("dialogs\\logomenu.xml");
    // The first show of a run fades the opening element out over 0.5 s; later shows hide it at
    // once and fade the layout in instead.
    if (g_firstMenuShow) {
        layout->FadeIn(-1);
        layout->FadeOutElement(ID_OPENING, 0.5);
    } else {
        layout->FadeIn(0.5);
        layout->SetAlpha(ID_OPENING, 0);
    }
    layout->SetShiftState(false, kSlideTime);
    layout->SetText(ID_NAME, g_profiles ? g_profiles->GetActiveName() : "");
    layout->ShiftIn(-1);
    g_firstMenuShow = false;
    idleTime = 0;
    hidden = false;
}

// Called on mouse input and after a dialog closes. It restarts the idle time and brings a hidden
// layout back, but only when nothing counts as active. Callers therefore delete a finished dialog
// first. The fade-in is needed besides the slide because ID_PLAY also fades the layout out.
void CMainMenu::ApplyActivity()
{
    idleTime = 0;
    if (!IsScreenActive() && hidden && layout) {
        hidden = false;
        layout->ShiftIn(-1);
        layout->FadeIn(-1);
    }
}

bool CMainMenu::IsScreenActive() const
{
    for (const auto& s : screens)
        if (s)
            return true;
    return options || tryMoreGames || help || hint || personage || skipMahjongs || skipSolitaires || moreChallenge
        || notReady || (city && city->IsBuilding());
}

bool CMainMenu::CoversScreen() const
{
    for (const auto& s : screens)
        if (s && s->CoversScreen())
            return true;
    return false;
}

void CMainMenu::Update(double dt)
{
    // Taken once for the whole call: a screen that ends further down still counts as active until
    // the next update.
    bool active = IsScreenActive();
    if (!hidden && !active) {
        idleTime += dt;
        if (idleTime > kIdleTime) {
            hidden = true;
            layout->ShiftOut();
        }
    }
    // Marks the layout hidden for as long as something runs, so that the first ApplyActivity
    // afterwards slides it back in. The ambient clock stands still meanwhile.
    if (active) {
        hidden = true;
        layout->ShiftOut();
    } else {
        ambientTime += dt;
        if (ambientTime > kAmbientTime) {
            ambientTime = 0;
            int next = lastAmbient;
            // Draws again until the number differs from the last one. Without an engine it simply
            // takes the next in turn, 2 being followed by (2 + 1) % 3 = 0, so the loop ends after
            // one pass.
            while (next == lastAmbient)
                next = g_engine ? g_engine->Random_Int(0, 2) : (lastAmbient + 1) % 3;
            lastAmbient = next;
            SoundSample_Play(samples[size_t(kFirstAmbient + next)]);
        }
    }
    if (changeName)
        changeName->Update(dt);
    // A screen's update may end it: the menu deletes it inside the call.
    for (int k = 0; k < SCREEN_KINDS; ++k)
        if (screens[size_t(k)])
            screens[size_t(k)]->Update(dt);
    if (personage)
        personage->Update(dt);
    if (layout) {
        // Element 8 takes over the glow of the player button as its alpha; while the glow is 0 its
        // alpha is left alone.
        const CPictureElement* e = layout->FindElement(ID_PLAYER);
        if (e && e->glow > 0)
            layout->SetAlpha(ID_PLAYER_GLOW, e->glow);
    }
}

void CMainMenu::Render()
{
    if (screens[SCREEN_M3])
        screens[SCREEN_M3]->Render();
    if (screens[SCREEN_MAHJONG])
        screens[SCREEN_MAHJONG]->Render();
}

void CMainMenu::OnMouseDown(double x, double y)
{
    ApplyActivity();
    // Each pointer is looked at just before its call, since a press on one screen may end it or
    // start another.
    for (int k : { SCREEN_M3, SCREEN_SOLITAIRE, SCREEN_MAHJONG, SCREEN_HOG, SCREEN_FTD })
        if (screens[size_t(k)])
            screens[size_t(k)]->OnMouseDown(x, y);
}

void CMainMenu::OnMouseUp(double x, double y)
{
    ApplyActivity();
    if (screens[SCREEN_M3])
        screens[SCREEN_M3]->OnMouseUp(x, y);
}

void CMainMenu::OnMouseMove(double x, double y)
{
    ApplyActivity();
    if (screens[SCREEN_M3])
        screens[SCREEN_M3]->OnMouseMove(x, y);
    if (help)
        help->OnMouseMove(x, y);
    if (screens[SCREEN_SOLITAIRE])
        screens[SCREEN_SOLITAIRE]->OnMouseMove(x, y);
    if (screens[SCREEN_MAHJONG])
        screens[SCREEN_MAHJONG]->OnMouseMove(x, y);
}

void CMainMenu::OnDoubleClick(double x, double y)
{
    // A double click on the board acts as a press on it.
    if (screens[SCREEN_M3])
        screens[SCREEN_M3]->OnDoubleClick(x, y);
    // Done after the forwarding, unlike in the other mouse handlers: a level that ended inside the
    // call no longer counts as active, and the layout can return at once.
    ApplyActivity();
}

void CMainMenu::OnKeyDown(int key, int character)
{
    if (changeName)
        changeName->OnKeyDown(key, character);
}

// The caller owns the returned set and has to store it in a member, because HandleDialogMessage
// and its like recognise a sender by comparing it with those members.
CPicturesSet* CMainMenu::OpenDialog(const char* file)
{
    auto* set = new CPicturesSet(this, 0);
    set->Load(file);
    set->FadeIn(-1);
    return set;
}

// Takes ownership, deleting any earlier dialogue, and returns the menu as the receiver of the new
// one's reports.
CMessage* CMainMenu::AdoptPersonage(std::unique_ptr<CPersonage> p)
{
    personage = std::move(p);
    return this;
}

bool CMainMenu::HandleLayoutMessage(int code)
{
    switch (code) {
    case ID_PLAY:
        // The menu music fades away only for a profile with init status 0; otherwise it plays on.
        // The stage does not start at the press but at the layout's MSG_CLOSED below.
        if (g_profiles && g_profiles->GetInitStatus() == 0 && g_soundManager)
            g_soundManager->SetMusic(MUSIC_NONE, kMusicFade);
        layout->ShiftOut();
        layout->FadeOut(-1);
        return true;
    case ID_OPTIONS:
        options = std::make_unique<COptions>();
        options->Open(this);
        return true;
    case ID_EXIT:
        exitConfirm.reset(OpenDialog("dialogs\\exit_confirm.xml"));
        return true;
    case ID_HELP:
        help = std::make_unique<CHelp>();
        help->Show(this, HELP_LINKS_PAGE, false);
        return true;
    case ID_PLAYER:
        changeName = std::make_unique<CChangeName>();
        changeName->Show(this);
        return true;
    case MSG_CLOSED:
        // The layout stays: the activity rule brings it back.
        StartNextStage();
        return true;
    default:
        return false;
    }
}

// Returns true for any message from one of these three dialogs, even a code it ignores, so that it
// does not go on to the campaign's dialogs.
bool CMainMenu::HandleDialogMessage(int code, CPicturesSet* sender)
{
    if (exitConfirm && sender == exitConfirm.get()) {
        if (code == ID_YES && g_platform && g_platform->windows)
            g_platform->windows->PostQuit(0);
        else if (code == ID_NO)
            exitConfirm->FadeOut(-1);
        else if (code == MSG_CLOSED) {
            exitConfirm.reset();
            ApplyActivity();
        }
        return true;
    }
    if (noAudio && sender == noAudio.get()) {
        if (code == ID_NO)
            noAudio->FadeOut(-1);
        else if (code == MSG_CLOSED)
            noAudio.reset();
        return true;
    }
    if (notReady && sender == notReady.get()) {
        if (code == ID_NO)
            notReady->FadeOut(-1);
        else if (code == MSG_CLOSED) {
            // The order counts: while notReady is set, IsScreenActive is true and ApplyActivity
            // would leave the layout hidden. The menu music is asked for again because ID_PLAY may
            // have faded it out.
            notReady.reset();
            ApplyActivity();
            if (g_soundManager)
                g_soundManager->SetMusic(MUSIC_MENU, kMusicFade);
        }
        return true;
    }
    return false;
}

void CMainMenu::OnMessage(int code, CPicturesSet* sender)
{
    // Without a sender the code itself names the reporter: a screen's result is tried first, then
    // the dialogs and the dialogue. With a sender the code is an element id or MSG_CLOSED from a
    // picture set.
    if (!sender) {
        int kind = ScreenKindOfResult(code);
        if (kind >= 0) {
            HandleScreenEnd(kind);
            return;
        }
        switch (code) {
        case MSG_DONE:
            options.reset();
            ApplyActivity();
            return;
        case HELP_CLOSED:
            help.reset();
            ApplyActivity();
            return;
        case HINT_CLOSED:
            hint.reset();
            ApplyActivity();
            return;
        case PERSONAGE_DONE:
            HandlePersonageEnd();
            return;
        case NAMES_CHANGED:
            if (!changeName)
                return;
            // Read before the reset, which deletes the dialog that holds it. An unchanged player
            // only closes the list and returns to the menu.
            if (changeName->changed) {
                changeName.reset();
                // The game widget deletes this menu while handling the code.
                if (owner)
                    owner->OnMessage(MENU_PLAYER_CHANGED, nullptr);
                return;
            }
            changeName.reset();
            ApplyActivity();
            return;
        default:
            return;
        }
    }
    if (layout && sender == layout.get()) {
        HandleLayoutMessage(code);
        return;
    }
    if (HandleDialogMessage(code, sender))
        return;
    HandleCampaignDialog(code, sender);
}
