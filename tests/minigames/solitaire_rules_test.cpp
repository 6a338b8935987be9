/*
 * Checks how solitaire card texts become suit and rank numbers, which ranks may be played on one
 * another, and how XML layouts fill a table with one entry per level. The layout tests feed XML
 * text through a fixture whose array of layouts outlives a single read, so a test can see what a
 * second read does to the results of the first. Card values in the layout checks use the same suit
 * and rank numbering as the parser table.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/solitaire/solitaire.h"
#include "support/test_support.h"

namespace {

// ---------------------------------------------------------------------------
// Card texts and the play rule

TEST(SolitaireCardValue, TextsAsTheLayoutWritesThem)
{
    // Suits count C, D, H, S as 0 to 3 and ranks count from the two, so D10 gives rank 10 - 2 = 8
    // and the ace comes last at 12.
    struct Case {
        const char* text;
        bool ok;
        int suit, rank;
    } cases[] = {
        { "D10", true, 1, 8 },
        { "SA", true, 3, 12 },
        { "H2", true, 2, 0 },
        { "C9", true, 0, 7 },
        { "HJ", true, 2, 9 },
        { "DQ", true, 1, 10 },
        { "CK", true, 0, 11 },
        { "s5", true, 3, 3 },
        { "", false, 0, 0 },
        { "D", false, 0, 0 },
        { "X5", false, 0, 0 },
        { "C1", false, 0, 0 },
        { "C0", false, 0, 0 },
        { "C11", false, 0, 0 },
        { "C100", false, 0, 0 },
        { "CA1", false, 0, 0 },
        { "H-3", false, 0, 0 },
        { "D 10", false, 0, 0 },
        { "10", false, 0, 0 },
        { "JOKER", false, 0, 0 },
    };
    for (const Case& c : cases) {
        // Suit 9 is no suit the parser returns, so a rejected text that still wrote to the output
        // shows up in the comparison below.
        CardValue v { 9, 9 };
        EXPECT_EQ(CSolitaire::ParseCardValue(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.suit, c.suit) << c.text;
            EXPECT_EQ(v.rank, c.rank) << c.text;
        } else {
            EXPECT_EQ(v, (CardValue { 9, 9 })) << c.text << " wrote a value";
        }
    }
    CardValue v;
    EXPECT_FALSE(CSolitaire::ParseCardValue(nullptr, &v));
}

TEST(SolitaireRule, NeighboursWrapFromAceToTwoAndAnythingGoesOnAJoker)
{
    struct Case {
        int a, b;
        bool neighbours;
    } cases[] = {
        { 0, 1, true }, { 1, 0, true }, { 5, 6, true }, { 6, 5, true }, { 11, 12, true }, { 12, 11, true },
        { 0, 12, true }, { 12, 0, true },  // a two on an ace and an ace on a two
        { 5, 5, false }, { 5, 7, false }, { 0, 11, false }, { 1, 12, false }, { 0, 2, false },
    };
    for (const Case& c : cases) {
        // Both orders of a pair are listed because the relation is symmetric. On ordinary ranks
        // CardFits must agree with it, and the joker is the case where the two may differ.
        EXPECT_EQ(CSolitaire::RanksAreNeighbours(c.a, c.b), c.neighbours) << c.a << " " << c.b;
        EXPECT_EQ(CSolitaire::CardFits(c.a, c.b), c.neighbours) << c.a << " on " << c.b;
    }
    for (int rank = 0; rank < CARD_RANKS; ++rank)
        EXPECT_TRUE(CSolitaire::CardFits(rank, CARD_RANK_JOKER)) << rank;
}

// ---------------------------------------------------------------------------
// The layout file

class SolitaireLayoutRead : public ::testing::Test {
protected:
    // The body runs after the members are initialised, so env exists before it is asked for an
    // engine, and the null default of engine does not overwrite the result.
    SolitaireLayoutRead() { engine = env.CreateEngine(); }
    // The reader gets a pointer and a length, and writes into the fixture's array, which keeps its
    // contents between calls within a test.
    void Read(const std::string& xml) { CSolitaire::ReadLayouts(xml.data(), xml.size(), layouts); }

    HeadlessEnv env;
    Engine* engine = nullptr;
    CSolitaireLayout layouts[SOLITAIRE_LEVELS];
};

TEST_F(SolitaireLayoutRead, LevelsSeedsDeckAndTableCards)
{
    // The text has several top-level elements and no common root, and mixes in unknown ones that
    // must be passed over without losing the cards around them.
    Read(R"(<comment>skipped</comment>
<layout level="3" seed="77">
    <deck><card val="H7"/><card/><card val="C2" finish="1"/></deck>
    <card num="1" x="10" y="20" angle="-15" hidden="1">
        <blocked_with num="2"/><blocked_with num="3"/><other/>
    </card>
    <card num="2" x="40" y="20" val="SK"/>
    <unknown/>
</layout>
<layout level="50"/>)");
    // Levels are numbered from 1 and the array from 0, so level 3 lands in entry 2.
    const CSolitaireLayout& L = layouts[2];
    EXPECT_TRUE(L.defined);
    EXPECT_EQ(L.seed, 77);
    ASSERT_EQ(L.deck.size(), 2u); // a deck card without val is skipped
    EXPECT_EQ(L.deck[0].value, (CardValue { 2, 5 }));
    // The finish belongs to C2, which moved up to index 1 when the card without a text was
    // dropped.
    EXPECT_EQ(L.deck[1].finish, 1);
    ASSERT_EQ(L.table.size(), 2u);
    EXPECT_EQ(L.table[0].num, 1);
    EXPECT_EQ(L.table[0].x, 10);
    EXPECT_EQ(L.table[0].angle, -15);
    EXPECT_EQ(L.table[0].hidden, 1);
    // A table card without val stays in the layout with no fixed value, unlike a deck card, which
    // is dropped.
    EXPECT_FALSE(L.table[0].hasValue);
    EXPECT_EQ(L.table[0].blockedWith, (std::vector<int> { 2, 3 }));
    EXPECT_TRUE(L.table[1].hasValue);
    EXPECT_EQ(L.table[1].value, (CardValue { 3, 11 }));
    // An empty layout element still marks its level as defined, and 50 is the highest level
    // accepted.
    EXPECT_TRUE(layouts[49].defined);
    for (int i : { 0, 1, 3, 48 })
        EXPECT_FALSE(layouts[i].defined) << i;
}

TEST_F(SolitaireLayoutRead, BadCardTextsRejectTheCardAndBadLevelsTheLayout)
{
    // Z9 fails on its suit, D11 and C1 on their ranks. Table card 3 has no val at all, which is
    // not an error, so it survives where card 1 does not.
    Read(R"(<layout level="1">
    <deck><card val="H7"/><card val="Z9"/><card val="D11"/><card val="S3"/></deck>
    <card num="1" val="C1"/>
    <card num="2" val="CQ"/>
    <card num="3"/>
</layout>
<layout level="0"><card num="9"/></layout>
<layout level="51"><card num="9"/></layout>
<layout level="-4"/>)");
    const CSolitaireLayout& L = layouts[0];
    ASSERT_EQ(L.deck.size(), 2u);
    EXPECT_EQ(L.deck[1].value, (CardValue { 3, 1 }));
    ASSERT_EQ(L.table.size(), 2u);
    EXPECT_EQ(L.table[0].num, 2);
    EXPECT_EQ(L.table[1].num, 3);
    // Level 0 would map to index -1 and level 51 to index 50, so neither may be stored, nor end up
    // in another level's entry.
    for (int i = 1; i < SOLITAIRE_LEVELS; ++i)
        EXPECT_FALSE(layouts[i].defined) << i;
}

TEST_F(SolitaireLayoutRead, HostileNumbersAreHeldAndTheCardCountsCapped)
{
    // Sixty table cards and sixty deck cards reach both caps, and the numbers lie far outside the
    // limits that positions and angles are held to.
    std::string cards;
    for (int i = 0; i < 60; ++i)
        cards += "<card num=\"" + std::to_string(i) + "\" x=\"99999999999\" y=\"-2147483648\" angle=\"4000000\"/>";
    std::string deck = "<deck>";
    for (int i = 0; i < 60; ++i)
        deck += "<card val=\"H5\"/>";
    deck += "</deck>";
    Read("<layout level=\"2\" seed=\"99999999999\">" + deck + cards + "</layout>");
    const CSolitaireLayout& L = layouts[1];
    // The seed is held to the largest 32-bit signed value instead of wrapping round.
    EXPECT_EQ(L.seed, 2147483647);
    EXPECT_EQ(L.table.size(), size_t(SOLITAIRE_MAX_TABLE_CARDS));
    EXPECT_EQ(L.deck.size(), size_t(SOLITAIRE_DECK));
    EXPECT_EQ(L.table[0].x, 10000);
    EXPECT_EQ(L.table[0].y, -10000);
    EXPECT_EQ(L.table[0].angle, 3600);
}

TEST_F(SolitaireLayoutRead, ALaterLayoutOfALevelReplacesTheEarlierAndBrokenXmlKeepsWhatCameFirst)
{
    // The last element breaks off inside its tag, after level 5 has been closed.
    Read(R"(<layout level="4"><card num="1"/><card num="2"/></layout>
<layout level="4"><card num="7"/></layout>
<layout level="5"><card num="3"/></layout>
<layout level="6"><card num="4" )");
    // One card, not three: the second layout of level 4 replaces the first and is not appended to
    // it.
    ASSERT_EQ(layouts[3].table.size(), 1u);
    EXPECT_EQ(layouts[3].table[0].num, 7);
    EXPECT_TRUE(layouts[4].defined);

    // Even an empty text resets the array, so levels from an earlier read cannot linger.
    Read("");
    for (const CSolitaireLayout& L : layouts)
        EXPECT_FALSE(L.defined);
}

} // namespace
