/*
 * The solitaire screen's frame: start, the layout and the dialogs, the
 * messages, the end of a game, the retry and the report to the owner.
 *
 * The end, in short: a won game slides the layout out, plays the fanfare
 * after 0.5 s and shows "dialogs\minigame_complete.xml"; a lost one shows
 * "dialogs\no_more_cards.xml" (1 give up, 2 try again); the skip button
 * asks "dialogs\skip_minigames.xml" (1 skip, 2 play on). Leaving slides the
 * cards and the layout out and fades it; once it has faded the owner gets
 * SOLITAIRE_RESULT. Trying again deletes the old layout and deals anew
 * into a new one.
 */
#include <cstdio>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "minigames/solitaire/solitaire.h"
#include "minigames/solitaire/solitaire_local.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"

// Set by Start and cleared by the destructor, so it is null when no started game exists.
CSolitaire* g_solitaireGame = nullptr;

namespace {

// Indexed by suit and rank, so their order has to match the numbering in CardValue: suit 3 with
// rank 8 is the ten of spades and loads card_s_10.png. The joker has no entry in either table.
const char kSuitLetters[] = "cdhs";
const char* const kRankTexts[CARD_RANKS] = { "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A" };

} // namespace

CSolitaire::CSolitaire() = default;

CSolitaire::~CSolitaire()
{
    // Another game may have been started since, and its pointer must stay.
    if (g_solitaireGame == this)
        g_solitaireGame = nullptr;
    m_hint.reset();
    m_help.reset();
    m_completeDialog.reset();
    m_noCardsDialog.reset();
    m_skipDialog.reset();
    // The dialogs go first, then the layout, and the textures last, because the layout's elements
    // show the card pictures that ReleaseResources gives back.
    m_layout.reset();
    cards.clear();
    ReleaseResources();
}

void CSolitaire::LoadResources()
{
    char name[64];
    for (int suit = 0; suit < CARD_SUITS; ++suit)
        for (int rank = 0; rank < CARD_RANKS; ++rank) {
            std::snprintf(name, sizeof name, "graph\\Cards\\card_%c_%s.png", kSuitLetters[suit], kRankTexts[rank]);
            m_cardPictures[suit][rank] = g_resourceCache->GetTexture(name, false);
        }
    m_joker = g_resourceCache->GetTexture("graph\\Cards\\card_JOKER.png", false);
    m_back = g_resourceCache->GetTexture("graph\\Cards\\cards_back.png", false);
    m_shadow = g_resourceCache->GetTexture("graph\\Cards\\cards_shadow.png", false);
    m_face = g_resourceCache->GetTexture("graph\\Cards\\cards_face.png", false);
    m_faceBlocked = g_resourceCache->GetTexture("graph\\Cards\\cards_face_blocked.png", false);
    m_glow = g_resourceCache->GetTexture("graph\\Cards\\cards_glow.png", false);
    m_sndFalse = g_soundManager->GetSample("sol_false.ogg");
    m_sndTake = g_soundManager->GetSample("sol_take.ogg");
    m_sndDraw = g_soundManager->GetSample("sol_take_from_deck.ogg");
    m_sndUndo = g_soundManager->GetSample("sol_undo.ogg");
    m_sndFanfare = g_soundManager->GetSample("LevelCompleteFanfares.ogg");
}

void CSolitaire::ReleaseResources()
{
    // At shutdown the cache can be gone before the screen, and then there is nothing to give the
    // textures back to.
    if (!g_resourceCache)
        return;
    for (auto& suit : m_cardPictures)
        for (CTexture*& t : suit) {
            g_resourceCache->ReleaseTexture(t);
            // Cleared after release, so no pointer is left to a texture this screen no longer
            // holds.
            t = nullptr;
        }
    for (CTexture** t : { &m_joker, &m_back, &m_shadow, &m_face, &m_faceBlocked, &m_glow }) {
        g_resourceCache->ReleaseTexture(*t);
        *t = nullptr;
    }
}

// The joker is tested before the ranges, since its suit means nothing and its rank has no place in
// the table. Other values outside the table give null instead of reading past it.
CTexture* CSolitaire::CardPicture(const CardValue& value) const
{
    if (value.rank == CARD_RANK_JOKER)
        return m_joker;
    if (value.suit < 0 || value.suit >= CARD_SUITS || value.rank < 0 || value.rank >= CARD_RANKS)
        return nullptr;
    return m_cardPictures[value.suit][value.rank];
}

