#include "support/stage_players.h"

#include "dialogs/hint.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "match3/m3.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd/hog.h"
#include "minigames/mahjong/mhj.h"
#include "minigames/mahjong/mhj_table.h"
#include "minigames/solitaire/solitaire.h"
#include "services/resources/texture.h"
#include "shell/main_menu.h"
#include "shell/screens.h"
#include "support/m3_player.h"
#include "support/test_support.h"

namespace {

constexpr int kSkipButton = 3; // the skip button of every mini-game's layout
constexpr int kYes = 1;        // the first answer of every dialog
constexpr int kRetrySolitaire = 2;

// The texel of the object's hidden picture nearest its centre that is
// opaque, in screen coordinates: where a player would click.
bool OpaquePoint(const CHogObject& o, int* x, int* y)
{
    if (!o.hidden)
        return false;
    HTEXTURE t = o.hidden->texture;
    uint32_t* texels = g_engine->Texture_Lock(t, true, 0, 0, 0, 0);
    if (!texels)
        return false;
    const int pitch = g_engine->Texture_GetWidth(t, false);
    double best = 1e18;
    for (int py = 0; py < int(o.h); ++py)
        for (int px = 0; px < int(o.w); ++px)
            if ((texels[size_t(py) * size_t(pitch) + size_t(px)] >> 24) >= 128) {
                const double d = (px - o.w / 2) * (px - o.w / 2) + (py - o.h / 2) * (py - o.h / 2);
                if (d < best) {
                    best = d;
                    *x = o.xh + px;
                    *y = o.yh + py;
                }
            }
    g_engine->Texture_Unlock(t);
    return best < 1e18;
}

bool SolitaireCardsMoving(const CSolitaire& g)
{
    for (const CSolitairePlayCard& c : g.cards)
        if (c.state == CARD_TO_OPEN || c.state == CARD_TO_SLOT || c.state == CARD_UNDOING)
            return true;
    return false;
}

} // namespace

bool SetReady(const CPicturesSet* set)
{
    return set && set->Alpha() == 1.0 && !set->IsShifting() && !set->IsClosing();
}

bool SetCentre(const CPicturesSet* set, int id, int* x, int* y)
{
    const CPictureElement* e = set ? set->FindElement(id) : nullptr;
    if (!e)
        return false;
    double ox = 0, oy = 0;
    set->GetPosition(0, &ox, &oy);
    if (e->hitRight > e->hitLeft || e->hitBottom > e->hitTop) {
        *x = int(ox + (e->hitLeft + e->hitRight) / 2.0);
        *y = int(oy + (e->hitTop + e->hitBottom) / 2.0);
    } else {
        *x = int(ox + e->x);
        *y = int(oy + e->y);
    }
    return true;
}

bool ClickSetElement(HeadlessEnv& env, const CPicturesSet* set, int id)
{
    int x = 0, y = 0;
    if (!SetReady(set) || !SetCentre(set, id, &x, &y))
        return false;
    env.Windows().Click(x, y);
    return true;
}

int RunningStageKind()
{
    if (!g_mainMenu)
        return -1;
    for (int k = 0; k < SCREEN_KINDS; ++k)
        if (g_mainMenu->screens[size_t(k)])
            return k;
    return -1;
}

const CPicturesSet* StageLayout(int kind)
{
    switch (kind) {
    case SCREEN_SOLITAIRE: return g_solitaireGame ? g_solitaireGame->Layout() : nullptr;
    case SCREEN_MAHJONG: return g_mhjGame ? g_mhjGame->layout : nullptr;
    case SCREEN_HOG: return g_hogGame ? g_hogGame->layout.get() : nullptr;
    case SCREEN_FTD: return g_ftdGame ? g_ftdGame->layout.get() : nullptr;
    default: return nullptr;
    }
}

void MiniGamePlayer::Note(const std::string& what)
{
    trace += what + "; ";
    if (trace.size() > 600)
        trace.erase(0, trace.size() - 600);
}

int MiniGamePlayer::Step(HeadlessEnv& env, int kind)
{
    if (m_plan == StagePlan::Skip && kind != SCREEN_M3)
        return Skip(env, kind);
    switch (kind) {
    case SCREEN_M3: return Match3(env);
    case SCREEN_MAHJONG: return Mahjong(env);
    case SCREEN_SOLITAIRE: return Solitaire(env);
    case SCREEN_HOG:
    case SCREEN_FTD: return PictureGame(env, kind);
    default: return 1;
    }
}

