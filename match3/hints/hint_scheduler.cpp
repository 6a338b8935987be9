/*
 * The hint scheduler's frame: the hint time, the checkpoint loop, showing a
 * checkpoint's hint with its cut-outs and path arrows, the power-up marks
 * and the field panel's hint button.
 *
 * Time and moves
 * --------------
 * The hint time runs while no hint, dialog or help is open. A checkpoint
 * is due once its next time and its next moves (both counted from the
 * completion of the checkpoint it waits for) have been reached; a value of
 * 0 sets no condition. A repeating checkpoint comes back after its period;
 * a showing the player asked for with the hint button leaves that
 * schedule as it is.
 *
 * Hints off
 * ---------
 * With the profile's hints off a due checkpoint opens nothing: the hint
 * button becomes usable and its glow flashes five times (a third of a
 * second each); pressing it shows the hint at once. Checkpoints shown once
 * per profile are not offered at all then.
 */
#include "match3/hints/hint_scheduler.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "dialogs/hint.h"
#include "effects/scene.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hints_local.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

namespace {

// The values index kPictureNames and m_pictures, so the enum and the name table must keep the same
// order. OpenHint picks the first three by path segment 1, 2 and 3.
enum { PIC_ARROW_START, PIC_ARROW_MIDDLE, PIC_ARROW_END, PIC_POINTER, PIC_ROCKET, PIC_DYNAMITE };
const char* const kPictureNames[6] = {
    "graph\\m3\\hint_arrow_s.png",
    "graph\\m3\\hint_arrow_l.png",
    "graph\\m3\\hint_arrow_a.png",
    "graph\\m3\\powerup_removeable_hin_lightningt.png",
    "graph\\m3\\Bonus\\powerup_rocket.png",
    "graph\\m3\\Bonus\\powerup_dynamite.png",
};

// Without a profile store the hints count as off, so nothing opens unasked.
bool HintsOff()
{
    return !g_profiles || g_profiles->AreHintsOff();
}

// Anything still moving on the board: falls, swaps, removals, flights,
// shuffles. A hint waits for the board to settle.
bool BoardBusy(const CM3& b)
{
    if (b.notReady || b.shuffle || b.forcedShuffle || !b.removing.empty() || !b.flyingBonuses.empty())
        return true;
    for (const auto& c : b.cells) {
        if (!c)
            continue;
        if (c->incoming)
            return true;
        const CM3Item* it = c->item.get();
        if (it && (it->falling || it->swapMoving || it->marked))
            return true;
    }
    return false;
}

// An open hint is not tested here: Update handles it separately, because the button needs its own
// treatment then.
bool LevelDialogOpen(const CM3& b)
{
    return b.menuDialog || b.completeDialog || b.failedDialog || b.skipOffer || b.options || b.help;
}

} // namespace

CM3HintScheduler::CM3HintScheduler() = default;

CM3HintScheduler::~CM3HintScheduler()
{
    // The animations hold raw pointers to the scenes released below, so they must go first.
    itemHints.clear();
    if (g_resourceCache) {
        for (CTexture*& t : m_pictures)
            if (t)
                g_resourceCache->ReleaseTexture(t);
        for (CScene2D*& s : m_scenes)
            if (s)
                g_resourceCache->ReleaseScene(s);
    }
}

// Loaded on first use and kept until the destructor releases it. The result can be null, and a
// load that gave null is tried again at the next call.
CTexture* CM3HintScheduler::Picture(int which)
{
    if (!m_pictures[which] && g_resourceCache)
        m_pictures[which] = g_resourceCache->GetTexture(kPictureNames[which], false);
    return m_pictures[which];
}

CScene2D* CM3HintScheduler::Scene(int which)
{
    // Each plain scene is followed by its pressed twin; Update relies on that when it asks for
    // scene and scene + 1.
    static const char* const names[4] = {
        "Hints\\arrow_mouse_RIGHT_LEFT.scn",
        "Hints\\arrow_mouse_RIGHT_LEFT_PRESSED.scn",
        "Hints\\arrow_mouse_UP_DOWN.scn",
        "Hints\\arrow_mouse_UP_DOWN_PRESSED.scn",
    };
    if (!m_scenes[which] && g_resourceCache)
        m_scenes[which] = g_resourceCache->GetScene(names[which]);
    return m_scenes[which];
}

