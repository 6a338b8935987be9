/*
 * The checkpoints of "Hints\checkpoints.xml": reading, binding to the
 * built board, finding the tracked items, the readiness rule and the
 * highlights of a shown checkpoint.
 *
 * The file
 * --------
 *   <Level xml="3">
 *     <Checkpoint fname="Hints\m3_swap.xml" HintMask="1" TimeFromStart="4">
 *       <Item x="2-4" y="5"/>              three conditions: (2,5) (3,5) (4,5)
 *       <Cell x="7" y="1-2"/>
 *     </Checkpoint>
 *     <Checkpoint fname="..." MovesFromStart="2"/>   Num 2, waits for 1
 *   </Level>
 *
 * A checkpoint without Num takes the previous Num plus one within its
 * Level element, and by default waits for the checkpoint before it
 * (NumToStart = Num - 1; 0 waits for nothing). Ranges run first to last;
 * one that runs backwards gives no cell, and a range is cut to the grid.
 *
 * Readiness: an Item (or beetle) condition without OnChange must stay:
 * once its item is gone the checkpoint can never be used and is dropped.
 * With OnChange the checkpoint waits until the item changes (a new serial)
 * or goes; with NeedAll until every such item has. A Cell condition holds
 * while nothing has hit its cell.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/bottle.h"
#include "match3/items/coin.h"
#include "match3/items/moving_object.h"
#include "match3/items/standart.h"
#include "match3/items/stump.h"
#include "services/resources/xml_helper.h"

namespace {

constexpr size_t kFnameMax = 99;
// Seconds, moves, checkpoint numbers and help pages: far beyond any level,
// small enough that a sum of two stays exact.
constexpr int kCountLimit = 1000000;

int CountAttr(const TiXmlElement* e, const char* name, int def)
{
    return XmlIntOr(e, name, def, 0, kCountLimit);
}

bool WallBetween(const CM3Cell* c, int dx, int dy)
{
    if (dx > 0)
        return c->HasRightWall();
    if (dx < 0)
        return c->HasLeftWall();
    if (dy > 0)
        return c->HasBottomWall();
    return c->HasTopWall();
}

// Reads one condition element's cells into cp (Zhuks: every beetle cell).
void ReadCondition(const CM3& board, const TiXmlElement* e, CM3Checkpoint& cp)
{
    const char* kind = e->Value();
    if (std::strcmp(kind, "Zhuks") == 0) {
        for (int x = 0; x < M3_COLUMNS; ++x) {
            for (int y = 0; y < M3_ROWS; ++y) {
                const CM3Cell* c = board.CellAt(x, y);
                // The beetles stand on their cells once the board is built;
                // at reading time the level file names them.
                if (!c || (!c->HasZhuk() && c->attr.Zhuk == 0))
                    continue;
                CM3CheckpointCondition cond;
                cond.x = x;
                cond.y = y;
                cond.Zhuk = true;
                cp.conditions.push_back(cond);
            }
        }
        return;
    }

    CM3CheckpointCondition proto;
    if (std::strcmp(kind, "Fire") == 0) {
        proto.Fire = proto.Item = true;
    } else if (std::strcmp(kind, "Item") == 0) {
        proto.Item = true;
    } else if (std::strcmp(kind, "Cell") == 0) {
        proto.Cell = true;
    } else if (std::strcmp(kind, "Zhuk") == 0) {
        proto.Zhuk = true;
    } else if (std::strcmp(kind, "Mask") == 0) {
        proto.Mask = true;
    } else if (std::strcmp(kind, "ItemPowerUpDestructible") == 0) {
        proto.ItemPowerUpDestructible = proto.Item = true;
    } else {
        return;
    }

    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    const char* xs = e->Attribute("x");
    const char* ys = e->Attribute("y");
    if (!M3_ParseIntRange(xs, &x0, &x1)) {
        XmlLogRefusal(e, "x", xs ? "not a number or a range" : "missing");
        return;
    }
    if (!M3_ParseIntRange(ys, &y0, &y1)) {
        XmlLogRefusal(e, "y", ys ? "not a number or a range" : "missing");
        return;
    }
    // Cut to the grid: a cell off the board can be neither tracked nor lit.
    if (x0 < 0)
        x0 = 0;
    if (x1 > M3_COLUMNS - 1)
        x1 = M3_COLUMNS - 1;
    if (y0 < 0)
        y0 = 0;
    if (y1 > M3_ROWS - 1)
        y1 = M3_ROWS - 1;

    proto.NotChangeItemId = XmlIntOr(e, "NotChangeItemId", 0) != 0;
    proto.OnChange = XmlIntOr(e, "OnChange", 0) != 0 ? 1 : 0;
    proto.IgnoreBlockedForHighlight = XmlIntOr(e, "IgnoreBlockedForHighlight", 0) != 0;
    if (const char* p = e->Attribute("PowerUp"))
        proto.PowerUp = p;
    proto.DisableChangeId = XmlIntOr(e, "DisableChangeId", 0) != 0 ? 1 : 0;
    proto.ToX = XmlIntOr(e, "ToX", -1, -1, M3_COLUMNS - 1);
    proto.ToY = XmlIntOr(e, "ToY", -1, -1, M3_ROWS - 1);
    proto.FromX = XmlIntOr(e, "FromX", -1, -1, M3_COLUMNS - 1);
    proto.FromY = XmlIntOr(e, "FromY", -1, -1, M3_ROWS - 1);

    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            CM3CheckpointCondition cond = proto;
            cond.x = x;
            cond.y = y;
            cp.conditions.push_back(cond);
        }
    }
}

} // namespace

bool M3_ParseIntRange(const char* text, int* from, int* to)
{
    if (!text)
        return false;
    // The separator is the first minus sign after the first character, so
    // that a lone negative number still reads as one number.
    const char* dash = text[0] ? std::strchr(text + 1, '-') : nullptr;
    int a = 0, b = 0;
    if (!dash) {
        if (!XmlParseInt(text, &a, -XML_INT_LIMIT, XML_INT_LIMIT, XML_WHOLE))
            return false;
        *from = *to = a;
        return true;
    }
    std::string first(text, size_t(dash - text));
    if (!XmlParseInt(first.c_str(), &a, -XML_INT_LIMIT, XML_INT_LIMIT, XML_WHOLE) ||
        !XmlParseInt(dash + 1, &b, -XML_INT_LIMIT, XML_INT_LIMIT, XML_WHOLE))
        return false;
    *from = a;
    *to = b;
    return true;
}

void CM3HintScheduler::LoadCheckpoints()
{
    CM3* board = g_m3Board;
    if (!board)
        return;
    TiXmlDocument doc;
    if (!XmlLoad(doc, "Hints\\checkpoints.xml"))
        return;
    const TiXmlElement* first = doc.FirstChildElement();
    if (!first)
        return;
    LoadCheckpointsFrom(first, board->levelFile);
}

void CM3HintScheduler::LoadCheckpointsFrom(const TiXmlElement* first, int levelFile)
{
    CM3* board = g_m3Board;
    if (!board || !first)
        return;
    for (const TiXmlElement* level = first; level; level = level->NextSiblingElement()) {
        if (std::strcmp(level->Value(), "Level") != 0)
            continue;
        int number = 0;
        if (!XmlReadInt(level, "xml", &number) || number != levelFile)
            continue;
        int previousNum = 0;
        for (const TiXmlElement* e = level->FirstChildElement("Checkpoint"); e;
             e = e->NextSiblingElement("Checkpoint")) {
            CM3Checkpoint cp;
            cp.Num = CountAttr(e, "Num", 0);
            if (cp.Num == 0)
                cp.Num = previousNum + 1;
            previousNum = cp.Num;
            cp.TimeFromStart = CountAttr(e, "TimeFromStart", 0);
            cp.RepeatingPeriod = CountAttr(e, "RepeatingPeriod", 0);
            cp.MovesFromStart = CountAttr(e, "MovesFromStart", 0);
            cp.MovesRepeatingPeriod = CountAttr(e, "MovesRepeatingPeriod", 0);
            cp.NeedAll = XmlIntOr(e, "NeedAll", 0) != 0 ? 1 : 0;
            cp.HintMask = XmlIntOr(e, "HintMask", 0);
            cp.NumToStart = CountAttr(e, "NumToStart", 0);
            if (cp.NumToStart == 0)
                cp.NumToStart = cp.Num - 1;
            cp.OnlyOnce = XmlIntOr(e, "OnlyOnce", 0) != 0 ? 1 : 0;
            if (cp.OnlyOnce && (cp.Num < 1 || cp.Num > 9)) {
                // The profile keeps the shown ones as decimal digits: a Num
                // it cannot record would show again in every level start.
                XmlLogRefusal(e, "OnlyOnce", "only checkpoints 1 to 9 can be shown once; shown every time");
                cp.OnlyOnce = 0;
            }
            cp.HelpPageAfterHint = CountAttr(e, "HelpPageAfterHint", 0);
            cp.TranslateMouseOverHint = XmlIntOr(e, "TranslateMouseOverHint", 1) != 0 ? 1 : 0;
            if (const char* f = e->Attribute("fname")) {
                cp.fname = f;
                if (cp.fname.size() > kFnameMax)
                    cp.fname.resize(kFnameMax);
            }
            cp.nextTime = cp.TimeFromStart;
            cp.nextMoves = cp.MovesFromStart;
            for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
                ReadCondition(*board, c, cp);
            checkpoints.push_back(std::move(cp));
        }
    }
    // The hint button waits for a checkpoint that is ready.
    if (board->gameDialog) {
        board->gameDialog->SetActive(87, false);
        board->gameDialog->SetAlpha(88, 0.0);
    }
}

void CM3HintScheduler::BindConditions()
{
    CM3* board = g_m3Board;
    if (board) {
        for (CM3Checkpoint& cp : checkpoints) {
            for (CM3CheckpointCondition& c : cp.conditions) {
                CM3Cell* cell = board->CellAt(c.x, c.y);
                if (c.Item)
                    c.trackedId = CM3Cell::GetItemSerial(cell);
                else if (c.Zhuk)
                    c.trackedId = cell && cell->HasZhuk() ? cell->zhuk.serial : -1;
                if ((c.DisableChangeId || c.NotChangeItemId) && cell && cell->item) {
                    cell->item->keepSerial = 1;
                    cell->item->keepSerialOnChange = 1;
                }
            }
        }
    }
    enabled = true;
}

bool CM3HintScheduler::FindConditionItem(int id, int* px, int* py, bool byBeetle,
                                         const CM3CheckpointCondition& c) const
{
    *px = *py = -1;
    const CM3* board = g_m3Board;
    if (!board || id == -1)
        return false;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            const CM3Cell* cell = board->CellAt(x, y);
            if (!cell)
                continue;
            if (byBeetle) {
                if (cell->HasZhuk() && cell->zhuk.serial == id) {
                    *px = x;
                    *py = y;
                    return true;
                }
                continue;
            }
            const CM3Item* it = cell->item.get();
            if (it && it->serial == id) {
                bool ok = true;
                const auto* mo = it->type == M3_ITEM_MOVING_OBJECT ? static_cast<const CM3MovingObjectItem*>(it)
                                                                   : nullptr;
                bool namesCells = c.ToX != -1 || c.ToY != -1 || c.FromX != -1 || c.FromY != -1;
                if (mo && !mo->moving && namesCells) {
                    // A moving object counts only until it reaches its
                    // target, and only when it set out from the named cell.
                    ok = !(x == c.ToX && y == c.ToY) && (c.FromX == -1 || c.FromX == x) &&
                         (c.FromY == -1 || c.FromY == y);
                }
                if (ok) {
                    *px = x;
                    *py = y;
                }
                return ok;
            }
            if (cell->incoming && cell->incoming->serial == id) {
                *px = x;
                *py = y;
                return true;
            }
        }
    }
    return false;
}

EM3Readiness CM3HintScheduler::Evaluate(CM3Checkpoint& cp)
{
    const CM3* board = g_m3Board;
    bool allMet = true, changed = false, allGone = true, anyFound = false, changeFired = false;
    bool cellSeen = false, cellLit = false;
    for (CM3CheckpointCondition& c : cp.conditions) {
        if (c.Item || c.Zhuk) {
            c.found = FindConditionItem(c.trackedId, &c.foundX, &c.foundY, c.Zhuk && !c.Item, c);
            if (!c.found)
                allMet = false;
            else if (c.OnChange)
                allGone = false;
        }
        if (c.OnChange) {
            allMet = false;
            changed = true;
        } else {
            allGone = false;
        }
        if (c.Item && !c.found && c.OnChange && !cp.NeedAll)
            changeFired = true;
        if ((c.Item || c.Zhuk) && c.found && !c.OnChange)
            anyFound = true;
        if (c.Cell) {
            const CM3Cell* cell = board ? board->CellAt(c.x, c.y) : nullptr;
            if (cell) {
                cellSeen = true;
                if (cell->hitMark)
                    cellLit = true;
            }
        }
    }

    // 1 and 2: the items; 3 and 4: the cells; 5: what changed.
    int step = 3;
    if (cp.NeedAll) {
        if (anyFound)
            return M3_READY;
    } else if (allMet) {
        if (!cellSeen)
            return M3_READY;
        step = 4;
    }
    if (step == 3)
        step = cellSeen ? 4 : 5;
    if (step == 4 && !cellLit)
        return M3_READY;
    if (changeFired)
        return M3_READY;
    if (cp.NeedAll && allGone)
        return M3_READY;
    if (changed)
        return M3_WAITS;

    cp.done = true;
    if (cp.doneTime == 0)
        cp.doneTime = int(hintTime);
    if (cp.doneMoves == 0)
        cp.doneMoves = board ? board->movesMade : 0;
    if (g_engine)
        g_engine->System_Log("hint timer=%.0lf moves=%d Hint %d disabled: cannot use\n", hintTime,
                             board ? board->movesMade : 0, cp.Num);
    return M3_DROPPED;
}

bool CM3HintScheduler::CollectHighlights(const CM3Checkpoint& cp, std::vector<CM3HintRect>* rects)
{
    CM3* board = g_m3Board;
    if (!board || cp.HintMask == 0)
        return false;
    bool markTaken = false;
    auto add = [&](int x, int y, int direction, int segment) {
        double sx = 0, sy = 0;
        board->GetCellPosition(x, y, &sx, &sy);
        CM3HintRect r;
        r.left = XmlToInt(sx - 10 + 1);
        r.right = r.left + board->CellW + 20;
        r.top = XmlToInt(sy - 10 + 1);
        r.bottom = r.top + board->CellH + 20;
        r.mask = cp.HintMask;
        r.direction = direction;
        r.segment = segment;
        rects->push_back(r);
    };
    auto blocked = [&](int x, int y) {
        const CM3Cell* c = board->CellAt(x, y);
        return c && c->IsLocked();
    };

    for (const CM3CheckpointCondition& c : cp.conditions) {
        if ((c.Item || c.Zhuk) && c.found) {
            const CM3Cell* fc = board->CellAt(c.foundX, c.foundY);
            const CM3Item* it = fc ? fc->item.get() : nullptr;
            int t = CM3Item::GetType(it);
            bool fcBlocked = fc && fc->IsLocked();
            if (t == M3_ITEM_FIRE_SOURCE && !fcBlocked && c.Fire) {
                // The frozen coins the fire is to thaw.
                for (int x = 0; x < M3_COLUMNS; ++x)
                    for (int y = 0; y < M3_ROWS; ++y) {
                        const CM3Cell* cell = board->CellAt(x, y);
                        if (cell && CoinValue(cell->item.get()) == 6 && !cell->IsLocked())
                            add(x, y, 0, 0);
                    }
            }
            if (t == M3_ITEM_BOTTLE && !fcBlocked && static_cast<const CM3BottleItem*>(it)->top) {
                // The drops that fall into the bottle.
                for (int y = 0; y < M3_ROWS; ++y) {
                    const CM3Cell* cell = board->CellAt(c.foundX, y);
                    if (cell && CM3Cell::GetItemType(cell) == M3_ITEM_KAPLJA && !cell->IsLocked())
                        add(c.foundX, y, 0, 0);
                }
            }
            if (!fcBlocked || c.IgnoreBlockedForHighlight) {
                add(c.foundX, c.foundY, 0, 0);
                if (t == M3_ITEM_MOVING_OBJECT && c.ToX >= 0 && c.ToY >= 0) {
                    int dx = 0, dy = 0, direction = 0, steps = 0;
                    if (c.ToX != c.foundX) {
                        dx = c.ToX < c.foundX ? -1 : 1;
                        direction = dx < 0 ? 0 : 1;
                        steps = dx < 0 ? c.foundX - c.ToX : c.ToX - c.foundX;
                    } else {
                        dy = c.ToY < c.foundY ? -1 : 1;
                        direction = dy < 0 ? 2 : 3;
                        steps = dy < 0 ? c.foundY - c.ToY : c.ToY - c.foundY;
                    }
                    bool whole = true;
                    for (int i = 0; i <= steps; ++i)
                        whole = whole && board->HasCell(c.foundX + dx * i, c.foundY + dy * i);
                    if (whole && steps > 0)
                        for (int i = 0; i <= steps; ++i)
                            add(c.foundX + dx * i, c.foundY + dy * i, direction, i == 0 ? 1 : i == steps ? 3 : 2);
                } else if (t == M3_ITEM_STUMP) {
                    int colour = static_cast<const CM3StumpItem*>(it)->kind - 1;
                    if (colour >= 0 && colour < board->ItemKindCount && board->kinds[colour].chance == 0.0) {
                        // The stump's colour never comes by chance: the pieces
                        // of it on the board are all there is.
                        for (int x = 0; x < M3_COLUMNS; ++x)
                            for (int y = 0; y < M3_ROWS; ++y) {
                                const CM3Cell* cell = board->CellAt(x, y);
                                const CM3Item* p = cell ? cell->item.get() : nullptr;
                                if (CM3Item::GetType(p) == M3_ITEM_STANDART &&
                                    static_cast<const CM3StandartItem*>(p)->colour == colour && !cell->IsLocked())
                                    add(x, y, 0, 0);
                            }
                    }
                }
            }
            if (fcBlocked) {
                // The toggle buttons that free the cell, and the cells
                // beside them where a match presses them.
                for (int i = 0; i < 10; ++i) {
                    int bx = fc->toggleButtons[i][0], by = fc->toggleButtons[i][1];
                    if (bx == 0 && by == 0)
                        break;
                    const CM3Cell* button = board->CellAt(bx, by);
                    if (!button)
                        continue;
                    add(bx, by, 0, 0);
                    static const int around[4][2] = { { 1, 0 }, { 0, 1 }, { 0, -1 }, { -1, 0 } };
                    for (const auto& d : around) {
                        int nx = bx + d[0], ny = by + d[1];
                        if (!board->HasCell(nx, ny) || blocked(nx, ny) || WallBetween(button, d[0], d[1]))
                            continue;
                        add(nx, ny, 0, 0);
                    }
                }
            }
            if (c.ItemPowerUpDestructible) {
                for (PowerUpMark& m : marks) {
                    if (m.active)
                        continue;
                    m.active = true;
                    m.x = c.x;
                    m.y = c.y;
                    m.countdown = 13.0;
                    m.Rocket = c.PowerUp.rfind("Rocket", 0) == 0;
                    m.B1 = c.PowerUp.rfind("B1", 0) == 0;
                    markTaken = true;
                    break;
                }
            }
        }
        if (c.Cell) {
            const CM3Cell* cell = board->CellAt(c.x, c.y);
            if (cell && !cell->hitMark)
                add(c.x, c.y, 0, 0);
        }
        if (c.Mask)
            add(c.x, c.y, 0, 0);
    }
    return markTaken;
}