int MiniGamePlayer::Skip(HeadlessEnv& env, int kind)
{
    const CPicturesSet* dialog = nullptr;
    switch (kind) {
    case SCREEN_SOLITAIRE: dialog = g_solitaireGame ? g_solitaireGame->SkipDialog() : nullptr; break;
    case SCREEN_MAHJONG: dialog = g_mhjGame ? g_mhjGame->skipDialog : nullptr; break;
    case SCREEN_HOG: dialog = g_hogGame ? g_hogGame->skipDialog.get() : nullptr; break;
    case SCREEN_FTD: dialog = g_ftdGame ? g_ftdGame->skipDialog.get() : nullptr; break;
    default: return 1;
    }
    if (dialog) {
        if (ClickSetElement(env, dialog, kYes)) {
            Note("yes, skip");
            ++clicks;
            return 30;
        }
        return 2;
    }
    if (m_skipPressed)
        return 2; // the screen is on its way out
    // A tutorial pop-up first goes with a click.
    if (kind == SCREEN_FTD && g_ftdGame && g_ftdGame->hint) {
        env.Windows().Click(683, 384);
        return 20;
    }
    if (kind == SCREEN_HOG && g_hogGame && g_hogGame->hint) {
        // The first scene's tutorial stays over everything until its
        // object is found: the player finds it, then skips.
        if (g_hogGame->hint->mode == 1)
            return PictureGame(env, kind);
        env.Windows().Click(683, 384);
        return 20;
    }
    const CPicturesSet* layout = StageLayout(kind);
    if (kind == SCREEN_MAHJONG && g_mhjGame && g_mhjGame->dropping)
        return 2;
    if (ClickSetElement(env, layout, kSkipButton)) {
        Note("skip button");
        ++clicks;
        // The skip dialog opens; pressing again would be a second press.
        return 20;
    }
    return 2;
}

int MiniGamePlayer::Match3(HeadlessEnv& env)
{
    CM3* b = g_m3Board;
    if (!b)
        return 1;
    // A release is taken where the pointer is: the pointer goes there first.
    auto click = [&env](int x, int y) {
        env.Windows().MouseMove(x, y);
        env.Windows().Click(x, y);
    };
    if (b->skipOffer) {
        // The game's own offer, after ten minutes in the level: taken.
        if (ClickSetElement(env, b->skipOffer.get(), kYes)) {
            Note("match-3: the skip offer taken after " + std::to_string(b->movesMade) + " moves");
            skipped = true;
            frameMs = kFrameMs;
            return 30;
        }
        return 2;
    }
    if (b->completeDialog) {
        // Once the tally has counted the coins.
        if (b->tallyCounter >= b->coinsPlaced && ClickSetElement(env, b->completeDialog.get(), kYes)) {
            Note("match-3 won in " + std::to_string(b->movesMade) + " moves");
            completed = true;
            return 30;
        }
        return 2;
    }
    if (b->failedDialog) {
        // Lost (a limit ran out): tried again.
        if (ClickSetElement(env, b->failedDialog.get(), kYes)) {
            Note("match-3 lost, try again");
            retried = true;
            return 30;
        }
        return 2;
    }

    if (m_secondX >= 0) {
        click(m_secondX, m_secondY);
        m_secondX = m_secondY = -1;
        return 4;
    }
    // The level runs at the engine's longest frames (a slow machine's five
    // a second): the falls take few frames, and a level the picker cannot
    // win reaches the game's offer to skip it, after ten minutes of level
    // time, within some 3000 frames.
    frameMs = kLongFrameMs;
    M3Move m;
    if (!M3_BoardIsCalm(*b) || !M3_PlanMove(*b, &m))
        return 2;
    double ax = 0, ay = 0, bx = 0, by = 0;
    b->GetCellPosition(m.x1, m.y1, &ax, &ay);
    b->GetCellPosition(m.x2, m.y2, &bx, &by);
    const int halfW = b->CellW / 2, halfH = b->CellH / 2;
    click(int(ax) + halfW, int(ay) + halfH);
    ++clicks;
    m_secondX = int(bx) + halfW;
    m_secondY = int(by) + halfH;
    return 2;
}

int MiniGamePlayer::Mahjong(HeadlessEnv& env)
{
    CMhj* g = g_mhjGame;
    if (!g)
        return 1;
    if (g->completeDialog) {
        if (ClickSetElement(env, g->completeDialog, kYes)) {
            Note("mahjong complete");
            completed = true;
            return 30;
        }
        return 2;
    }
    if (g->noMovesDialog) {
        // The plan clears the table; a stuck table is given up.
        if (ClickSetElement(env, g->noMovesDialog, 2)) {
            Note("mahjong: no moves, leave");
            return 30;
        }
        return 2;
    }
    if (g->hint) {
        if (g->hint->layout && g->hint->layout->TotalTime() > 1.2) {
            env.Windows().Click(683, 384);
            return 20;
        }
        return 2;
    }
    if (g->dropping || g->ended || g->closing || g->help || !SetReady(g->layout))
        return 2;
    if (m_deal != g) {
        m_deal = g;
        m_planStep = 0;
        m_planPart = 0;
    }
    const std::vector<CMhjDealStep>& plan = g->DealPlan();
    while (m_planStep < plan.size() && !plan[m_planStep].toSlot && !plan[m_planStep].second)
        ++m_planStep;
    if (m_planStep >= plan.size())
        return 5;
    const CMhjDealStep& s = plan[m_planStep];
    if (m_planPart == 0) {
        env.Windows().Click(int(s.first->screenX + 59), int(s.first->screenY + 45));
        ++clicks;
        m_planPart = 1;
        return 1;
    }
    if (s.toSlot) {
        int x = 0, y = 0;
        if (!SetCentre(g->layout, MHJ_ID_SLOT, &x, &y))
            return 2;
        env.Windows().Click(x, y);
    } else {
        env.Windows().Click(int(s.second->screenX + 59), int(s.second->screenY + 45));
    }
    ++clicks;
    m_planPart = 0;
    ++m_planStep;
    return s.toSlot ? 3 : 10;
}

