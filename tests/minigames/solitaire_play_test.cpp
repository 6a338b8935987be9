#include <gtest/gtest.h>

#include <cmath>

#include "gui/pictures_set.h"
#include "minigames/solitaire_fixture.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"

namespace {

const double kPi = 3.14159265358979323846;

// A deck for n table cards: the given values first (the open card, then
// the draws in order), filled with threes of clubs up to the 52 - n that
// make it the stock, the last one the king of spades. With finishLast that
// king keeps the stock in order until it is drawn.
std::string Deck(int n, std::vector<std::string> values, bool finishLast = true)
{
    while (int(values.size()) < 51 - n)
        values.push_back("C3");
    values.push_back("SK");
    std::string xml = "<deck>";
    for (size_t i = 0; i < values.size(); ++i)
        xml += "<card val=\"" + values[i] + "\"" + (finishLast && i + 1 == values.size() ? " finish=\"1\"" : "")
            + "/>";
    return xml + "</deck>";
}

std::string Card(int num, int x, int y, const char* val, const std::string& more = "", int angle = 0)
{
    return "<card num=\"" + std::to_string(num) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y)
        + "\" angle=\"" + std::to_string(angle) + "\" val=\"" + val + "\">" + more + "</card>";
}

std::string On(int num)
{
    return "<blocked_with num=\"" + std::to_string(num) + "\"/>";
}

class SolitairePlayTest : public SolitaireTest {
protected:
    void SetUp() override { SetHints(false); }
    HTEXTURE Tex(const char* name) { return h.cache->GetTexture(name, false)->texture; }
    const CSolitairePlayCard& C(int i) { return Game()->cards[size_t(i)]; }
};

// ---------------------------------------------------------------------------
// Hits

TEST_F(SolitairePlayTest, ACardTurned30DegreesIsHitInsideItsTurnedShapeAboutTheCentreItIsDrawnAbout)
{
    WriteLayouts(Level(2, 0, Deck(1, { "S6" }) + Card(1, 0, 0, "H5", "", 30)));
    Start(2);
    const CSolitairePlayCard card = C(0);
    const double cx = card.x + 50, cy = card.y + 75;
    const double a = 30 * kPi / 180;
    auto turned = [&](double lx, double ly, double* x, double* y) {
        *x = cx + std::cos(a) * lx - std::sin(a) * ly;
        *y = cy + std::sin(a) * lx + std::cos(a) * ly;
    };
    double x, y;
    // Inside the turned card, outside its unturned box.
    turned(40, -65, &x, &y);
    EXPECT_GT(x, card.x + 95);
    EXPECT_TRUE(CSolitaire::HitsTurnedCard(card, x, y));
    // Inside the unturned box, outside the turned card.
    EXPECT_FALSE(CSolitaire::HitsTurnedCard(card, card.x + 8, card.y + 8));
    turned(-44, 69, &x, &y);
    EXPECT_TRUE(CSolitaire::HitsTurnedCard(card, x, y));
    turned(-47, 0, &x, &y);
    EXPECT_FALSE(CSolitaire::HitsTurnedCard(card, x, y));

    // The face is drawn turned about that same centre.
    h.RunFrames(1);
    const std::vector<DrawnQuad> faces = h.QuadsWithTexture(Tex("graph\\Cards\\cards_face.png"));
    ASSERT_EQ(faces.size(), 2u); // the table card and the open card
    const DrawnQuad* face = nullptr;
    for (const DrawnQuad& q : faces)
        if (q.Width() > 121)
            face = &q;
    ASSERT_NE(face, nullptr);
    EXPECT_NEAR((face->left + face->right) / 2, cx, 0.01);
    EXPECT_NEAR((face->top + face->bottom) / 2, cy, 0.01);

    // A press at the turned corner takes the card.
    turned(40, -65, &x, &y);
    Game()->OnMouseDown(x, y);
    EXPECT_EQ(C(0).state, CARD_TO_OPEN);
}