// Clears the level's state but keeps the loaded pictures and scenes for the next one. Update does
// nothing afterwards until BindConditions sets enabled again.
void CM3HintScheduler::Reset()
{
    enabled = false;
    checkpoints.clear();
    for (PowerUpMark& m : marks)
        m = PowerUpMark();
    itemHints.clear();
    hintTime = 0;
    requested = available = blinkStarted = false;
    blinkTime = 0;
    annotation = false;
}

void CM3HintScheduler::OnMoveCounted() {}

void CM3HintScheduler::RequestHint()
{
    // Update works out available anew each frame, so a press counts only if the last frame found a
    // ready checkpoint. The request then stays pending until a checkpoint with a file name is
    // shown.
    if (available)
        requested = true;
}

void CM3HintScheduler::ResetTimer()
{
    hintTime = 0;
}

void CM3HintScheduler::Update(double dt)
{
    if (blinkTime > 0)
        blinkTime = std::max(0.0, blinkTime - 3 * dt);
    // Cleared ahead of the early returns below, so that RequestHint refuses while a dialog or hint
    // is open or the board is moving.
    available = false;
    CM3* board = g_m3Board;
    if (!enabled || !board)
        return;

    // The swap hints run whatever else is open.
    for (ItemHintRecord& r : itemHints) {
        if (!r.normal) {
            int scene = r.down ? 2 : 0;
            r.normal = std::make_unique<CSceneAnimation>();
            r.pressed = std::make_unique<CSceneAnimation>();
            r.normal->scene = Scene(scene);
            r.pressed->scene = Scene(scene + 1);
            for (CSceneAnimation* a : { r.normal.get(), r.pressed.get() }) {
                a->SetFps(60);
                a->SetLoop(true);
                if (r.right)
                    a->frame = 80;
            }
        }
        r.normal->Update(dt);
        r.pressed->Update(dt);
    }
    // After an erase the next record has moved into slot i, so i advances only when nothing was
    // removed.
    for (size_t i = 0; i < itemHints.size();) {
        if (itemHints[i].done)
            itemHints.erase(itemHints.begin() + long(i));
        else
            ++i;
    }

    if (LevelDialogOpen(*board))
        return;
    if (board->hint) {
        // This path returns before UpdateButton, so the button has to be switched on here for the
        // annotation hint.
        annotation = board->hint->file == "Hints\\hint_annotation.xml";
        if (annotation && board->gameDialog)
            board->gameDialog->SetActive(87, true);
        return;
    }
    annotation = false;
    // The clock runs on during the intro and while pieces move; only the checkpoints wait for the
    // board to settle.
    hintTime += dt;
    if (board->intro || BoardBusy(*board))
        return;

    // Checkpoints this profile has seen once already.
    bool off = HintsOff();
    int once = g_profiles ? g_profiles->GetOnceCheckpoint(board->levelOrdinal) : 0;
    // The profile value is read as decimal digits, one checkpoint number each: 352 marks
    // checkpoints 2, 5 and 3 as done. Widening before the negation keeps the lowest int from
    // overflowing.
    long long rest = once < 0 ? -(long long)once : once;
    for (int n = 0; n < 20 && rest > 0; ++n, rest /= 10) {
        int digit = int(rest % 10);
        if (digit == 0)
            continue;
        for (CM3Checkpoint& cp : checkpoints)
            if (cp.Num == digit)
                cp.done = true;
    }
    if (off)
        for (CM3Checkpoint& cp : checkpoints)
            if (cp.OnlyOnce)
                cp.done = true;

    for (size_t i = 0; i < checkpoints.size(); ++i) {
        CM3Checkpoint& cp = checkpoints[i];
        // Next time and next moves start as offsets. With a predecessor its completion is added:
        // an offset of 4 after a checkpoint done at 30 is due at 34. If no checkpoint has the
        // number NumToStart, the offsets count from zero.
        long long t = cp.nextTime, m = cp.nextMoves;
        if (cp.NumToStart != 0) {
            const CM3Checkpoint* before = nullptr;
            for (const CM3Checkpoint& other : checkpoints)
                if (other.Num == cp.NumToStart) {
                    before = &other;
                    break;
                }
            if (before) {
                // ShowCheckpoint does not mark a repeating checkpoint done, so those that name it
                // in NumToStart go on waiting after it has been shown. Waiting ones are not
                // evaluated, and so cannot be dropped early.
                if (!before->done)
                    continue;
                t += before->doneTime;
                m += before->doneMoves;
            }
        }
        if (cp.done || board->IsAnyZhukMoving())
            continue;
        // Evaluate does more than test: it stores the found cells that CollectHighlights reads,
        // and it can drop the checkpoint for good. It must therefore run right before showing, and
        // not for one already done.
        if (Evaluate(cp) != M3_READY)
            continue;

        // A request skips the due test, so the first ready checkpoint in list order is shown, even
        // ahead of its time.
        if (!requested) {
            bool notDue = (t != 0 && double(t) > hintTime) || (m != 0 && m > board->movesMade);
            if (notDue) {
                available = true;
                blinkStarted = false;
                continue;
            }
            if (off) {
                if (t == 0 && m == 0)
                    cp.done = true;
                available = true;
                // Without the flag blinkTime would be set back to 10 in each frame and the
                // flashing would not run out.
                if (!blinkStarted) {
                    blinkStarted = true;
                    blinkTime = 10.0;
                }
                continue;
            }
        }
        // False means a checkpoint without a file name: it is only booked, and the loop goes on to
        // the next. True ends the loop, so at most one hint opens per frame.
        if (ShowCheckpoint(cp))
            break;
    }

    for (PowerUpMark& mark : marks) {
        if (!mark.active)
            continue;
        // A mark starts at 13 and loses 4 a second, so it lasts 3.25 seconds. The countdown stands
        // still on frames that return earlier, such as while a dialog is open.
        mark.countdown -= 4 * dt;
        if (mark.countdown <= 0) {
            mark.active = false;
            mark.countdown = 0;
        }
    }
    UpdateButton();
}

