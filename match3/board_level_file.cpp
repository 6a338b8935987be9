/*
 * Reading a level: the campaign lookup, "level\%03d.xml" with its item
 * kinds and cells, the goal tiles, centring, and the board definition
 * "graph\m3\border\board_def.xml".
 *
 * Every number in these files is outside input: it is read with the checked
 * readers and bounded before it becomes a position, an index or a count. A
 * cell outside the grid is ignored; a colour outside the kind table is
 * drawn at random (the factory says so in the log).
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/scene.h"
#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/xml_helper.h"

namespace {

// The range every cell attribute is held to: far beyond what any item
// needs, small enough that sums and products of two stay exact.
constexpr int kAttrLimit = 1000000;
// Longer texts are cut to these lengths rather than refused.
constexpr size_t kFnameMax = 99;
constexpr size_t kToggleParamMax = 199;
constexpr size_t kTrunkParamMax = 9999;

int AttrInt(const TiXmlElement* e, const char* name, int def)
{
    // A value with trailing text is taken as its leading number, as the
    // level files have always been read.
    return XmlIntOr(e, name, def, -kAttrLimit, kAttrLimit, XML_LEADING);
}

// A missing attribute and an empty one both come back as an empty string. The cut counts bytes,
// not characters.
std::string BoundedText(const TiXmlElement* e, const char* name, size_t maxLength)
{
    const char* t = e->Attribute(name);
    if (!t)
        return std::string();
    std::string s(t);
    if (s.size() > maxLength)
        s.resize(maxLength);
    return s;
}

// The pattern must hold one %s. The name comes from a data file and becomes part of a path, so it
// has to pass Scene_IsSafeTextureName first; a refused name gives null, as does a missing cache.
// The item pattern adds .png, while border names bring their own ending.
CTexture* FetchPicture(const char* pattern, const std::string& name)
{
    if (!g_resourceCache || !Scene_IsSafeTextureName(name))
        return nullptr;
    char path[300];
    std::snprintf(path, sizeof path, pattern, name.c_str());
    return g_resourceCache->GetTexture(path, false);
}

// Walks a table that pairs an XML name with a pointer to member, so a new number needs a row here
// and a field in CM3CellAttributes.
void ReadCellAttributes(const TiXmlElement* e, CM3CellAttributes& a)
{
    struct Field {
        const char* name;
        int CM3CellAttributes::*member;
    };
    static const Field fields[] = {
        { "Stone", &CM3CellAttributes::Stone },
        { "AnyItem", &CM3CellAttributes::AnyItem },
        { "Bricks", &CM3CellAttributes::Bricks },
        { "Frozen", &CM3CellAttributes::Frozen },
        { "Fog", &CM3CellAttributes::Fog },
        { "Box", &CM3CellAttributes::Box },
        { "Bonus", &CM3CellAttributes::Bonus },
        { "Item", &CM3CellAttributes::Item },
        { "Tiles", &CM3CellAttributes::Tiles },
        { "Key", &CM3CellAttributes::Key },
        { "Lock", &CM3CellAttributes::Lock },
        { "IsEmpty", &CM3CellAttributes::IsEmpty },
        { "DisableFire", &CM3CellAttributes::DisableFire },
        { "FireSource", &CM3CellAttributes::FireSource },
        { "Zhuk", &CM3CellAttributes::Zhuk },
        { "DisableBonus", &CM3CellAttributes::DisableBonus },
        { "Moving", &CM3CellAttributes::Moving },
        { "Coin", &CM3CellAttributes::Coin },
        { "Kaplja", &CM3CellAttributes::Kaplja },
        { "BombButton", &CM3CellAttributes::BombButton },
        { "BombBombButton", &CM3CellAttributes::BombBombButton },
        { "Chain", &CM3CellAttributes::Chain },
        { "MovingObject", &CM3CellAttributes::MovingObject },
        { "ForceTileGeneration", &CM3CellAttributes::ForceTileGeneration },
        { "Cannon", &CM3CellAttributes::Cannon },
        { "BlackFog", &CM3CellAttributes::BlackFog },
        { "HiddenCannonTarget", &CM3CellAttributes::HiddenCannonTarget },
        { "ToggleButton", &CM3CellAttributes::ToggleButton },
        { "Trunk", &CM3CellAttributes::Trunk },
        { "Bottle", &CM3CellAttributes::Bottle },
        { "BombButtonItem", &CM3CellAttributes::BombButtonItem },
        { "Stump", &CM3CellAttributes::Stump },
        { "Count", &CM3CellAttributes::Count },
        { "NeededItem", &CM3CellAttributes::NeededItem },
        { "NeededCompleteStumpX", &CM3CellAttributes::NeededCompleteStumpX },
        { "NeededCompleteStumpY", &CM3CellAttributes::NeededCompleteStumpY },
        { "DisableItemGeneration", &CM3CellAttributes::DisableItemGeneration },
        { "IgnoreInitialAnalysis", &CM3CellAttributes::IgnoreInitialAnalysis },
        { "BottomWall", &CM3CellAttributes::BottomWall },
        { "BottomStones", &CM3CellAttributes::BottomStones },
        { "BottomBoards", &CM3CellAttributes::BottomBoards },
        { "RightWall", &CM3CellAttributes::RightWall },
        { "RightStones", &CM3CellAttributes::RightStones },
        { "RightBoards", &CM3CellAttributes::RightBoards },
    };
    // The field's present value is passed as the default, so an attribute absent from the file
    // keeps what CM3CellAttributes started with.
    for (const Field& f : fields)
        a.*f.member = AttrInt(e, f.name, a.*f.member);
    // Tested after the loop, because Trunk and ToggleButton are read there; a text whose number is
    // 0 is not read.
    if (a.Trunk != 0)
        a.Param = BoundedText(e, "Param", kTrunkParamMax);
    if (a.ToggleButton != 0)
        a.ToggleParam = BoundedText(e, "ToggleParam", kToggleParamMax);
}

} // namespace

// The steps depend on each other: the file must be read before the goals are gathered and the
// extent is measured, and the cells get their final screen positions before the items are created.
// Both paths end in PrepareLevelStart, also the one without a level.
void CM3::InitLevel(int ordinal)
{
    if (g_engine)
        g_engine->System_Log("InitLevel %d", ordinal);
    if (g_profiles && (g_profiles->IsTimedMode() || g_profiles->IsMovesLimitMode()))
        g_profiles->WasChallengeMode(true);
    levelOrdinal = ordinal;
    // Stays false until the cells are known, so the early return leaves the level unloaded.
    levelLoaded = false;

    // The level file's number comes from the campaign's stage table.
    int number = 0;
    // Without profiles or a stage entry the number stays 0 and takes the empty-board path.
    if (g_profiles) {
        int stage = g_profiles->FindStageOfM3Level(ordinal);
        if (const CStageEntry* entry = g_profiles->GetStage(stage))
            number = entry->levelFile;
    }
    if (number <= 0) {
        // No level to play: the screen stays without cells.
        ClearBoard();
        levelFile = 0;
        PrepareLevelStart();
        return;
    }

    ReadLevelFile(number);

    // Goal tiles, in column order; a third distinct value is not tracked.
    goalCount = 0;
    for (CM3GoalTile& g : goals)
        g = CM3GoalTile();
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            const CM3Cell* c = CellAt(x, y);
            if (!c || c->attr.Tiles == 0)
                continue;
            int v = c->attr.Tiles;
            bool known = false;
            for (int i = 0; i < goalCount; ++i)
                known = known || goals[i].value == v;
            // Tiles met in the order 3, 1, 3, 4 give the goals 3 and 1: the repeat is known, and 4
            // finds both places taken.
            if (known || goalCount >= 2)
                continue;
            CM3GoalTile& g = goals[goalCount++];
            g.value = v;
            g.counter = 0;
            // Minus one remains when no kind clears this tile; if several do, the last one in the
            // table is kept.
            g.kind = -1;
            for (int k = 0; k < ItemKindCount; ++k)
                if (kinds[k].RemovesTile(v))
                    g.kind = k;
        }
    }

    // Centre the used part of the board on (683, 404).
    int minX = M3_COLUMNS, maxX = -1, minY = M3_ROWS, maxY = -1;
    for (int x = 0; x < M3_COLUMNS; ++x)
        for (int y = 0; y < M3_ROWS; ++y)
            if (CellAt(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // maxX still holds its start value of -1 if the loop met no cell.
    bool anyCell = maxX >= 0;
    if (anyCell) {
        // With CellW 50 and columns 2 to 7 in use, originX is 683 - 100 - 150 = 433; the left edge
        // is then at 533, the right at 833 and the middle at 683.
        originX = 683 - CellW * minX - (CellW * (maxX - minX + 1)) / 2;
        originY = 404 - CellH * minY - (CellH * (maxY - minY + 1)) / 2;
        // The positions set while reading used the earlier origin, so they are worked out again.
        for (auto& c : cells)
            if (c)
                GetCellPosition(c->x, c->y, &c->sx, &c->sy);
    }

    CreateLevelItems();
    // A board without cells is never played, so it can never be won either.
    levelLoaded = anyCell;
    if (!anyCell)
        Log("no cells: the level is not played");
    PrepareLevelStart();
}

// Clears the board first, so a missing file leaves no cells and InitLevel treats the level as not
// played. Kinds, cells and limits go straight into the board's fields, and nothing is rolled back
// if reading stops half way.
void CM3::ReadLevelFile(int number)
{
    ClearBoard();
    levelFile = number;

    char name[64];
    // Number 7 becomes level\007.xml.
    std::snprintf(name, sizeof name, "level\\%03d.xml", number);
    char* text = CResourceCache::LoadTextFile(name);
    if (!text)
        return;
    TiXmlDocument doc;
    XmlParse(doc, text, std::strlen(text), name);
    // The parsed document holds its own copies, so the text can be freed before the tree is
    // walked.
    std::free(text);

    bool stop = false;
    // Several Level elements are read one after another into the same board; a later one adds
    // kinds and overrides the settings it names.
    for (const TiXmlElement* level = doc.FirstChildElement(); level && !stop; level = level->NextSiblingElement()) {
        if (std::strcmp(level->Value(), "Level") != 0)
            continue;
        AttrInt(level, "num", 0);
        // A setting that is absent keeps the value the board has at this point.
        OffsetX = AttrInt(level, "OffsetX", OffsetX);
        OffsetY = AttrInt(level, "OffsetY", OffsetY);
        TimeLimit = AttrInt(level, "TimeLimit", TimeLimit);
        MovesLimit = AttrInt(level, "MovesLimit", MovesLimit);
        Version = AttrInt(level, "Version", Version);

        for (const TiXmlElement* e = level->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (std::strcmp(e->Value(), "Item") == 0) {
                // Kinds beyond the table's size are dropped, while Line elements after them are
                // still read.
                if (ItemKindCount >= M3_MAX_KINDS)
                    continue;
                const char* fname = e->Attribute("fname");
                if (!fname) {
                    // The kind table is broken from here on: nothing after it is read.
                    Log("an Item without fname ends the file");
                    stop = true;
                    break;
                }
                // The order of the Item elements is the colour numbering, since a piece's colour
                // indexes this table. A kind whose picture is not found keeps its place, so the
                // colours after it do not shift.
                CM3ItemKind& k = kinds[ItemKindCount++];
                k.fname = fname;
                if (k.fname.size() > kFnameMax)
                    k.fname.resize(kFnameMax);
                k.arrow = IsFigArrowName(k.fname.c_str());
                k.picture = FetchPicture("graph\\m3\\%s.png", k.fname);
                if (!k.picture && g_platform && g_platform->dialogs)
                    g_platform->dialogs->MessageBox(k.fname.c_str(), "Cannot find item", MessageBoxIcon::Error);
                k.chance = XmlDoubleOr(e, "chance", 1.0, 0.0, 1.0e6, XML_LEADING);
                for (int i = 0; i < 10; ++i) {
                    char attr[24];
                    std::snprintf(attr, sizeof attr, "remove_tile%d", i + 1);
                    // remove_tile1 to remove_tile10 fill slots 0 to 9; a missing or negative value
                    // is stored as 0.
                    int v = AttrInt(e, attr, 0);
                    k.removeTile[i] = v > 0 ? v : 0;
                }
            } else if (std::strcmp(e->Value(), "Line") == 0) {
                // A Line without num gets row -1, which lies off the board, so its cells are
                // logged and ignored below.
                int row = AttrInt(e, "num", -1);
                for (const TiXmlElement* ce = e->FirstChildElement("Cell"); ce; ce = ce->NextSiblingElement("Cell")) {
                    int column = AttrInt(ce, "num", -1);
                    if (!M3_OnBoard(column, row)) {
                        Log("cell (%d, %d) lies off the board and is ignored", column, row);
                        continue;
                    }
                    // A second cell for one place replaces the first.
                    auto cell = std::make_unique<CM3Cell>(column, row);
                    // A provisional position: InitLevel moves the origin once it knows which cells
                    // are used.
                    GetCellPosition(column, row, &cell->sx, &cell->sy);
                    cell->randomByte = g_engine ? g_engine->Random_Int(0, 255) : 0;
                    ReadCellAttributes(ce, cell->attr);
                    cells[M3_Index(column, row)] = std::move(cell);
                }
            }
        }
    }
    // The checkpoints are skipped when an Item without fname broke off the reading; a file that
    // could not be loaded has returned earlier.
    if (!stop && hints)
        hints->LoadCheckpoints();
}

// Forgets the old pictures first, so an entry missing from the definition ends up null and is not
// left over from an earlier load. Cell size and origin are kept unless the file gives new ones.
void CM3::LoadBoardLayout()
{
    for (CM3PictureSet& s : pictureSets)
        s = CM3PictureSet();
    for (CTexture*& t : fixedPictures)
        t = nullptr;

    TiXmlDocument doc;
    if (XmlLoad(doc, "graph\\m3\\border\\board_def.xml")) {
        for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (std::strcmp(e->Value(), "Layout") == 0) {
                // Cells of under 8 or over 512 pixels cannot be drawn or hit
                // sensibly; such a size keeps the one before.
                CellW = XmlIntOr(e, "CellW", CellW, 8, 512);
                CellH = XmlIntOr(e, "CellH", CellH, 8, 512);
                originX = XmlDoubleOr(e, "CellOriginX", originX, -XML_COORD_LIMIT, XML_COORD_LIMIT);
                originY = XmlDoubleOr(e, "CellOriginY", originY, -XML_COORD_LIMIT, XML_COORD_LIMIT);
            } else if (std::strcmp(e->Value(), "set") == 0) {
                int n = 0;
                const char* names[4] = { e->Attribute("tile"), e->Attribute("glow"), e->Attribute("selected"),
                                         e->Attribute("mouse_highlight") };
                // A set needs a number of 1 or 2, which keeps n - 1 at 0 or 1, and all four names;
                // otherwise the whole set is skipped and its pictures stay as they were.
                if (!XmlReadInt(e, "n", &n, 1, 2) || !names[0] || !names[1] || !names[2] || !names[3])
                    continue;
                CM3PictureSet& s = pictureSets[n - 1];
                s.tile = FetchPicture("graph\\m3\\border\\%s", names[0]);
                s.glow = FetchPicture("graph\\m3\\border\\%s", names[1]);
                s.selected = FetchPicture("graph\\m3\\border\\%s", names[2]);
                s.mouseHighlight = FetchPicture("graph\\m3\\border\\%s", names[3]);
            }
        }
    }

    // The position in this list is the index in fixedPictures, so the order has to match the
    // constants used to index it.
    static const char* const fixed[M3PIC_FIXED_COUNT] = {
        "graph\\m3\\border\\tiles_back.png",
        "graph\\m3\\border\\straight_border.png",
        "graph\\m3\\border\\straight_shortl.png",
        "graph\\m3\\border\\straight_shortlr.png",
        "graph\\m3\\border\\straight_shortr.png",
        "graph\\m3\\border\\border_corner.png",
        "graph\\m3\\border\\board_intercell_wall.png",
        "graph\\m3\\border\\board_intercell_wall_shadow.png",
        "graph\\m3\\border\\board_intercell_boards.png",
        "graph\\m3\\border\\board_intercell_boards_shadow.png",
        "graph\\m3\\border\\board_intercell_stones.png",
        "graph\\m3\\border\\board_intercell_stones_shadow.png",
        "graph\\m3\\disableItemGeneration.png",
    };
    // Without a resource cache the pointers stay null from the reset above.
    if (g_resourceCache)
        for (int i = 0; i < M3PIC_FIXED_COUNT; ++i)
            fixedPictures[i] = g_resourceCache->GetTexture(fixed[i], false);
}
