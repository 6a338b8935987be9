#include "support/m3_harness.h"

#include <cstdio>
#include <sstream>

#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/standart.h"
#include "platform/crt.h"
#include "services/persistence/profiles.h"
#include "support/gfx_test_support.h"

namespace {

std::string DiskName(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

} // namespace

std::string M3Level::Xml() const
{
    std::ostringstream out;
    out << "<Level num=\"1\" TimeLimit=\"" << timeLimit << "\" MovesLimit=\"" << movesLimit << "\">\n";
    for (size_t k = 0; k < kinds.size(); ++k) {
        out << "  <Item fname=\"" << kinds[k] << "\"";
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
            if (ch == ' ' || ch == '.')
                continue;
            out << "    <Cell num=\"" << x << "\"";
            if (ch == '?')
                out << " AnyItem=\"1\"";
            else if (ch >= '1' && ch <= '9')
                out << " Item=\"" << (ch - '0') << "\"";
            else if (ch != '_') {
                auto it = legend.find(ch);
                if (it != legend.end())
                    out << " " << it->second;
            }
            auto extra = cellAttrs.find({ x, y });
            if (extra != cellAttrs.end())
                out << " " << extra->second;
            out << "/>\n";
        }
        out << "  </Line>\n";
    }
    if (holdOpen)
        out << "  <Line num=\"10\"><Cell num=\"20\" Tiles=\"99\"/></Line>\n";
    out << "</Level>\n";
    return out.str();
}

M3Harness::M3Harness(unsigned seed)
{
    profiles = std::make_unique<CProfiles>();
    g_profiles = profiles.get();
    profiles->AddProfile("Tester", 0);
    profiles->SetActiveProfile(0);
    WriteBoardDef();
    Seed(seed);
}

M3Harness::~M3Harness()
{
    board.reset();
    g_m3Board = nullptr;
    g_profiles = nullptr;
    profiles.reset();
}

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
    std::snprintf(name, sizeof name, "level\\%03d.xml", number);
    WriteFile(name, xml);
}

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
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF808080u);
    WriteFile("graph\\m3\\" + name + ".png", MakePngArgb(w, h, pixels));
}

CM3* M3Harness::Begin(int ordinal)
{
    board.reset();
    board = std::make_unique<CM3>();
    board->Start(nullptr);
    board->InitLevel(ordinal);
    return board.get();
}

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
    for (int i = 0; i < frames && board; ++i)
        board->Update(kDt);
}

bool M3Harness::IsCalm() const
{
    const CM3* b = board.get();
    if (!b || !b->removing.empty() || !b->flyingBonuses.empty() || b->shuffle || b->forcedShuffle || b->notReady ||
        b->intro || b->initialAnalysisPause > 0)
        return false;
    for (const auto& c : b->cells) {
        if (!c)
            continue;
        if (c->incoming || c->blastTarget || c->pendingBonusKind || c->bonusCreation || c->HasPending() ||
            c->flightDelay > 0)
            return false;
        const CM3Item* it = c->item.get();
        if (it && (it->falling || it->swapMoving || it->marked || it->bounce))
            return false;
    }
    // No line is waiting either.
    CM3Item* grid[M3_CELLS];
    b->CopyItemGrid(grid);
    return b->FindMatches(grid, nullptr) == 0 || b->matchingStopped;
}

bool M3Harness::RunUntilCalm(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        Step(1);
        if (IsCalm())
            return true;
    }
    return IsCalm();
}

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

void M3Harness::Swap(int x1, int y1, int x2, int y2)
{
    Click(x1, y1);
    double px, py;
    CellCentre(x2, y2, &px, &py);
    board->OnMouseDown(px, py);
    board->OnMouseUp(px, py);
}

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