bool CM3HintScheduler::ShowCheckpoint(CM3Checkpoint& cp)
{
    CM3* board = g_m3Board;
    // Remembered because requested is cleared below, while the repeat schedule still depends on
    // who asked.
    bool wasRequested = requested;
    bool markTaken = false;
    std::vector<CM3HintRect> rects;
    if (!cp.fname.empty()) {
        requested = false;
        if (cp.OnlyOnce && g_profiles)
            g_profiles->AppendOnceCheckpoint(board->levelOrdinal, cp.Num);
        if (g_engine)
            g_engine->System_Log("hint timer=%.0lf moves=%d show hint %d (%s)\n", hintTime, board->movesMade, cp.Num,
                                 cp.fname.c_str());
        if (cp.HintMask != 0)
            markTaken = CollectHighlights(cp, &rects);
    }
    cp.doneTime = int(hintTime);
    cp.doneMoves = board->movesMade;
    if (cp.RepeatingPeriod != 0) {
        if (!wasRequested)
            cp.nextTime += cp.RepeatingPeriod;
    } else if (cp.MovesRepeatingPeriod != 0) {
        if (!wasRequested)
            cp.nextMoves += cp.MovesRepeatingPeriod;
    } else {
        cp.done = true;
        if (g_engine)
            g_engine->System_Log("hint timer=%.0lf moves=%d Hint %d disabled after display\n", hintTime,
                                 board->movesMade, cp.Num);
    }
    blinkStarted = false;
    if (cp.fname.empty())
        return false;
    // The end of the level: the bookkeeping goes on, nothing opens.
    if (board->flyAway && !board->flyAwayRestart)
        return true;
    // The blinking marks on the board are the hint here, so no window opens and the collected
    // rectangles go unused.
    if (markTaken) {
        if (g_engine)
            g_engine->System_Log("powerUpsHelp");
        return true;
    }
    OpenHint(cp, rects);
    return true;
}