TEST_F(SolitairePlayTest, TheCardOnTopTakesThePressAndACoveredCardNeverMoves)
{
    // Card 1 comes first in the file, card 2 lies on it.
    WriteLayouts(Level(2, 0, Deck(2, { "S6" }) + Card(1, 0, 0, "H7", On(2)) + Card(2, 30, 20, "H5")));
    Start(2);
    const double overlapX = C(0).x + 60, overlapY = C(0).y + 100;
    StopSamples();
    Game()->OnMouseDown(C(0).x + 15, C(0).y + 40); // only on the covered card
    h.RunFrames(1);
    EXPECT_EQ(C(0).state, CARD_ON_TABLE);
    EXPECT_FALSE(Played("sol_take.ogg"));
    EXPECT_FALSE(Played("sol_false.ogg"));

    Game()->OnMouseDown(overlapX, overlapY);
    EXPECT_EQ(C(1).state, CARD_TO_OPEN);
    EXPECT_EQ(C(0).state, CARD_ON_TABLE);
    EXPECT_TRUE(Played("sol_take.ogg"));
    Settle();
    EXPECT_EQ(C(1).state, CARD_OPEN);
    EXPECT_EQ(Game()->openIndex, 1);
    EXPECT_EQ(Game()->moves, 1);
    EXPECT_EQ(Game()->openPile, (std::vector<int> { 2, 1 }));
    EXPECT_DOUBLE_EQ(C(1).x, Game()->openX);
    EXPECT_DOUBLE_EQ(C(1).y, 525);

    // Now free, but a 7 does not go on a 5.
    StopSamples();
    PressCard(0);
    EXPECT_EQ(C(0).state, CARD_ON_TABLE);
    EXPECT_TRUE(Played("sol_false.ogg"));
}

TEST_F(SolitairePlayTest, AHiddenCardTurnsFaceUpWhenTheCardOnItIsTaken)
{
    WriteLayouts(Level(2, 0,
        Deck(2, { "S6" }) + "<card num=\"1\" x=\"0\" y=\"0\" hidden=\"1\" val=\"H4\">" + On(2) + "</card>"
            + Card(2, 30, 20, "H5")));
    Start(2);
    CPicturesSet* layout = Game()->Layout();
    const int face = C(0).firstId + 3, picture = C(0).firstId + 4;
    EXPECT_TRUE(C(0).hidden);
    EXPECT_EQ(layout->GetElementObject(picture), nullptr);
    EXPECT_EQ(static_cast<CTexture*>(layout->GetElementObject(face))->texture, Tex("graph\\Cards\\cards_back.png"));
    PressCard(1);
    EXPECT_FALSE(C(0).hidden);
    EXPECT_EQ(static_cast<CTexture*>(layout->GetElementObject(picture))->texture, Tex("graph\\Cards\\card_h_4.png"));
    EXPECT_EQ(static_cast<CTexture*>(layout->GetElementObject(face))->texture, Tex("graph\\Cards\\cards_face.png"));
}

// ---------------------------------------------------------------------------
// The stock, the joker and the undo

TEST_F(SolitairePlayTest, UndoOfADrawLaysTheCardBackOnTheStockWhereAPressSendsItAgain)
{
    WriteLayouts(Level(2, 0, Deck(1, { "S9", "D4", "D5" }) + Card(1, 0, 0, "H2")));
    Start(2);
    const size_t stockBefore = Game()->stock.size();
    EXPECT_FALSE(Game()->Layout()->FindElement(4)->active);
    StopSamples();
    PressStockTop();
    EXPECT_TRUE(Played("sol_take_from_deck.ogg"));
    Settle();
    const int drawn = int(Game()->cards.size()) - 1;
    EXPECT_EQ(C(drawn).value, (CardValue { 1, 2 }));
    EXPECT_EQ(C(drawn).state, CARD_OPEN);
    EXPECT_EQ(Game()->openIndex, drawn);
    EXPECT_EQ(Game()->stock.size(), stockBefore - 1);
    EXPECT_EQ(Game()->moves, 1);
    h.RunFrames(1);
    EXPECT_TRUE(Game()->Layout()->FindElement(4)->active);

    PressButton(4);
    Settle();
    EXPECT_EQ(C(drawn).state, CARD_DRAWN);
    EXPECT_EQ(Game()->openIndex, 1);
    EXPECT_EQ(Game()->openPile, (std::vector<int> { 1 }));
    EXPECT_EQ(Game()->moves, 0);
    EXPECT_EQ(Game()->stock.size(), stockBefore - 1);
    EXPECT_DOUBLE_EQ(C(drawn).x, Game()->pileX + 3.0 * double(stockBefore - 1));
    // Only one move can be undone.
    PressButton(4);
    h.RunFrames(2);
    EXPECT_EQ(C(drawn).state, CARD_DRAWN);

    // A press beside it on the stock does nothing; on it, the card goes again.
    Game()->OnMouseDown(Game()->pileX + 10, 700);
    h.RunFrames(1);
    EXPECT_EQ(C(drawn).state, CARD_DRAWN);
    EXPECT_EQ(Game()->stock.size(), stockBefore - 1);
    PressStockTop();
    EXPECT_EQ(C(drawn).state, CARD_TO_OPEN);
    Settle();
    EXPECT_EQ(C(drawn).state, CARD_OPEN);
    EXPECT_EQ(Game()->openIndex, drawn);
    EXPECT_EQ(Game()->stock.size(), stockBefore - 1);
    // The next draw is the next card.
    PressStockTop();
    Settle();
    EXPECT_EQ(Game()->cards.back().value, (CardValue { 1, 3 }));
}

