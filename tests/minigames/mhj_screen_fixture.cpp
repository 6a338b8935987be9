/*
 * Runs the CMhj screen inside a headless copy of the whole interface, with the built content in
 * place of fake files. MhjHost is both the widget that passes input, frames and drawing on to the
 * screen and the receiver of its result. SetUp builds the harness and the host, Start puts a
 * screen into the host, and the helpers then click through the window and run frames until
 * something shows. The helpers use mhj, a plain pointer into host->screen, so they need Start
 * first and must not follow it after the result has deleted the screen.
 */
#include "minigames/mhj_screen_fixture.h"

#include <fstream>

#include "dialogs/hint.h"
#include "effects/effects_loaders.h"
#include "gui/pictures_set.h"
#include "minigames/mhj_table_fixture.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "support/test_support.h"

MhjHost::MhjHost()
{
    id = 110;
    w = 1366;
    h = 768;
}

void MhjHost::OnMouseDown(double x, double y)
{
    if (screen)
        screen->OnMouseDown(x, y);
}

void MhjHost::OnMouseMove(double x, double y)
{
    if (screen)
        screen->OnMouseMove(x, y);
}

void MhjHost::Update(float dt, bool)
{
    if (screen)
        screen->Update(dt);
}

void MhjHost::Render()
{
    if (screen)
        screen->Render();
}

// Notes each code, but ends the screen on MHJ_RESULT alone. The flags are copied before the reset
// because they die with the screen. As the screen is deleted during its own call, it must touch
// nothing of itself once this returns.
void MhjHost::OnMessage(int code, CPicturesSet*)
{
    results.push_back(code);
    if (code == MHJ_RESULT && screen) {
        won = screen->wonFlag;
        skipped = screen->skippedFlag;
        screen.reset();
    }
}

void MhjScreenTest::SetUp()
{
    // Without built content the test is skipped before the harness exists, which is why TearDown
    // first checks h.
    if (!std::ifstream(BinaryDir() + "game/data.bin").good())
        GTEST_SKIP() << "the build baked no content";
    HeadlessOptions options;
    options.programFolder = BinaryDir() + "content/tree/";
    h = std::make_unique<GuiHarness>(options);
    ASSERT_NE(h->engine, nullptr);
    ASSERT_TRUE(h->sound->IsInitialised());
    strings.Load();
    g_strings = &strings;
    ASSERT_TRUE(h->cache->LoadFonts());
    Effects_InstallResourceLoaders();
    profiles = h->profiles.get();
    profiles->SetActiveProfile(profiles->AddProfile("Tester", 0));
    h->widgets->SetMainWindow(new CWidgetMainWnd);
    host = new MhjHost;
    h->widgets->MainWindow()->AddWidget(host);
}

void MhjScreenTest::TearDown()
{
    if (!h)
        return;
    // The screen goes while the engine, sound and cache inside h are still alive; after h.reset()
    // it would have nothing to give its resources back to.
    if (host)
        host->screen.reset();
    h.reset();
    g_strings = nullptr;
}

CMhj& MhjScreenTest::Start(int level, int seed)
{
    // Seeded before the screen is built, so random choices made while constructing or starting it
    // repeat from run to run.
    g_engine->Random_Seed(seed);
    host->screen = std::make_unique<CMhj>();
    mhj = host->screen.get();
    mhj->Start(host, level);
    return *mhj;
}

void MhjScreenTest::UseTable(const std::string& blocks, const std::vector<int>& kinds)
{
    mhj->DealBlocks(mhj->level, MhjBlocks(blocks));
    // Nothing may point at the tiles just freed.
    mhj->selected = mhj->held = nullptr;
    mhj->lastAction = MHJ_ACTION_NONE;
    mhj->actionA = mhj->actionB = nullptr;
    mhj->peekTile = nullptr;
    // A shorter list sets the first tiles and leaves the others with the kinds they were dealt;
    // surplus kinds are ignored.
    for (size_t i = 0; i < mhj->tiles.size() && i < kinds.size(); ++i)
        mhj->tiles[i]->kind = kinds[i];
}

void MhjScreenTest::SkipDrop()
{
    // Longer frames while nothing is pressed.
    const uint32_t ms = h->frameMs;
    h->frameMs = 50;
    // Up to 200 frames of 50 ms, or 10 s. The check is not a fatal one, so the old frame length is
    // restored even when the drop never ends.
    EXPECT_TRUE(h->RunUntil([&] { return !mhj->dropping; }, 200));
    h->frameMs = ms;
}

void MhjScreenTest::Click(double x, double y, int frames)
{
    h->Windows().Click(int(x), int(y));
    h->RunFrames(frames);
}

void MhjScreenTest::ClickTile(const CMhjTile* t, int frames)
{
    ASSERT_NE(t, nullptr);
    Click(t->screenX + 59, t->screenY + 45, frames);
}

void MhjScreenTest::ClickButton(CPicturesSet* set, int id, int frames)
{
    ASSERT_NE(set, nullptr);
    const CPictureElement* e = set->FindElement(id);
    ASSERT_NE(e, nullptr) << "no element " << id;
    // The hit box is relative to the set, so the set's own position is added to the middle of the
    // box. This also finds buttons of a dialog that is not at (0, 0).
    double ox = 0, oy = 0;
    set->GetPosition(0, &ox, &oy);
    Click(ox + (e->hitLeft + e->hitRight) / 2.0, oy + (e->hitTop + e->hitBottom) / 2.0, frames);
}

void MhjScreenTest::CloseHint()
{
    ASSERT_NE(mhj->hint, nullptr);
    // The click waits until the hint's layout has run for more than 1.05 s, then up to 60 frames
    // are allowed for the hint to go.
    ASSERT_TRUE(h->RunUntil([&] { return mhj->hint->layout->TotalTime() > 1.05; }, 100));
    h->Windows().Click(40, 700);
    ASSERT_TRUE(h->RunUntil([&] { return !mhj->hint; }, 60));
}

// Takes the pointer by reference because the dialog may be created while the frames run; a copy
// would stay null.
bool MhjScreenTest::WaitShown(CPicturesSet* const& dialog, int maxFrames)
{
    return h->RunUntil([&] { return dialog && dialog->Alpha() == 1.0; }, maxFrames);
}

void MhjScreenTest::ExpectEnd(bool won, bool skipped)
{
    // Fatal on purpose: before a result arrives, the won and skipped flags say nothing. The
    // comparison after it also fails if a second code was sent.
    ASSERT_TRUE(h->RunUntil([&] { return !host->results.empty(); }, 200)) << "the screen never ended";
    EXPECT_EQ(host->results, std::vector<int>{MHJ_RESULT});
    EXPECT_EQ(host->won, won);
    EXPECT_EQ(host->skipped, skipped);
}

// Counts the quads that use the tile body's texture, and gives 0 if the cache has no such texture.
size_t MhjScreenTest::DrawnBodies() const
{
    const CTexture* body = g_resourceCache->GetTexture("graph\\pyramid\\Symbols\\MAHJONG_block_shadow_free_01.png", false);
    return body ? h->QuadsWithTexture(body->texture).size() : 0;
}

void MhjScreenTest::StopSamples()
{
    for (const char* s : {"blocks_tile_good.ogg", "blocks_tile_incorrect.ogg", "blocks_complete_combo.ogg"})
        SoundSample_Stop(g_soundManager->GetSample(s));
}