// Called for the first game and again by Retry. The click sound belongs to the set, so it has to
// be given to each new one, and LoadResources must have run before.
void CSolitaire::MakeLayout()
{
    m_layout = std::make_unique<CPicturesSet>(this, 126);
    m_layout->Load(kScreenLayout);
    m_layout->SetClickSound(SOL_UNDO, m_sndUndo);
}

void CSolitaire::Start(CMessage* owner, int startLevel)
{
    // The order counts: MakeLayout needs the undo sound loaded here, and the cards dealt below
    // need a layout to put their elements in.
    LoadResources();
    m_owner = owner;
    MakeLayout();
    LoadLayouts();
    Deal(startLevel, false);
    m_layout->FadeIn(-1);
    m_layout->SetShiftState(false, 1.0);
    // While this slide runs, OnMouseDown ignores presses on the table.
    m_layout->ShiftIn(1.0);
    g_solitaireGame = this;
    g_soundManager->SetMusic(MUSIC_FIRST_TRACK, 1500);
    retryMark = true;
    m_playTime = 0;
}

// ---------------------------------------------------------------------------
// The help pages and the tutorial hints

bool CSolitaire::OpenHint(const char* file, int mode)
{
    // One hint at a time: a second request is dropped, not queued. ArriveCard relies on the
    // result, as it may wait for the oops hint only if that hint has really opened.
    if (m_hint)
        return false;
    m_hint = std::make_unique<CHint>();
    m_hint->Show(this, file, mode);
    return true;
}

void CSolitaire::HideHint()
{
    // The object is kept until the closing message reaches OnMessage, so HintOpen stays true and
    // presses stay blocked until then.
    if (m_hint)
        m_hint->Hide();
}

bool CSolitaire::HintOpen() const
{
    return m_hint != nullptr;
}

void CSolitaire::OpenHelp()
{
    // Above the table's layout, whose z is higher than a dialog's default.
    m_help = std::make_unique<CHelp>();
    m_help->Show(this, SOL_HELP_PAGE, true);
}

bool CSolitaire::HelpOpen() const
{
    return m_help != nullptr;
}

void CSolitaire::HelpMouseMove(double x, double y)
{
    if (m_help)
        m_help->OnMouseMove(x, y);
}

// ---------------------------------------------------------------------------
// Messages