TEST_F(SolitairePlayTest, TheJokerComesOnceAfterThresholdPlusOneDrawsInARow)
{
    for (int threshold : { 1, 2, 3 }) {
        WriteLayouts(Level(2, 0, Card(1, 0, 0, "H2")));
        Start(2);
        Game()->jokerThreshold = threshold;
        std::vector<int> ranks;
        for (int draw = 0; draw < 8; ++draw) {
            PressStockTop();
            Settle();
            ranks.push_back(Game()->cards.back().value.rank);
        }
        EXPECT_EQ(Game()->drawsInARow, 8);
        for (int draw = 0; draw < 8; ++draw)
            EXPECT_EQ(ranks[size_t(draw)] == CARD_RANK_JOKER, draw == threshold + 1)
                << "threshold " << threshold << ", draw " << draw + 1;
        host->screen.reset();
    }
}

TEST_F(SolitairePlayTest, AFinishCardKeepsTheStockInOrderAndTheJokerBackUntilItIsDrawn)
{
    WriteLayouts(Level(2, 0, Deck(1, { "S9", "D4", "D5", "D6", "D7", "D8" }) + Card(1, 0, 0, "H2")));
    Start(2);
    Game()->jokerThreshold = 1;
    // The filler and its finish card come after the listed draws.
    for (const char* expected : { "D4", "D5", "D6", "D7", "D8", "C3", "C3" }) {
        PressStockTop();
        Settle();
        CardValue v;
        ASSERT_TRUE(CSolitaire::ParseCardValue(expected, &v));
        EXPECT_EQ(Game()->cards.back().value, v);
    }
    EXPECT_TRUE(Game()->finishCard.has_value());
    EXPECT_FALSE(Game()->jokerGiven);
}

TEST_F(SolitairePlayTest, DrawingWhileACardFitsCountsAnOopsUpToThree)
{
    SetHints(true);
    // Six takes, then a queen that fits the king while the stock is used.
    std::string table;
    const char* values[] = { "H5", "H4", "H3", "H2", "HA", "HK", "HQ" };
    for (int i = 0; i < 7; ++i)
        table += Card(i + 1, i * 110, 0, values[i]);
    WriteLayouts(Level(2, 0, Deck(7, { "S6" }) + table));
    struct Case {
        int takes, before, after;
    } cases[] = { { 5, 0, 0 }, { 6, 0, 1 }, { 6, 3, 3 } };
    for (const Case& c : cases) {
        while (profiles.GetOopsHintCount() < c.before)
            profiles.IncOopsHintCount();
        Start(2);
        for (int i = 0; i < c.takes; ++i) {
            PressCard(i);
            Settle();
        }
        ASSERT_EQ(Game()->moves, c.takes);
        const size_t cardsBefore = Game()->cards.size();
        PressStockTop();
        EXPECT_EQ(profiles.GetOopsHintCount(), c.after) << c.takes << " takes, " << c.before << " before";
        EXPECT_EQ(Game()->cards.back().state, CARD_TO_OPEN);
        Settle();
        if (c.after == c.before) {
            EXPECT_EQ(Game()->oopsState, 0);
            EXPECT_EQ(HintFile(), "");
        } else {
            // The oops hint waits for the undo button's corner, and then
            // the draw is taken back.
            EXPECT_EQ(Game()->oopsState, 2);
            EXPECT_EQ(HintFile(), "Hints\\solit_oops.xml");
            PressCard(6);
            EXPECT_EQ(C(6).state, CARD_ON_TABLE);
            StopSamples();
            Game()->OnMouseDown(1200, 730);
            ASSERT_TRUE(h.RunUntil([&] { return HintFile().empty(); }, 100));
            EXPECT_TRUE(Played("sol_undo.ogg"));
            EXPECT_EQ(Game()->oopsState, 0);
            Settle();
            EXPECT_EQ(Game()->cards.size(), cardsBefore + 1);
            EXPECT_EQ(Game()->cards.back().state, CARD_DRAWN);
            EXPECT_EQ(Game()->moves, c.takes);
        }
        host->screen.reset();
    }
}

