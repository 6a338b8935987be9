/*
 * Checks what a solitaire deal puts on the table, in the open card and in the stock, mostly on
 * screens that are never started. Layout text is built in the test, read into a screen's layouts
 * and dealt by level number, after which the screen's fields are compared directly. The open card
 * is the last entry of cards, and the table cards stand before it in the order of their numbers.
 * Card numbers in the text count from 1, while removalOrder holds indices from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/engine.h"
#include "minigames/solitaire_fixture.h"
#include "platform/crt.h"

namespace {

// A pyramid of rows: row r has r + 1 cards, each lying on the two below it
// in the next row (row 0 is the top). Card numbers count from 1.
std::string Pyramid(int rows, const char* extra = "")
{
    std::string xml;
    int num = 1;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k <= r; ++k, ++num) {
            // Rows widen by half a step to both sides: row 2 stands at x = 190, 300 and 410. The
            // angles run through -4, 0 and 4 degrees.
            xml += "<card num=\"" + std::to_string(num) + "\" x=\"" + std::to_string(300 - r * 55 + k * 110)
                + "\" y=\"" + std::to_string(r * 45) + "\" angle=\"" + std::to_string((k % 3 - 1) * 4) + "\"" + extra
                + ">";
            // The two cards of the row above lie on this one.
            if (r > 0) {
                // For card 5 (r = 2, k = 1) this gives 5 - 2 - 1 = 2, so it is blocked by cards 2
                // and 3.
                const int above = num - r - 1; // the card above-left in row r - 1
                // The first card of a row has no card above-left: for card 4 the number would be
                // 1, which is two rows up.
                if (k > 0)
                    xml += "<blocked_with num=\"" + std::to_string(above) + "\"/>";
                // The last card has none above-right: for card 6 the number would be 4, in its own
                // row.
                if (k < r)
                    xml += "<blocked_with num=\"" + std::to_string(above + 1) + "\"/>";
            }
            xml += "</card>";
        }
    }
    return xml;
}

class SolitaireDealTest : public SolitaireTest {
protected:
    // A screen without a layout, its layouts read from xml.
    std::unique_ptr<CSolitaire> Dealer(const std::string& xml)
    {
        auto s = std::make_unique<CSolitaire>();
        CSolitaire::ReadLayouts(xml.data(), xml.size(), s->layouts);
        return s;
    }
    // Open and unordered cards are left out by their state, so the result holds only cards that
    // were really laid out.
    static std::vector<CardValue> TableValues(const CSolitaire& s)
    {
        std::vector<CardValue> out;
        for (const CSolitairePlayCard& c : s.cards)
            if (c.state == CARD_ON_TABLE)
                out.push_back(c.value);
        return out;
    }
};

// Orders by suit and then rank, the order in which the full deck is built for comparison.
bool ValueBefore(const CardValue& a, const CardValue& b)
{
    return a.suit != b.suit ? a.suit < b.suit : a.rank < b.rank;
}

TEST_F(SolitaireDealTest, TheSameSeedDealsTheSameCardsWhateverDrewBefore)
{
    const std::string xml = Level(2, 4321, Pyramid(6));
    auto a = Dealer(xml);
    a->Deal(2, false);
    // Six rows hold 21 cards, and the open card makes 22.
    ASSERT_EQ(a->cards.size(), 22u);

    // Both generators move on in between, and another thread keeps drawing
    // from the engine's while the second deal runs.
    for (int i = 0; i < 17; ++i) {
        h.engine->Random_Int(0, 100);
        crt_rand();
    }
    // Atomic because this thread sets it while the other reads it. It must be set before join(),
    // or the loop would never end.
    std::atomic<bool> stop { false };
    std::thread music([&] {
        while (!stop)
            h.engine->Random_Int(0, 3);
    });
    auto b = Dealer(xml);
    b->Deal(2, false);
    auto c = Dealer(xml);
    c->Deal(2, false);
    stop = true;
    music.join();

    for (const CSolitaire* other : { b.get(), c.get() }) {
        EXPECT_EQ(TableValues(*other), TableValues(*a));
        // The open card is not among the table values, so it is compared on its own.
        EXPECT_EQ(other->cards.back().value, a->cards.back().value);
        EXPECT_EQ(other->stock, a->stock);
        EXPECT_EQ(other->removalOrder, a->removalOrder);
        EXPECT_EQ(other->jokerThreshold, a->jokerThreshold);
    }
    // A retry is just as repeatable.
    a->Deal(2, true);
    // These screens already hold a deal, so the retry also has to replace what the first one left.
    b->Deal(2, true);
    EXPECT_EQ(TableValues(*b), TableValues(*a));
    EXPECT_EQ(b->stock, a->stock);
}

TEST_F(SolitaireDealTest, WithoutFixedValuesTheCardsAreThe52AndNoJoker)
{
    for (int seed : { 0, 5, 77 }) {
        auto s = Dealer(Level(3, seed, Pyramid(7)));
        s->Deal(3, false);
        // Table, open card and stock are poured together and sorted: 28 + 1 + 23 = 52. Comparing
        // with the full deck then catches a missing value, a double and a joker at once.
        std::vector<CardValue> all = TableValues(*s);
        EXPECT_EQ(all.size(), 28u);
        all.push_back(s->cards.back().value);
        all.insert(all.end(), s->stock.begin(), s->stock.end());
        std::sort(all.begin(), all.end(), ValueBefore);
        std::vector<CardValue> deck;
        for (int suit = 0; suit < 4; ++suit)
            for (int rank = 0; rank < 13; ++rank)
                deck.push_back(CardValue { suit, rank });
        EXPECT_EQ(all, deck) << "seed " << seed;
        EXPECT_EQ(s->openIndex, 28);
        EXPECT_EQ(s->cards.back().state, CARD_OPEN);
        // Works out as 778 - 276 / 2 = 640.
        EXPECT_EQ(s->openX, 778 - (3 * 24 + 204) / 2);
    }
}

TEST_F(SolitaireDealTest, TheRemovalOrderTakesEveryCardAfterTheCardsLyingOnIt)
{
    for (int seed = 1; seed <= 20; ++seed) {
        auto s = Dealer(Level(2, seed, Pyramid(6)));
        // Even seeds are dealt as a retry and odd ones as a first deal, so the rule is tried on
        // ten of both.
        s->Deal(2, seed % 2 == 0);
        ASSERT_EQ(s->removalOrder.size(), 21u);
        // Turns the order round: place[i] is the turn at which card i is taken. With 21 entries in
        // the order and no -1 left in place, no card is missing or taken twice.
        std::vector<int> place(21, -1);
        for (size_t k = 0; k < s->removalOrder.size(); ++k)
            place[size_t(s->removalOrder[k])] = int(k);
        for (int i = 0; i < 21; ++i) {
            ASSERT_GE(place[size_t(i)], 0);
            // A number in blockedWith is one above its index, hence num - 1. The blocking card
            // must have the earlier turn.
            for (int num : s->cards[size_t(i)].blockedWith)
                EXPECT_LT(place[size_t(num - 1)], place[size_t(i)]) << "seed " << seed << ": card " << i + 1
                                                                    << " taken before card " << num;
        }
        // The first card of the order lies free, and the open card fits a free card.
        EXPECT_TRUE(s->IsFree(s->cards[size_t(s->removalOrder[0])]));
        const int openRank = s->cards.back().value.rank;
        bool fits = false;
        for (const CSolitairePlayCard& c : s->cards)
            if (c.state == CARD_ON_TABLE && s->IsFree(c) && CSolitaire::RanksAreNeighbours(c.value.rank, openRank))
                fits = true;
        EXPECT_TRUE(fits) << "seed " << seed;
        EXPECT_TRUE(h.env.Dialogs().boxes.empty());
    }
}

TEST_F(SolitaireDealTest, ACycleShowsTheMessageOnceAndTheDealGoesOnWithoutIt)
{
    // Cards 1 and 2 block each other and card 5 blocks itself, so none of them can ever come free.
    // Card 4 waits for card 3 and for a card 99 that does not exist, which must not hold it back.
    auto s = Dealer(Level(4, 9, R"(
        <card num="1" x="0" y="0"><blocked_with num="2"/></card>
        <card num="2" x="100" y="0"><blocked_with num="1"/></card>
        <card num="3" x="200" y="0"/>
        <card num="4" x="300" y="0"><blocked_with num="3"/><blocked_with num="99"/></card>
        <card num="5" x="400" y="0"><blocked_with num="5"/></card>)"));
    s->Deal(4, false);
    ASSERT_EQ(h.env.Dialogs().boxes.size(), 1u);
    EXPECT_EQ(h.env.Dialogs().boxes[0].text, "Problem with blocked card");
    EXPECT_EQ(h.env.Dialogs().boxes[0].caption, "");
    EXPECT_EQ(h.env.Dialogs().boxes[0].icon, MessageBoxIcon::Error);
    EXPECT_TRUE(s->blockedProblem);
    // These are indices, so card 3 is taken first and card 4 after it.
    EXPECT_EQ(s->removalOrder, (std::vector<int> { 2, 3 }));
    for (int i : { 0, 1, 4 }) {
        EXPECT_EQ(s->cards[size_t(i)].state, CARD_UNORDERED) << i;
        EXPECT_EQ(s->cards[size_t(i)].firstId, 0) << i;
    }
    EXPECT_EQ(s->cards[2].state, CARD_ON_TABLE);
    EXPECT_EQ(s->cards[3].state, CARD_ON_TABLE);
    // The stock still holds the 52 less the two values and the open card.
    EXPECT_EQ(s->stock.size(), 49u);
}

TEST_F(SolitaireDealTest, ADeckOfTheCardsLeftBecomesTheStockInItsOwnOrder)
{
    // 5 table cards take 5 values and the open card one more: 46 are left,
    // so a deck of 47 gives the open card and then the stock in its order.
    const char* values[] = { "H2", "H3", "H4", "H5", "H6", "H7", "H8", "H9", "H10", "HJ", "HQ", "HK", "HA", "S2",
        "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10", "SJ", "SQ", "SK", "SA", "D2", "D3", "D4", "D5", "D6", "D7",
        "D8", "D9", "D10", "DJ", "DQ", "DK", "DA", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9" };
    std::vector<CardValue> deck;
    std::string xml = "<deck>";
    for (const char* v : values) {
        xml += std::string("<card val=\"") + v + "\"/>";
        CardValue c;
        // A value that cannot be read would spoil the expected deck, so the test stops here.
        ASSERT_TRUE(CSolitaire::ParseCardValue(v, &c));
        deck.push_back(c);
    }
    xml += "</deck>";
    for (int i = 1; i <= 5; ++i)
        xml += "<card num=\"" + std::to_string(i) + "\" x=\"" + std::to_string(i * 110) + "\" y=\"0\"/>";
    auto s = Dealer(Level(5, 3, xml));
    s->Deal(5, false);
    EXPECT_EQ(s->cards.back().value, deck[0]);
    ASSERT_EQ(s->stock.size(), 46u);
    // Draws come from the back of the stock: stock[45] is deck[1], the first card after the open
    // one, and stock[0] is deck[46].
    for (size_t k = 0; k < 46; ++k)
        EXPECT_EQ(s->stock[45 - k], deck[k + 1]) << "draw " << k;

    // A deck of another size only gives the open card.
    auto t = Dealer(Level(5, 3, "<deck><card val=\"CA\"/><card val=\"C2\"/></deck><card num=\"1\"/>"));
    t->Deal(5, false);
    // Suit 0 with rank 12 is the ace of clubs; ranks start at 0 with the two, so the ace is the
    // highest.
    EXPECT_EQ(t->cards.back().value, (CardValue { 0, 12 }));
    // One table card and the open card leave 52 - 2 = 50.
    EXPECT_EQ(t->stock.size(), 50u);
}

TEST_F(SolitaireDealTest, AnEmptyTableDealsOnlyTheOpenCardAndAFullOneUsesUpTheStock)
{
    auto s = Dealer(Level(6, 12, ""));
    s->Deal(6, false);
    EXPECT_EQ(s->cards.size(), 1u);
    EXPECT_TRUE(s->removalOrder.empty());
    EXPECT_EQ(s->stock.size(), 51u);
    s->Deal(7, false); // not defined in the file
    EXPECT_EQ(s->cards.size(), 1u);
    // Layouts are indexed by level - 1, so level 0 would reach in front of the first one and has
    // to be turned away.
    s->Deal(0, false); // not a level
    EXPECT_EQ(s->cards.size(), 1u);

    std::string full;
    // 51 table cards and the open card use up all 52 values.
    for (int i = 1; i <= 51; ++i)
        full += "<card num=\"" + std::to_string(i) + "\" x=\"" + std::to_string(i * 5) + "\"/>";
    auto f = Dealer(Level(8, 0, full));
    f->Deal(8, true);
    EXPECT_EQ(TableValues(*f).size(), 51u);
    EXPECT_TRUE(f->stock.empty());
    EXPECT_TRUE(h.env.Dialogs().boxes.empty());
}

TEST_F(SolitaireDealTest, TheTableIsCentredAndTheTurnsAreRadians)
{
    auto s = Dealer(Level(9, 1, R"(<card num="1" x="100" y="30" angle="30"/>
        <card num="2" x="500" y="230" angle="-90"/>)"));
    // The middle is taken over the cards' full extent, so a card's width of 100 and height of 150
    // are added to the largest x and y.
    s->Deal(9, false);
    // (100 + 500 + 100) / 2 = 350 moves to 683; (30 + 230 + 150) / 2 = 205 to 240.
    EXPECT_EQ(s->cards[0].x, 100 + 333);
    EXPECT_EQ(s->cards[1].x, 500 + 333);
    EXPECT_EQ(s->cards[0].y, 30 + 35);
    // 30 degrees is pi / 6 and -90 is -pi / 2, so the sign is kept; the tolerance allows for
    // rounding.
    EXPECT_NEAR(s->cards[0].angle, 0.5235987755982988, 1e-6);
    EXPECT_NEAR(s->cards[1].angle, -1.5707963267948966, 1e-6);
}

} // namespace
