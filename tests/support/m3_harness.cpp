/*
 * Builds a playable match-3 board out of generated files: levels, pictures, fonts and dialogs are
 * written into the program folder, and the board then reads them as the game would. Load writes
 * everything a level needs and ends in Begin, which replaces the current board. Time passes in two
 * ways: Step updates the board directly, while Play runs whole GUI frames, in which the board
 * moves only if WriteDialogs has made the Driver. Clicks on cells go straight to the board, clicks
 * on dialog elements through the window input.
 */
#include "support/m3_harness.h"

#include <cstdio>
#include <sstream>

#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "match3/board_local.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/standart.h"
#include "platform/crt.h"
#include "services/persistence/profiles.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "support/gfx_test_support.h"

namespace {

// The game names files with backslashes, the disk wants slashes: "level\001.xml" becomes
// "level/001.xml". The parameter is a copy, so the caller's string keeps its form.
std::string DiskName(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

} // namespace

void M3Owner::OnMessage(int code, CPicturesSet*)
{
    // Codes pile up in order of arrival and Begin does not clear them, so a test with a second
    // board finds the first one's codes in front.
    codes.push_back(code);
}

// Updates and draws the board inside the game's frame, as the game widget does.
struct M3Harness::Driver : CUpdatingObject, CRenderable {
    explicit Driver(M3Harness* h)
        : harness(h)
    {
        // Both lists are handed this raw pointer, so the destructor has to take it out of both
        // again.
        g_updaters->Add(this);
        g_renderList->Add(this, 99, nullptr);
    }
    ~Driver()
    {
        // Either global may be null by now, in which case there is no list left to leave.
        if (g_updaters)
            g_updaters->Remove(this);
        if (g_renderList)
            g_renderList->RemoveObject(this);
    }
    void Update(float dt) override
    {
        // The board is looked up through the harness on each call, because Begin may have replaced
        // it since the last frame and it is null until the first Begin.
        if (harness->board)
            harness->board->Update(dt);
    }
    void Render(int, void*) override
    {
        if (harness->board)
            harness->board->Render();
    }
    M3Harness* harness;
};

// Writes the kinds first, in vector order, since an Item digit is a position in that list: '1'
// means kinds[0]. Attribute texts are inserted as they stand, so characters such as & or < must
// already be escaped.
std::string M3Level::Xml() const
{
    std::ostringstream out;
    out << "<Level num=\"1\" TimeLimit=\"" << timeLimit << "\" MovesLimit=\"" << movesLimit << "\">\n";
    for (size_t k = 0; k < kinds.size(); ++k) {
        out << "  <Item fname=\"" << kinds[k] << "\"";
        // The key is the index from 0, so kindAttrs[0] belongs to the piece that the rows call
        // '1'.
        auto it = kindAttrs.find(int(k));
        if (it != kindAttrs.end())
            out << " " << it->second;
        out << "/>\n";
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        int y = firstRow + int(r);
        out << "  <Line num=\"" << y << "\">\n";
        for (size_t i = 0; i < rows[r].size(); ++i) {
            char ch = rows[r][i];
            int x = firstColumn + int(i);
            // A hole is left before cellAttrs is consulted, so attributes keyed to a hole are
            // dropped.
            if (ch == ' ' || ch == '.')
                continue;
            out << "    <Cell num=\"" << x << "\"";
            if (ch == '?')
                out << " AnyItem=\"1\"";
            else if (ch >= '1' && ch <= '9')
                out << " Item=\"" << (ch - '0') << "\"";
            else if (ch != '_') {
                // A character missing from the legend gives a cell without attributes, the same as
                // '_'.
                auto it = legend.find(ch);
                if (it != legend.end())
                    out << " " << it->second;
            }
            // The key is the board position, with firstColumn and firstRow already added, not the
            // index into rows. The text is appended to what the character wrote, so it must not
            // repeat an attribute name.
            auto extra = cellAttrs.find({ x, y });
            if (extra != cellAttrs.end())
                out << " " << extra->second;
            out << "/>\n";
        }
        out << "  </Line>\n";
    }
    // Turn holdOpen off in tests that need the level to be won.
    if (holdOpen)
        out << "  <Line num=\"10\"><Cell num=\"20\" Tiles=\"99\"/></Line>\n";
    out << "</Level>\n";
    return out.str();
}

// The gui member is declared first and so is already built here. The store is published in
// g_profiles before it is filled, and seeding comes last so that numbers drawn during the setup do
// not shift the sequence a test sees.
M3Harness::M3Harness(unsigned seed)
{
    profiles = std::make_unique<CProfiles>();
    g_profiles = profiles.get();
    profiles->AddProfile("Tester", 0);
    profiles->SetActiveProfile(0);
    WriteBoardDef();
    Seed(seed);
}

// Tears down in order of use: the board goes while the driver, the widgets and the profiles still
// exist, then the driver leaves the lists, then the windows go. The globals are cleared before the
// store is freed, so none is left pointing at it. The gui member outlives this body.
M3Harness::~M3Harness()
{
    board.reset();
    m_driver.reset();
    if (gui.widgets)
        gui.widgets->Clear();
    g_m3Board = nullptr;
    g_profiles = nullptr;
    profiles.reset();
}

// Both generators restart from the same number, so calling this again before Begin gives a later
// board the same start.
void M3Harness::Seed(unsigned seed)
{
    if (gui.engine)
        gui.engine->Random_Seed(int(seed));
    crt_srand(seed);
}

void M3Harness::WriteFile(const std::string& gameName, const std::string& text)
{
    gui.Program().Write(DiskName(gameName), text);
}

void M3Harness::WriteFile(const std::string& gameName, const std::vector<uint8_t>& bytes)
{
    gui.Program().Write(DiskName(gameName), bytes);
}

void M3Harness::WriteLevel(int number, const std::string& xml)
{
    char name[64];
    // Pads to three digits: 7 gives "level\007.xml".
    std::snprintf(name, sizeof name, "level\\%03d.xml", number);
    WriteFile(name, xml);
}

// The position in the vector is the stage, the value is the file: { 7, 3 } makes stage 1 use file
// 007 and stage 2 file 003. The new list replaces the old one, and the table must be reloaded
// after the write to pick it up.
void M3Harness::WriteStageList(const std::vector<int>& levelFiles)
{
    std::ostringstream out;
    out << "<Levels>\n";
    for (int f : levelFiles)
        out << "  <Level number=\"" << f << "\"/>\n";
    out << "</Levels>\n";
    WriteFile("level\\levels.xml", out.str());
    profiles->LoadStageList();
}

void M3Harness::WriteBoardDef(int cellW, int cellH, double originX, double originY)
{
    std::ostringstream out;
    out << "<Layout CellW=\"" << cellW << "\" CellH=\"" << cellH << "\" CellOriginX=\"" << originX
        << "\" CellOriginY=\"" << originY << "\"/>\n";
    WriteFile("graph\\m3\\border\\board_def.xml", out.str());
}

void M3Harness::WritePicture(const std::string& name, int w, int h)
{
    // Opaque mid grey in ARGB order. The sizes are widened before multiplying, so the product is
    // not computed in int.
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF808080u);
    WriteFile("graph\\m3\\" + name + ".png", MakePngArgb(w, h, pixels));
}