// ---------------------------------------------------------------------------
// The slot

TEST_F(SolitairePlayTest, TheSlotTakesAFreeCardAndGivesItBackToThePileOrTheTable)
{
    WriteLayouts(Level(2, 0, Deck(2, { "S6" }) + Card(1, 0, 0, "H5", "", 12) + Card(2, 300, 0, "D9")));
    Start(2);
    const CardPlace home { C(0).x, C(0).y, C(0).angle };
    PressButton(5);
    EXPECT_TRUE(Game()->slotArmed);
    PressCard(0);
    EXPECT_EQ(C(0).state, CARD_TO_SLOT);
    EXPECT_FALSE(Game()->slotArmed);
    Settle();
    EXPECT_EQ(C(0).state, CARD_IN_SLOT);
    EXPECT_EQ(Game()->slotCard, 0);
    EXPECT_DOUBLE_EQ(C(0).x, 408);
    EXPECT_DOUBLE_EQ(C(0).y, 525);
    EXPECT_DOUBLE_EQ(C(0).angle, 0);
    EXPECT_EQ(Game()->moves, 1);
    // The slot holds one card.
    PressButton(5);
    EXPECT_FALSE(Game()->slotArmed);

    // Undo puts it back where it lay.
    PressButton(4);
    Settle();
    EXPECT_EQ(C(0).state, CARD_ON_TABLE);
    EXPECT_EQ(Game()->slotCard, -1);
    EXPECT_DOUBLE_EQ(C(0).x, home.x);
    EXPECT_DOUBLE_EQ(C(0).angle, home.angle);
    EXPECT_EQ(Game()->moves, 0);

    // Into the slot again, then from the slot onto the open card.
    PressButton(5);
    PressCard(0);
    Settle();
    Game()->OnMouseDown(450, 600);
    EXPECT_EQ(C(0).state, CARD_TO_OPEN);
    EXPECT_EQ(Game()->slotCard, -1);
    Settle();
    EXPECT_EQ(C(0).state, CARD_OPEN);
    EXPECT_EQ(Game()->moves, 2);
    // And undone back into the slot.
    PressButton(4);
    Settle();
    EXPECT_EQ(C(0).state, CARD_IN_SLOT);
    EXPECT_EQ(Game()->slotCard, 0);
    EXPECT_EQ(Game()->openIndex, 2);
    EXPECT_DOUBLE_EQ(C(0).x, 408);
}

// ---------------------------------------------------------------------------
// The end

TEST_F(SolitairePlayTest, ClearingTheTableWithStockLeftWinsAndTheScreenReports)
{
    WriteLayouts(Level(2, 0, Card(1, 0, 0, "H5") + Deck(1, { "S6" })));
    Start(2);
    PressCard(0);
    Settle();
    h.RunFrames(1);
    EXPECT_TRUE(Game()->ended);
    EXPECT_TRUE(Game()->won);
    EXPECT_FALSE(Game()->stock.empty());
    EXPECT_EQ(Game()->CompleteDialog(), nullptr);
    StopSamples();
    ASSERT_TRUE(h.RunUntil([&] { return Game()->CompleteDialog() != nullptr; }, 40));
    EXPECT_TRUE(Played("LevelCompleteFanfares.ogg"));
    EXPECT_EQ(profiles.GetProfile(0)->solitaireCompleted, 1);

    ASSERT_TRUE(h.RunUntil([&] { return Game()->CompleteDialog()->Alpha() == 1.0; }, 100));
    Game()->OnMessage(1, Game()->CompleteDialog());
    ASSERT_TRUE(h.RunUntil([&] { return !host->reports.empty(); }, 300));
    EXPECT_EQ(host->reports, (std::vector<int> { SOLITAIRE_RESULT }));
    EXPECT_FALSE(host->skipped);
    EXPECT_EQ(Game(), nullptr);
    EXPECT_TRUE(g_picturesSets.empty());
}