void CSolitaire::OnMessage(int code, CPicturesSet* sender)
{
    if (!sender) {
        switch (code) {
        case HELP_CLOSED:
            m_help.reset();
            break;
        case HINT_CLOSED:
            m_hint.reset();
            // Gives the player four seconds after the slot hint before the button blinks.
            if (Level1Tutorial() && moves == 1)
                m_tutorial.blinkDelay = 4.0;
            break;
        // Closing the oops hint takes back the draw that caused it. Setting oopsState to 0 lets
        // presses through again, though undoRunning holds them until the card is back.
        case HINT_CLOSED_WAITING:
            m_hint.reset();
            oopsState = 0;
            StartUndo();
            SoundSample_Play(m_sndUndo);
            break;
        default:
            break;
        }
        return;
    }

    if (sender == m_completeDialog.get()) {
        if (code == 1) {
            m_completeDialog->FadeOut(-1);
        } else if (code == MSG_CLOSED) {
            m_completeDialog.reset();
            g_soundManager->SetMusic(MUSIC_NONE, 1500);
            // UpdateEnd sees this value and fades the layout, which leads to the report.
            winStep = 7;
        }
        return;
    }

    if (sender == m_noCardsDialog.get()) {
        if (code == 1 || code == 2) {
            // Kept beyond the dialog's life: it decides what happens here after the fade and again
            // when the layout has closed.
            retryChoice = code == 2;
            m_noCardsDialog->FadeOut(-1);
        } else if (code == MSG_CLOSED) {
            m_noCardsDialog.reset();
            // The shifts of the single cards have to be set before ShiftOut starts the movement.
            SlideCardsOut();
            // For a retry the layout fades while it slides, and m_layoutFading keeps UpdateEnd
            // from starting a second fade. Giving up sets closing instead, so UpdateEnd fades
            // after the slide.
            if (retryChoice) {
                m_layout->FadeOut(1.0);
                m_layoutFading = true;
            } else {
                closing = true;
            }
            m_layout->ShiftOut();
            g_soundManager->SetMusic(MUSIC_NONE, 1500);
        }
        return;
    }

    if (sender == m_skipDialog.get()) {
        if (code == 1) {
            m_skipDialog->FadeOut(-1);
            SlideCardsOut();
            m_layout->ShiftOut();
            m_layout->RemoveElement(SOL_SLOT_GLOW);
            m_layout->RemoveElement(SOL_STOCK_GLOW);
            // The glow has just been removed by hand. With this flag false and closing true,
            // UpdateTutorial finds nothing to change and does not remove it again.
            m_slotGlowShown = false;
            closing = true;
            skippedFlag = true;
            g_soundManager->SetMusic(MUSIC_NONE, 1500);
        } else if (code == 2) {
            m_skipDialog->FadeOut(-1);
        } else if (code == MSG_CLOSED) {
            m_skipDialog.reset();
        }
        return;
    }

    if (sender != m_layout.get())
        return;
    if (code == MSG_CLOSED) {
        if (retryChoice)
            Retry();
        else
            ReportClosed(); // the owner deletes this screen
        return;
    }
    // The layout stays visible for a while after the end, but its buttons do nothing any more.
    if (ended || closing)
        return;
    switch (code) {
    case SOL_SKIP:
        if (!m_skipDialog) {
            m_skipDialog = std::make_unique<CPicturesSet>(this, 130);
            m_skipDialog->Load(kSkipDialog);
            m_skipDialog->FadeIn(-1);
        }
        break;
    case SOL_UNDO:
        StartUndo();
        break;
    case SOL_SLOT_BUTTON:
        PressSlotButton();
        break;
    case SOL_HELP:
        if (!HelpOpen())
            OpenHelp();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The end

void CSolitaire::SlideCardsOut()
{
    for (const CSolitairePlayCard& c : cards) {
        if (c.firstId == 0)
            continue;
        double sx = 0, sy = 0;
        if (c.state == CARD_ON_TABLE)
            sy = -(c.y + kCardH + 2 * kPictureMargin + 40.0);
        else if (c.state == CARD_IN_SLOT)
            sx = -(c.x + kCardW + 2 * kPictureMargin + 40.0);
        else
            continue;
        for (int el : { CARD_EL_SHADOW, CARD_EL_FACE, CARD_EL_PICTURE, CARD_EL_GLOW })
            m_layout->SetShift(c.firstId + el, sx, sy, 0.0, 1.0);
    }
}

void CSolitaire::EndGameWon()
{
    // Set first, so UpdateEnd does not judge the game again. The cards need no SlideCardsOut, as a
    // won game has none left on the table or in the slot.
    ended = true;
    won = true;
    g_soundManager->SetMusic(MUSIC_NONE, 1500);
    m_layout->ShiftOut();
    // The stock and the open pile slide only a little way out with the
    // layout; they fade as they go, so the won table is left clear.
    for (int id = SOL_PILE_SHADOW; pileTopId >= SOL_PILE_FIRST && id <= pileTopId; ++id)
        m_layout->FadeOutElement(id, 0.5);
    for (CSolitairePlayCard& c : cards)
        if ((c.state == CARD_OPEN || c.state == CARD_DRAWN) && c.firstId != 0)
            for (int el : { CARD_EL_SHADOW, CARD_EL_FACE, CARD_EL_PICTURE })
                m_layout->FadeOutElement(c.firstId + el, 0.5);
    winStep = 1;
    m_winClock = 0;
    g_engine->System_Log("Solitaire %d won after %d moves in %.1f s", level, moves, m_playTime);
}

void CSolitaire::EndGameLost()
{
    // Stops UpdateEnd from opening the dialog again at the next update. The layout stays in place
    // until the player has chosen.
    ended = true;
    m_noCardsDialog = std::make_unique<CPicturesSet>(this, 140);
    m_noCardsDialog->Load(kNoCardsDialog);
    m_noCardsDialog->FadeIn(-1);
    g_soundManager->SetMusic(MUSIC_NONE, 1500);
}

void CSolitaire::Retry()
{
    // The old layout goes with its cards; the new deal gets a layout of its own.
    m_layout.reset();
    // The cards hold element ids of the layout just deleted, and openPile holds indexes into
    // cards, so all of them go before the new deal. The textures stay loaded.
    cards.clear();
    stock.clear();
    openPile.clear();
    MakeLayout();
    Deal(level, true);
    m_layout->FadeIn(-1);
    m_layout->SetShiftState(false, 1.0);
    m_layout->ShiftIn(1.0);
    g_soundManager->SetMusic(MUSIC_FIRST_TRACK, 1500);
}

void CSolitaire::ReportClosed()
{
    // Without an owner nobody is told. With one, this screen may be gone when the call returns, so
    // nothing here touches it afterwards.
    if (m_owner)
        m_owner->OnMessage(SOLITAIRE_RESULT, nullptr);
}