void CM3HintScheduler::OpenHint(const CM3Checkpoint& cp, const std::vector<CM3HintRect>& rects)
{
    CM3* board = g_m3Board;
    board->hint.reset();
    board->hint = std::make_unique<CHint>();
    board->hint->Show(board, cp.fname.c_str(), 0);
    board->nextHelpPage = cp.HelpPageAfterHint ? cp.HelpPageAfterHint : board->nextHelpPage;
    CPicturesSet* layout = board->hint->layout.get();
    if (layout) {
        std::vector<int> copied;
        for (const CM3HintRect& r : rects) {
            bool own = false;
            // Later rectangles with the same mask must be cut into the picture obtained for the
            // first one, so that the cut-outs add up.
            for (int id : copied)
                own = own || id == r.mask;
            CTexture* picture = nullptr;
            if (own) {
                picture = static_cast<CTexture*>(layout->GetElementObject(r.mask));
            } else if ((picture = M3_OwnLayoutPicture(*layout, r.mask)) != nullptr) {
                copied.push_back(r.mask);
            }
            double ex = 0, ey = 0;
            layout->GetPosition(r.mask, &ex, &ey);
            int ox = XmlToInt(ex), oy = XmlToInt(ey);
            // The rectangles are in board drawing coordinates; taking off the element's position
            // turns them into the picture's own. With the element at 100, a left edge of 191
            // becomes 91.
            if (picture)
                picture->ClearRect(r.left - ox, r.top - oy, r.right - ox, r.bottom - oy);
            if (r.segment >= 1 && r.segment <= 3) {
                CTexture* arrow = Picture(r.segment == 1 ? PIC_ARROW_START
                                                         : r.segment == 2 ? PIC_ARROW_MIDDLE : PIC_ARROW_END);
                // The 9 undoes the margin of CollectHighlights: a cell at 100 gives a left edge of
                // 91, and the arrow lands on 100 again.
                int id = layout->AddPicture(arrow, 0, r.left + 9, r.top + 9, 0);
                // The unturned arrow serves direction 0, left. Directions 1, 2 and 3 are right, up
                // and down, turned by half a circle or a quarter either way.
                if (r.direction == 1)
                    layout->SetValue(id, 3.1415927410125732);
                else if (r.direction == 2)
                    layout->SetValue(id, 1.5707963705062866);
                else if (r.direction == 3)
                    layout->SetValue(id, -1.5707963705062866);
            }
        }
    }
    if (cp.TranslateMouseOverHint)
        board->hint->mode = 1;
}

void CM3HintScheduler::UpdateButton()
{
    CM3* board = g_m3Board;
    if (!board || !board->gameDialog)
        return;
    CPicturesSet& d = *board->gameDialog;
    if (!available) {
        d.SetActive(87, false);
        d.SetAlpha(88, 0.0);
        return;
    }
    d.SetActive(87, true);
    // Odd whole parts light the glow. Falling from 10 by 3 a second, blinkTime passes 9, 7, 5, 3
    // and 1, which makes the five flashes.
    bool glow = !board->intro && HintsOff() && (int(blinkTime) % 2) == 1;
    d.SetAlpha(88, glow ? 1.0 : 0.0);
}

void CM3HintScheduler::Render()
{
    CM3* board = g_m3Board;
    if (!board)
        return;
    for (const PowerUpMark& m : marks) {
        // Drawn on odd whole parts only; at 4 a second each flash lasts a quarter of a second.
        if (!m.active || (int(m.countdown) % 2) != 1)
            continue;
        double px = 0, py = 0;
        board->GetCellPosition(m.x, m.y, &px, &py);
        CTexture::Render(Picture(PIC_POINTER), px - 26, py - 33, 1.0, 1.0, 0, false);
        if (m.Rocket)
            CTexture::Render(Picture(PIC_ROCKET), px + 14, py - 33, 1.0, 0.4, 0, false);
        else if (m.B1)
            CTexture::Render(Picture(PIC_DYNAMITE), px + 14, py - 33, 1.0, 0.4, 0, false);
    }
    for (const ItemHintRecord& r : itemHints) {
        // A record has no animations until its first Update.
        if (!r.normal)
            continue;
        // The frame of the normal animation alone decides which of the two is drawn; Update
        // advances both by the same dt, so they change over in step.
        const CSceneAnimation* a = r.normal->frame >= 21 && r.normal->frame <= 78 ? r.normal.get() : r.pressed.get();
        double x = r.x + (r.coin ? 204 : r.right ? 142 : 80);
        a->Render(r.visibility, x, r.y + 82, 0, 1.0);
    }
}