TEST_F(SolitairePlayTest, AnEmptyTableIsWonAtOnce)
{
    WriteLayouts(Level(2, 0, ""));
    Start(2);
    EXPECT_TRUE(Game()->won);
    EXPECT_EQ(Game()->cards.size(), 1u);
}

TEST_F(SolitairePlayTest, ADrawnCardLaidBackByAnUndoStillCountsAsStock)
{
    // 50 twos that never go on the nine; the one card left in the stock
    // comes as the joker.
    std::string table;
    for (int i = 0; i < 50; ++i)
        table += Card(i + 1, (i % 10) * 70, (i / 10) * 40, "H2");
    WriteLayouts(Level(2, 0, table + Deck(50, { "S9" }, false)));
    Start(2);
    ASSERT_EQ(Game()->stock.size(), 1u);
    PressStockTop();
    Settle();
    EXPECT_EQ(Game()->cards.back().value.rank, CARD_RANK_JOKER);
    PressButton(4);
    Settle();
    h.RunFrames(5);
    // The stock is empty and nothing fits the nine, but the joker waits on
    // the stock: the game goes on.
    EXPECT_TRUE(Game()->stock.empty());
    EXPECT_EQ(Game()->cards.back().state, CARD_DRAWN);
    EXPECT_FALSE(Game()->ended);
    PressStockTop();
    Settle();
    PressCard(0); // the card on top at that place goes on the joker
    Settle();
    ASSERT_LT(Game()->openIndex, 50);
    EXPECT_EQ(C(Game()->openIndex).state, CARD_OPEN);
}

TEST_F(SolitairePlayTest, NoMoreCardsOffersARetryOnANewLayoutAndGivingUpReports)
{
    // 51 twos on the table use up the stock, and none goes on a nine.
    std::string table;
    for (int i = 0; i < 51; ++i)
        table += Card(i + 1, (i % 10) * 70, (i / 10) * 40, "H2");
    WriteLayouts(Level(2, 0, table + "<deck><card val=\"S9\"/></deck>"));
    Start(2);
    EXPECT_TRUE(Game()->stock.empty());
    ASSERT_NE(Game()->NoCardsDialog(), nullptr);
    EXPECT_TRUE(Game()->ended);
    EXPECT_FALSE(Game()->won);
    EXPECT_EQ(g_picturesSets.size(), 2u);

    ASSERT_TRUE(h.RunUntil([&] { return Game()->NoCardsDialog()->Alpha() == 1.0; }, 100));
    Game()->OnMessage(2, Game()->NoCardsDialog());
    ASSERT_TRUE(h.RunUntil([&] { return !Game()->ended; }, 300));
    // The old layout went; the new deal has one of its own, and is lost again.
    EXPECT_EQ(g_picturesSets.size(), 1u);
    EXPECT_EQ(Game()->moves, 0);
    EXPECT_EQ(Game()->cards.size(), 52u);
    EXPECT_TRUE(Game()->retryMark);
    h.RunFrames(1);
    ASSERT_NE(Game()->NoCardsDialog(), nullptr);

    ASSERT_TRUE(h.RunUntil([&] { return Game()->NoCardsDialog()->Alpha() == 1.0; }, 100));
    Game()->OnMessage(1, Game()->NoCardsDialog());
    ASSERT_TRUE(h.RunUntil([&] { return !host->reports.empty(); }, 300));
    EXPECT_EQ(host->reports, (std::vector<int> { SOLITAIRE_RESULT }));
    EXPECT_FALSE(host->skipped);
    EXPECT_TRUE(g_picturesSets.empty());
}

TEST_F(SolitairePlayTest, SkippingAsksFirstAndReportsTheSkip)
{
    WriteLayouts(Level(2, 0, Card(1, 0, 0, "H5") + Card(2, 200, 0, "H9")));
    Start(2);
    PressButton(3);
    ASSERT_NE(Game()->SkipDialog(), nullptr);
    // Presses on the table wait while it is open.
    PressCard(0);
    EXPECT_EQ(C(0).state, CARD_ON_TABLE);
    ASSERT_TRUE(h.RunUntil([&] { return Game()->SkipDialog()->Alpha() == 1.0; }, 100));
    Game()->OnMessage(2, Game()->SkipDialog());
    ASSERT_TRUE(h.RunUntil([&] { return Game()->SkipDialog() == nullptr; }, 100));
    EXPECT_FALSE(Game()->closing);

    PressButton(3);
    ASSERT_TRUE(h.RunUntil([&] { return Game()->SkipDialog()->Alpha() == 1.0; }, 100));
    Game()->OnMessage(1, Game()->SkipDialog());
    EXPECT_TRUE(Game()->closing);
    EXPECT_TRUE(Game()->skippedFlag);
    ASSERT_TRUE(h.RunUntil([&] { return !host->reports.empty(); }, 300));
    EXPECT_EQ(host->reports, (std::vector<int> { SOLITAIRE_RESULT }));
    EXPECT_TRUE(host->skipped);
}