// Returns a pointer the harness owns; it dangles after the next Begin or Load.
CM3* M3Harness::Begin(int ordinal)
{
    // Assigning alone would construct the new board while the old one was still alive, and the old
    // one would be destroyed last. Resetting first keeps two boards from overlapping.
    board.reset();
    board = std::make_unique<CM3>();
    // The owner is set before InitLevel, so reports made during loading have somewhere to go.
    board->Start(&owner);
    board->InitLevel(ordinal);
    return board.get();
}

// All files have to be in place before Begin reads them. The stage list is rewritten to hold just
// this level, which is why the ordinal is 1 whatever the file number: Load(level, 7) writes file
// 007 and plays it as stage 1.
CM3* M3Harness::Load(const M3Level& level, int levelFile)
{
    for (const std::string& k : level.kinds)
        WritePicture(k);
    WriteLevel(levelFile, level.Xml());
    WriteStageList({ levelFile });
    return Begin(1);
}

void M3Harness::Step(int frames)
{
    // Without a board the loop ends at once. Nothing is drawn and no dialog runs here.
    for (int i = 0; i < frames && board; ++i)
        board->Update(kDt);
}

// Tells whether anything on the board is still under way; false without a board. Input is not
// looked at, so callers that want to act must also ask IsInputFree.
bool M3Harness::IsCalm() const
{
    const CM3* b = board.get();
    if (!b || !b->removing.empty() || !b->flyingBonuses.empty() || b->shuffle || b->forcedShuffle || b->notReady ||
        b->intro || b->initialAnalysisPause > 0)
        return false;
    for (const auto& c : b->cells) {
        if (!c)
            continue;
        // These belong to the cell rather than its piece, so an empty cell can keep the board busy
        // too.
        if (c->incoming || c->blastTarget || c->pendingBonusKind || c->bonusCreation || c->HasPending() ||
            c->flightDelay > 0)
            return false;
        const CM3Item* it = c->item.get();
        if (it && (it->falling || it->swapMoving || it->marked || it->bounce))
            return false;
    }
    // No line is waiting either.
    CM3Item* grid[M3_CELLS];
    // Works on a copy of the grid. With matchingStopped set, a line still standing does not count
    // against calm.
    b->CopyItemGrid(grid);
    return b->FindMatches(grid, nullptr) == 0 || b->matchingStopped;
}