int MiniGamePlayer::Solitaire(HeadlessEnv& env)
{
    CSolitaire* g = g_solitaireGame;
    if (!g)
        return 1;
    if (const CPicturesSet* done = g->CompleteDialog()) {
        if (ClickSetElement(env, done, kYes)) {
            Note("solitaire complete");
            completed = true;
            return 30;
        }
        return 2;
    }
    if (const CPicturesSet* out = g->NoCardsDialog()) {
        // Out of cards: a player who lost on purpose takes the retry once.
        const bool retry = m_plan == StagePlan::LoseRetry && !retried;
        if (ClickSetElement(env, out, retry ? kRetrySolitaire : kYes)) {
            Note(retry ? "solitaire: out of cards, retry" : "solitaire: out of cards");
            if (retry)
                retried = true;
            return 30;
        }
        return 2;
    }
    if (g->ended || g->closing || SolitaireCardsMoving(*g) || g->clickCooldown > 0 || !SetReady(g->Layout()))
        return 2;
    // The card to play: the first free one that fits on the open card; a
    // player losing on purpose only draws from the stock.
    const bool lose = m_plan == StagePlan::LoseRetry && !retried;
    if (!lose && g->openIndex >= 0) {
        const int openRank = g->cards[size_t(g->openIndex)].value.rank;
        for (const CSolitairePlayCard& c : g->cards)
            if ((c.state == CARD_ON_TABLE || c.state == CARD_IN_SLOT) && g->IsFree(c)
                && CSolitaire::CardFits(c.value.rank, openRank)) {
                env.Windows().Click(int(c.x + 50), int(c.y + 75));
                ++clicks;
                return 4;
            }
    }
    double stockX = g->pileX + 3.0 * double(g->stock.empty() ? 0 : g->stock.size() - 1);
    for (const CSolitairePlayCard& c : g->cards)
        if (c.state == CARD_DRAWN)
            stockX = c.x;
    env.Windows().Click(int(stockX + 50), 600);
    ++clicks;
    return 4;
}

int MiniGamePlayer::PictureGame(HeadlessEnv& env, int kind)
{
    CPictureGame* g = kind == SCREEN_HOG ? static_cast<CPictureGame*>(g_hogGame) : g_ftdGame;
    if (!g)
        return 1;
    if (g->completeDialog) {
        if (ClickSetElement(env, g->completeDialog.get(), kYes)) {
            Note("picture game complete");
            completed = true;
            return 30;
        }
        return 2;
    }
    // A hint goes with a click once it is up; the first scene's tutorial
    // (mode 1) waits for its object instead.
    if (g->hint && !(kind == SCREEN_HOG && g->hint->mode == 1)) {
        if (g->hint->layout && g->hint->layout->TotalTime() > 1.2) {
            env.Windows().Click(683, 384);
            return 20;
        }
        return 2;
    }
    if (!SetReady(g->layout.get()) || g->closing || g->completed)
        return 2;
    if (kind == SCREEN_HOG) {
        CHog* hog = g_hogGame;
        // The tutorial object first where the first scene asks for it.
        int k = -1;
        if (hog->itemCount > CHog::kTutorialObject && hog->itemState[CHog::kTutorialObject] == CPictureGame::ITEM_TO_FIND)
            k = CHog::kTutorialObject;
        for (int i = 0; i < hog->itemCount && k < 0; ++i)
            if (hog->itemState[i] == CPictureGame::ITEM_TO_FIND)
                k = i;
        int x = 0, y = 0;
        if (k < 0 || !OpaquePoint(hog->objects[k], &x, &y))
            return 5;
        env.Windows().Click(x, y);
        ++clicks;
        return 12;
    }
    CFtd* ftd = g_ftdGame;
    for (int k = 0; k < ftd->itemCount; ++k) {
        if (ftd->itemState[k] != CPictureGame::ITEM_TO_FIND)
            continue;
        const CFtdDifference& d = ftd->differences[k];
        // Every other difference on the right half.
        const int x = int(d.xh + d.w / 2) + (k % 2 ? CFtd::kHalfWidth : 0);
        env.Windows().Click(x, int(d.yh + d.h / 2));
        ++clicks;
        return 12;
    }
    return 5;
}