// ---------------------------------------------------------------------------
// The level-1 tutorial

TEST_F(SolitairePlayTest, TheTutorialTeachesTheSlotAndHoldsTheStockBack)
{
    SetHints(true);
    WriteLayouts(Level(1, 0,
        Deck(4, { "S6" }) + Card(1, 0, 0, "H5") + Card(2, 120, 0, "H4") + Card(3, 240, 0, "H3")
            + Card(4, 360, 0, "CK")));
    Start(1);
    // The first hint says what to take; presses wait while it is open.
    EXPECT_EQ(HintFile(), "Hints\\solit_click_card.xml");
    PressCard(0);
    EXPECT_EQ(C(0).state, CARD_ON_TABLE);
    ASSERT_TRUE(DismissHint());
    // The slot button is not for the first move, and neither is the stock.
    PressButton(5);
    EXPECT_FALSE(Game()->slotArmed);
    PressStockTop();
    h.RunFrames(1);
    EXPECT_EQ(Game()->cards.size(), 5u);
    // The cards that can be played glow; a card taken stops glowing.
    EXPECT_TRUE(C(0).glowing);
    EXPECT_FALSE(C(3).glowing);
    PressCard(0);
    Settle();
    EXPECT_EQ(Game()->moves, 1);
    h.RunFrames(15);
    EXPECT_FALSE(C(0).glowing);
    EXPECT_EQ(Game()->Layout()->GetAlpha(C(0).firstId + 6), 0.0);

    // At move 1 it shows the slot, and a take waits for the slot button.
    EXPECT_EQ(HintFile(), "Hints\\use_slot_to_put_aside.xml");
    ASSERT_TRUE(DismissHint());
    StopSamples();
    PressCard(1);
    EXPECT_EQ(C(1).state, CARD_ON_TABLE);
    EXPECT_TRUE(Played("sol_false.ogg"));
    PressButton(5);
    EXPECT_TRUE(Game()->slotArmed);
    PressCard(1);
    Settle();
    EXPECT_EQ(C(1).state, CARD_IN_SLOT);
    EXPECT_EQ(Game()->moves, 2);
    // The stock waits for move 6 while a card fits; a click on it says so.
    PressStockTop();
    h.RunFrames(1);
    EXPECT_EQ(Game()->cards.size(), 5u);
    EXPECT_EQ(HintFile(), "");
    // The slot card goes on the five like any other.
    Game()->OnMouseDown(450, 600);
    Settle();
    EXPECT_EQ(C(1).state, CARD_OPEN);
    PressCard(2);
    Settle();
    EXPECT_EQ(Game()->moves, 4);
    // Nothing goes on the three now, which a hint points out; the stock
    // opens before move 6, so the tutorial never leaves a player without a
    // move.
    ASSERT_TRUE(h.RunUntil([&] { return !HintFile().empty(); }, 60));
    EXPECT_EQ(HintFile(), "Hints\\solit_no_suitable.xml");
    ASSERT_TRUE(DismissHint());
    PressStockTop();
    EXPECT_EQ(Game()->cards.back().state, CARD_TO_OPEN);
}

TEST_F(SolitairePlayTest, TheHelpOpensAboveTheTableAndPressesWaitUntilItCloses)
{
    WriteLayouts(Level(2, 0, Deck(1, { "S6" }) + Card(1, 0, 0, "H5")));
    Start(2);
    PressButton(6);
    ASSERT_NE(Game()->Help(), nullptr);
    PressCard(0);
    EXPECT_EQ(C(0).state, CARD_ON_TABLE);
    Game()->OnMessage(1031, nullptr);
    EXPECT_EQ(Game()->Help(), nullptr);
    PressCard(0);
    EXPECT_EQ(C(0).state, CARD_TO_OPEN);
}

} // namespace