bool M3Harness::RunUntilCalm(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        // Steps before testing, so even a calm board advances one frame and a swap just requested
        // gets the chance to start.
        Step(1);
        if (IsCalm())
            return true;
    }
    return IsCalm();
}

// Unlike RunUntilCalm this also waits for the intro to end and for input to be free.
bool M3Harness::RunUntilReady(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        Step(1);
        if (board && !board->intro && board->IsInputFree() && IsCalm())
            return true;
    }
    return false;
}

void M3Harness::CellCentre(int x, int y, double* px, double* py) const
{
    // Yields the cell's corner, to which half a cell is added: a corner at 128, 64 with 64 by 64
    // cells gives 160, 96. A board must exist.
    board->GetCellPosition(x, y, px, py);
    *px += board->CellW / 2.0;
    *py += board->CellH / 2.0;
}

void M3Harness::Click(int x, int y)
{
    double px, py;
    CellCentre(x, y, &px, &py);
    board->OnMouseDown(px, py);
    board->OnMouseUp(px, py);
}

// Two full clicks rather than a drag: the first selects, the second names the partner. No frame
// passes in here, so step the board afterwards to see the swap happen.
void M3Harness::Swap(int x1, int y1, int x2, int y2)
{
    Click(x1, y1);
    double px, py;
    CellCentre(x2, y2, &px, &py);
    board->OnMouseDown(px, py);
    board->OnMouseUp(px, py);
}

// Colours count from 0, so a piece written as '1' reads as 0. Holes and empty cells give -1 as
// well.
int M3Harness::ColourAt(int x, int y) const
{
    const CM3Cell* c = board->CellAt(x, y);
    const CM3StandartItem* p = c ? AsStandart(c->item.get()) : nullptr;
    return p ? p->colour : -1;
}

int M3Harness::TypeAt(int x, int y) const
{
    return CM3Cell::GetItemType(board->CellAt(x, y));
}

