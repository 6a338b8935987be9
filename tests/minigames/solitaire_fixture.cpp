/*
 * Builds a playable solitaire screen inside a headless GUI and drives it as a player would. The
 * constructor sets up a profile, a main window and a host widget, then either opens the baked pack
 * or writes small pictures, sounds and dialogs into the temporary program folder. A test writes
 * its layouts, calls Start, and then alternates presses with Settle, since a press only begins a
 * card's flight and frames must run to finish it. The host may delete the screen during those
 * frames, so Game() can turn null between steps.
 */
#include "minigames/solitaire_fixture.h"

#include <cstdio>
#include <fstream>

#include "dialogs/hint.h"
#include "engine/engine_hooks.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_pack.h"

namespace {

// StopSamples silences just these names, so a sample a test asks Played about belongs here.
const char* const kSamples[] = { "sol_false.ogg", "sol_take.ogg", "sol_take_from_deck.ogg", "sol_undo.ogg",
    "LevelCompleteFanfares.ogg", "mouse_click.ogg" };

// The screen's layout: its buttons and the undo and slot pictures.
const char* kScreenLayout = R"(<ElementsList>
    <Texture id="20" fname="graph\Cards\table.png" x="0" y="0"/>
    <Texture id="10" fname="graph\Cards\btn.png" x="1140" y="700"/>
    <Texture id="11" fname="graph\Cards\btn.png" x="1140" y="700"/>
    <Texture id="16" fname="graph\Cards\btn.png" x="1140" y="700"/>
    <Texture id="13" fname="graph\Cards\btn.png" x="250" y="560"/>
    <Texture id="14" fname="graph\Cards\btn.png" x="250" y="560"/>
    <Button id="3" fname="graph\Cards\btn.png" x="20" y="700"/>
    <Button id="4" fname="graph\Cards\btn.png" x="1140" y="700"/>
    <Button id="5" fname="graph\Cards\btn.png" x="250" y="560"/>
    <Button id="6" fname="graph\Cards\btn.png" x="20" y="620"/>
</ElementsList>)";

// Shared by three dialogs that answer by id: with no more cards, 2 retries and 1 gives up; when
// skipping, 1 confirms and 2 returns to the game.
const char* kTwoButtons = R"(<ElementsList>
    <Button id="1" fname="graph\Cards\btn.png" x="400" y="400"/>
    <Button id="2" fname="graph\Cards\btn.png" x="700" y="400"/>
</ElementsList>)";

const std::vector<uint8_t>& CardPng()
{
    // Encoded once and reused for all 58 card files: 4 suits of 13 ranks plus 6 extras.
    static const std::vector<uint8_t> png = MakePngArgb(120, 170, std::vector<uint32_t>(120 * 170, 0xFFFFFFFF));
    return png;
}

// Runs in the initializer list, because the program folder has to be known when the harness is
// constructed.
HeadlessOptions Options(bool demoContent)
{
    HeadlessOptions o;
    if (demoContent)
        o.programFolder = BinaryDir() + "game/";
    return o;
}

} // namespace

bool SolitaireTest::DemoContentBaked()
{
    return std::ifstream(BinaryDir() + "game/data.bin").good();
}

// h is declared before the two references, so the harness exists by the time they bind to its
// members.
SolitaireTest::SolitaireTest(bool demoContent)
    : h(Options(demoContent))
    , sound(*h.sound)
    , profiles(*h.profiles)
{
    // At 20 ms a frame, the 200-frame limits below allow four seconds.
    h.frameMs = 20;
    profiles.SetActiveProfile(profiles.AddProfile("Tester", 0));
    h.widgets->SetMainWindow(new CWidgetMainWnd());
    host = new SolitaireHost();
    host->z = 100;
    h.widgets->MainWindow()->AddWidget(host);
    if (demoContent) {
        pack = std::make_unique<CResourcePack>();
        pack->Open();
        // The pack and its hook go in before LoadFonts, so that the fonts can come from the pack.
        g_resourcePack = pack.get();
        g_engineHooks.packGetFile = ResourcePack_GetFile;
        h.cache->LoadFonts();
        return;
    }

    TempDir& p = h.Program();
    for (const char* s : kSamples)
        p.Write(std::string("sound/") + s, MakeOggTone(1, 22050, 1102));
    const char suits[] = "cdhs";
    const char* ranks[] = { "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A" };
    // The string copy drops the terminating null, which a loop over the array itself would visit
    // as a fifth suit.
    for (char s : std::string(suits))
        for (const char* r : ranks)
            p.Write(std::string("graph/Cards/card_") + s + "_" + r + ".png", CardPng());
    for (const char* n : { "card_JOKER", "cards_back", "cards_shadow", "cards_face", "cards_face_blocked",
             "cards_glow" })
        p.Write(std::string("graph/Cards/") + n + ".png", CardPng());
    // The pixel count must equal width times height: 100 x 40 = 4000 here, 16 x 16 = 256 for the
    // table.
    p.Write("graph/Cards/btn.png", MakePngArgb(100, 40, std::vector<uint32_t>(4000, 0xFF808080)));
    p.Write("graph/Cards/table.png", MakePngArgb(16, 16, std::vector<uint32_t>(256, 0xFF104010)));
    p.Write("dialogs/solitaire.xml", kScreenLayout);
    p.Write("dialogs/no_more_cards.xml", kTwoButtons);
    p.Write("dialogs/skip_minigames.xml", kTwoButtons);
    p.Write("dialogs/minigame_complete.xml", kTwoButtons);
}