// Writes the font and every layout first and opens the game window last, because that call needs
// its file to exist. Calling it again rewrites the files but keeps the fonts and the driver
// already made.
void M3Harness::WriteDialogs(const M3Dialogs& d)
{
    // One plain font under the names the layouts and the board use.
    std::vector<uint8_t> table(CFont::kTableSize, 0);
    // Each record takes eight bytes, four 16-bit values with the low byte first, so record 65
    // starts at byte 520.
    for (int k = 0; k < 256; ++k) {
        const uint16_t rec[4] = { 0, 0, 10, 20 };
        for (int i = 0; i < 4; ++i) {
            table[size_t(k * 8 + i * 2)] = uint8_t(rec[i] & 0xFF);
            table[size_t(k * 8 + i * 2 + 1)] = uint8_t(rec[i] >> 8);
        }
    }
    WriteFile("fonts\\test.fnt", table);
    WriteFile("fonts\\test.png", MakePngArgb(64, 32, std::vector<uint32_t>(64 * 32, 0xFFFFFFFFu)));
    for (const char* name : { "FONT_test", "FONT_match3", "FONT_text", "username" })
        if (!gui.cache->GetFont(name))
            gui.cache->CreateFont(name, "test.png", "test.fnt", 1.0, 1.0);

    WriteFile("dialogs\\game.txt", "<window x=\"0\" y=\"0\" w=\"1366\" h=\"768\" id=\"3\" morphtime=\"0\"/>\n");
    // The field panels: buttons 1, 2, 4 and 87 along the top, texts 8, 14, 15.
    const std::string panel =
        "<ElementsList>\n"
        "  <Texture id=\"10\" x=\"900\" y=\"0\"/>\n"
        "  <Texture id=\"11\" x=\"900\" y=\"20\"/>\n"
        "  <Texture id=\"12\" x=\"880\" y=\"0\"/>\n"
        "  <Texture id=\"13\" x=\"880\" y=\"0\"/>\n"
        "  <Text id=\"8\" font=\"FONT_test\" txt=\"0\" x=\"20\" y=\"0\"/>\n"
        "  <Text id=\"14\" font=\"FONT_test\" txt=\"\" x=\"950\" y=\"0\"/>\n"
        "  <Text id=\"15\" font=\"FONT_test\" txt=\"20\" x=\"1100\" y=\"0\"/>\n"
        "  <Texture id=\"16\" x=\"1080\" y=\"0\"/>\n"
        "  <Texture id=\"17\" x=\"1080\" y=\"0\"/>\n"
        "  <Touch id=\"1\" x=\"0\" y=\"0\" width=\"40\" height=\"40\"/>\n"
        "  <Touch id=\"2\" x=\"50\" y=\"0\" width=\"40\" height=\"40\"/>\n"
        "  <Touch id=\"4\" x=\"100\" y=\"0\" width=\"40\" height=\"40\"/>\n"
        "  <Touch id=\"87\" x=\"150\" y=\"0\" width=\"40\" height=\"40\"/>\n"
        "  <Texture id=\"88\" x=\"150\" y=\"0\"/>\n"
        "</ElementsList>\n";
    // All three layouts get the same elements, so the ids are found whichever one the board opens.
    WriteFile("dialogs\\m3_game.xml", panel);
    WriteFile("dialogs\\m3_game_limits.xml", panel);
    WriteFile("dialogs\\m3_game_nolim_nocolor.xml", panel);
    // Buttons as touch areas in a column at x 600..700, 50 pixels apart.
    auto buttons = [](std::initializer_list<int> ids) {
        std::string out;
        // The height follows the id, not the place in the list: id 1 sits at y 150 and id 6 at y
        // 400, even where 5 is left out.
        for (int id : ids)
            out += "  <Touch id=\"" + std::to_string(id) + "\" x=\"600\" y=\"" + std::to_string(100 + 50 * id) +
                   "\" width=\"100\" height=\"40\"/>\n";
        return out;
    };
    WriteFile("dialogs\\m3_menu.xml", "<ElementsList>\n" + buttons({ 1, 2, 3, 4, 6 }) + "</ElementsList>\n");
    WriteFile("dialogs\\skip_m3.xml", "<ElementsList>\n" + buttons({ 1, 2 }) + "</ElementsList>\n");
    WriteFile("dialogs\\level_failed.xml", "<ElementsList>\n" + buttons({ 1, 2 }) +
                                                "  <Text id=\"10\" font=\"FONT_test\" txt=\"No moves left\" x=\"10\" y=\"10\" alpha=\"0\"/>\n"
                                                "  <Text id=\"11\" font=\"FONT_test\" txt=\"No time left\" x=\"10\" y=\"10\" alpha=\"0\"/>\n"
                                                "</ElementsList>\n");
    // The texts from d serve as formats, so a replacement must keep the same conversions in the
    // same order.
    std::ostringstream complete;
    complete << "<ElementsList>\n"
             << "  <Custom key=\"transfer_down_delay\" value=\"" << d.transferDelay << "\"/>\n"
             << "  <Custom key=\"pause_after_transfer_down\" value=\"" << d.closingPause << "\"/>\n"
             << buttons({ 1, 2 })
             << "  <Text id=\"12\" font=\"FONT_test\" txt=\"0\" x=\"10\" y=\"10\"/>\n"
             << "  <Text id=\"13\" font=\"FONT_test\" txt=\"\" x=\"10\" y=\"40\"/>\n"
             << "  <Text id=\"34\" font=\"FONT_test\" txt=\"" << d.coins << "\" x=\"10\" y=\"70\"/>\n"
             << "  <Text id=\"35\" font=\"FONT_test\" txt=\"" << d.nextBuilding << "\" x=\"10\" y=\"100\"/>\n"
             << "  <Text id=\"131\" font=\"FONT_test\" txt=\"" << d.timed << "\" x=\"10\" y=\"130\" alpha=\"0\"/>\n"
             << "  <Text id=\"132\" font=\"FONT_test\" txt=\"" << d.moves << "\" x=\"10\" y=\"160\" alpha=\"0\"/>\n"
             << "  <Texture id=\"38\" x=\"10\" y=\"190\"/>\n"
             << "</ElementsList>\n";
    WriteFile("dialogs\\level_complete.xml", complete.str());
    gui.widgets->SetMainDialog("dialogs\\game.txt", nullptr, nullptr);
    // Made once only; a second driver would update the board twice in each frame.
    if (!m_driver)
        m_driver = std::make_unique<Driver>(this);
}

void M3Harness::Play(int frames)
{
    gui.RunFrames(frames);
}

bool M3Harness::PlayUntil(const std::function<bool()>& pred, int maxFrames)
{
    return gui.RunUntil(pred, maxFrames);
}

bool M3Harness::ClickElement(const CPicturesSet* set, int id, int frames)
{
    const CPictureElement* e = set ? set->FindElement(id) : nullptr;
    // Returns before any frame is run, so a false result leaves the game where it was.
    if (!e)
        return false;
    double ox = 0, oy = 0;
    // The hit rectangle is relative to the set, so the set's own position is added. A set at 0, 0
    // with a rectangle of 600..700 by 200..240 is clicked at 650, 220.
    set->GetPosition(0, &ox, &oy);
    int x = int(ox + (e->hitLeft + e->hitRight) / 2);
    int y = int(oy + (e->hitTop + e->hitBottom) / 2);
    // The click is queued and goes out while Play runs, so frames must be at least 1. True means
    // the element was found, not that it reacted.
    gui.At(1, [this, x, y] { gui.Windows().Click(x, y); });
    Play(frames);
    return true;
}