SolitaireTest::~SolitaireTest()
{
    // The screen goes first, while the harness, the pack and the hook are still in place. The
    // globals are cleared next, because pack is destroyed right after this body.
    host->screen.reset();
    if (pack) {
        g_engineHooks.packGetFile = nullptr;
        g_resourcePack = nullptr;
    }
}

void SolitaireTest::WriteLayouts(const std::string& xml)
{
    h.Program().Write("graph/Cards/Layout.xml", xml);
}

std::string SolitaireTest::Level(int level, int seed, const std::string& cards)
{
    return "<layout level=\"" + std::to_string(level) + "\" seed=\"" + std::to_string(seed) + "\">" + cards
        + "</layout>\n";
}

CSolitaire* SolitaireTest::Start(int level)
{
    // The new screen is constructed before the assignment deletes an old one, so tests that start
    // repeatedly reset host->screen first.
    host->screen = std::make_unique<CSolitaire>();
    host->screen->Start(host, level);
    // The layout fades and slides in over a second.
    h.RunUntil(
        [&] {
            // A missing screen or layout ends the wait at once.
            CPicturesSet* l = Game() ? Game()->Layout() : nullptr;
            return !l || (l->Alpha() == 1.0 && !l->IsShifting());
        },
        200);
    h.RunFrames(1);
    return host->screen.get();
}

void SolitaireTest::Settle()
{
    h.RunUntil(
        [&] {
            CSolitaire* g = Game();
            if (!g)
                return true;
            for (const CSolitairePlayCard& c : g->cards)
                if (c.state == CARD_TO_OPEN || c.state == CARD_TO_SLOT || c.state == CARD_UNDOING)
                    return false;
            // Resting cards are not enough: the click cooldown must also run out before the next
            // press.
            return g->clickCooldown <= 0;
        },
        200);
}

void SolitaireTest::PressCard(int index)
{
    const CSolitairePlayCard& c = Game()->cards[size_t(index)];
    // The screen still does its own hit test, so a card lying over this point takes the press
    // instead.
    Game()->OnMouseDown(c.x + 50, c.y + 75);
}

void SolitaireTest::PressStockTop()
{
    CSolitaire* g = Game();
    // Stock cards lie 3 units apart: with 3 left the top one is at pileX + 6. A drawn card laid
    // back by an undo lies at its own x, which then wins.
    double x = g->pileX + 3.0 * double(g->stock.empty() ? 0 : g->stock.size() - 1);
    for (const CSolitairePlayCard& c : g->cards)
        if (c.state == CARD_DRAWN)
            x = c.x;
    g->OnMouseDown(x + 50, 525 + 75);
}

void SolitaireTest::PressButton(int id)
{
    // This bypasses the mouse and the button's active flag, so the screen itself has to refuse.
    // The sender tells it that the id comes from the layout and not from a dialog.
    Game()->OnMessage(id, Game()->Layout());
}

std::string SolitaireTest::HintFile() const
{
    return Game() && Game()->Hint() ? Game()->Hint()->file : std::string();
}

bool SolitaireTest::DismissHint()
{
    if (!Game() || !Game()->Hint())
        return false;
    h.RunUntil(
        [&] {
            // A click counts only once the pop-up is opaque and its layout has run for over 1.05.
            const CPicturesSet* l = Game()->Hint()->layout.get();
            return l->Alpha() == 1.0 && l->TotalTime() > 1.05;
        },
        200);
    // Far from the table's cards and buttons.
    h.Windows().Click(683, 740);
    h.RunUntil([&] { return !Game()->Hint(); }, 200);
    return true;
}

void SolitaireTest::SetHints(bool on)
{
    profiles.SetEnabledHints(on);
}

std::vector<int> SolitaireTest::CardsIn(int state) const
{
    std::vector<int> out;
    for (size_t i = 0; i < Game()->cards.size(); ++i)
        if (Game()->cards[i].state == state)
            out.push_back(int(i));
    return out;
}

void SolitaireTest::StopSamples()
{
    for (const char* s : kSamples)
        SoundSample_Stop(sound.GetSample(s));
}

bool SolitaireTest::Played(const char* sample)
{
    // True only while the sample still sounds, so ask soon after the step, and call StopSamples
    // before it.
    return SoundSample_IsPlaying(sound.GetSample(sample));
}

bool SolitaireTest::PlayToTheEnd(int maxMoves)
{
    for (int step = 0; step < maxMoves; ++step) {
        // Fetched anew each step, since the frames run below may have let the host delete the
        // screen.
        CSolitaire* g = Game();
        if (!g || g->ended)
            break;
        // Closing a hint uses up a step of maxMoves too.
        if (DismissHint())
            continue;
        const int openRank = g->cards[size_t(g->openIndex)].value.rank;
        int pick = -1;
        for (size_t i = 0; i < g->cards.size(); ++i) {
            const CSolitairePlayCard& c = g->cards[i];
            // The first fitting table card is kept, and a fitting slot card replaces it whatever
            // its index. With table cards 2 and 5 and slot card 4 all fitting, the pick goes 2,
            // then 4, and 5 is passed over.
            if ((c.state == CARD_ON_TABLE || c.state == CARD_IN_SLOT) && g->IsFree(c)
                && CSolitaire::CardFits(c.value.rank, openRank) && (pick < 0 || c.state == CARD_IN_SLOT))
                pick = int(i);
        }
        if (pick >= 0) {
            PressCard(pick);
            // An accepted press changes the state at once, before any frame runs, so a card still
            // on the table was refused.
            if (g->cards[size_t(pick)].state == CARD_ON_TABLE) {
                // Refused: the tutorial wants a card put aside first.
                PressButton(5);
                PressCard(pick);
            }
        } else {
            PressStockTop();
        }
        Settle();
        h.RunFrames(1);
    }
    return Game() && Game()->won;
}
