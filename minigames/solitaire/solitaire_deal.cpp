/*
 * The deal: which order the table cards can be taken in, the values that
 * make that order a chain of neighbouring ranks, the first open card and
 * the stock.
 *
 *  1. The play state is reset.
 *  2. A layout with a seed seeds both generators with it: the engine's
 *     (Random_Seed) and the C runtime's (crt_srand). The engine generator is
 *     held for the whole deal, so the music thread cannot draw in between
 *     and the same seed always gives the same cards.
 *  3. The deck list: the deck cards' values; the last card with a finish
 *     mark becomes the finish card.
 *  4. One play card per table card, in file order, the whole table centred
 *     on (683, 240).
 *  5. The removal order, in passes of 20 random picks: a picked card that
 *     is not yet ordered joins the order when every card lying on it is
 *     ordered already (or does not exist). After 10,000 passes without a
 *     complete order "Problem with blocked card" is shown once, after the
 *     deal, and the cards left out take no part.
 *  6. The stock: the 52 values shuffled; the chain starts at a random rank.
 *  7. From the last card ordered to the first, each card takes the top of
 *     the stock, the stock shuffled up to 3 times (1 on the first deal of a
 *     screen) until the top neighbours the chain; the chain moves on to it.
 *  8. The open card: the top of the stock once it neighbours a free card
 *     (up to 1000 shuffles), or the first deck card, the rest of the deck
 *     becoming the stock when it holds exactly the cards left.
 * Every shuffle is the C runtime's random shuffle (crt_random_shuffle).
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "minigames/solitaire/solitaire.h"
#include "minigames/solitaire/solitaire_local.h"
#include "platform/crt.h"
#include "platform/dialogs.h"
#include "platform/platform.h"

namespace {

const int kPasses = 10000;
const int kPicksPerPass = 20;
const int kOpenCardTries = 1000;

bool TopNeighboursFreeCard(const CSolitaire& game, const std::vector<CardValue>& stock)
{
    if (stock.empty())
        return false;
    for (const CSolitairePlayCard& c : game.cards)
        if (c.state == CARD_ON_TABLE && game.IsFree(c) && CSolitaire::RanksAreNeighbours(stock.back().rank, c.value.rank))
            return true;
    return false;
}

} // namespace

void CSolitaire::ResetPlay()
{
    cards.clear();
    stock.clear();
    openPile.clear();
    removalOrder.clear();
    openIndex = previousOpenIndex = -1;
    slotCard = -1;
    slotArmed = false;
    lastMovedIndex = -1;
    undoAvailable = undoRunning = lastMoveToOpen = false;
    moves = 0;
    drawsInARow = 0;
    jokerGiven = false;
    finishCard.reset();
    blockedProblem = false;
    clickCooldown = 0;
    oopsState = 0;
    ended = won = retryChoice = closing = false;
    winStep = 0;
    playable = 0;
    m_tutorial = Tutorial();
    m_zCounter = 1;
    m_raiseZ = 3000;
    m_nextFirstId = SOL_FIRST_CARD_ID;
    m_winClock = 0;
    m_playTime = 0;
    m_playClockRunning = false;
    m_layoutFading = false;
    m_stockGlowOn = false;
    m_slotGlowShown = false;
    m_shownCoins = -1;
}

void CSolitaire::Deal(int dealLevel, bool again)
{
    ResetPlay();
    level = dealLevel;
    if (again)
        retryMark = true;
    static const CSolitaireLayout kNone;
    const CSolitaireLayout& L = dealLevel >= 1 && dealLevel <= SOLITAIRE_LEVELS ? layouts[dealLevel - 1] : kNone;

    // 2. Seeds.
    std::optional<EngineRandomHold> hold;
    if (L.seed != 0) {
        hold.emplace();
        g_engine->Random_Seed(L.seed);
        crt_srand(unsigned(L.seed));
    }

    // 3. The deck list.
    std::vector<CardValue> deckList;
    for (const CSolitaireCard& d : L.deck) {
        deckList.push_back(d.value);
        if (d.finish != 0)
            finishCard = d.value;
    }

    // 4. The table, centred.
    int minX = 1000, maxX = 0, minY = 1000, maxY = 0;
    for (const CSolitaireCard& t : L.table) {
        CSolitairePlayCard c;
        c.num = t.num;
        c.x = t.x;
        c.y = t.y;
        c.hidden = t.hidden != 0;
        c.angle = double(float(t.angle) * 3.14159265358979f / 180.0f);
        c.blockedWith = t.blockedWith;
        c.hasValue = t.hasValue;
        c.fixedValue = t.value;
        c.state = CARD_UNORDERED;
        cards.push_back(std::move(c));
        minX = std::min(minX, t.x);
        maxX = std::max(maxX, t.x);
        minY = std::min(minY, t.y);
        maxY = std::max(maxY, t.y);
    }
    const int dx = 683 - (minX + maxX + 100) / 2;
    const int dy = 240 - (minY + maxY + 150) / 2;
    for (CSolitairePlayCard& c : cards) {
        c.x += dx;
        c.y += dy;
    }

    // 5. The removal order. An empty table has nothing to order (and no
    // index to pick from).
    const int n = int(cards.size());
    std::multimap<int, int> byNum;
    for (int i = 0; i < n; ++i)
        byNum.emplace(cards[size_t(i)].num, i);
    std::vector<int>& order = removalOrder;
    if (n > 0) {
        bool complete = false;
        for (int pass = 0; pass < kPasses && !complete; ++pass) {
            for (int pick = 0; pick < kPicksPerPass; ++pick) {
                int i = g_engine->Random_Int(0, n - 1);
                CSolitairePlayCard& c = cards[size_t(i)];
                if (c.state != CARD_UNORDERED)
                    continue;
                bool ready = true;
                for (int num : c.blockedWith) {
                    auto range = byNum.equal_range(num);
                    for (auto it = range.first; it != range.second && ready; ++it)
                        ready = cards[size_t(it->second)].state == CARD_ORDERED;
                    if (!ready)
                        break;
                }
                if (ready) {
                    order.push_back(i);
                    c.state = CARD_ORDERED;
                }
            }
            complete = int(order.size()) == n;
        }
        blockedProblem = !complete;
    }

    // 6. The stock.
    for (int suit = 0; suit < CARD_SUITS; ++suit)
        for (int rank = 0; rank < CARD_RANKS; ++rank)
            stock.push_back(CardValue { suit, rank });
    crt_random_shuffle(stock.begin(), stock.end());
    int chainRank = g_engine->Random_Int(0, 12);
    (void)g_engine->Random_Int(0, 3);

    // 7. The values, from the card taken last to the one taken first. At
    // most 51 table cards, so the stock never runs dry here.
    const int tries = retryMark ? 3 : 1;
    for (size_t k = order.size(); k-- > 0;) {
        CSolitairePlayCard& c = cards[size_t(order[k])];
        c.state = CARD_ON_TABLE;
        for (int t = 0; t < tries; ++t) {
            if (RanksAreNeighbours(stock.back().rank, chainRank))
                break;
            crt_random_shuffle(stock.begin(), stock.end());
        }
        chainRank = stock.back().rank;
        c.value = c.hasValue ? c.fixedValue : stock.back();
        stock.pop_back();
        crt_random_shuffle(stock.begin(), stock.end());
        AddCardElements(c);
    }

    // 8. The first open card.
    const int stockBefore = int(stock.size());
    openX = 778 - (3 * stockBefore + 204) / 2;
    CSolitairePlayCard open;
    open.state = CARD_OPEN;
    open.x = openX;
    open.y = kRowY;
    for (int t = 0; t < kOpenCardTries && !TopNeighboursFreeCard(*this, stock); ++t)
        crt_random_shuffle(stock.begin(), stock.end());
    open.value = stock.back();
    stock.pop_back();
    if (!deckList.empty()) {
        open.value = deckList.front();
        if (stock.size() + 1 == deckList.size())
            stock.assign(deckList.rbegin(), deckList.rend() - 1);
    }
    cards.push_back(open);
    openIndex = int(cards.size()) - 1;
    openPile.push_back(openIndex);

    // The rest of the deal: the open card's and the pile's elements, the joker.
    AddCardElements(cards.back());
    SetCardSlide(cards.back());
    AddPile();
    jokerGiven = false;
    drawsInARow = 0;
    jokerThreshold = g_engine->Random_Int(1, 3);
    hold.reset();

    if (m_layout) {
        m_layout->AddPicture(m_glow, SOL_STOCK_GLOW, 0, 0, 9000);
        m_layout->SetAlpha(SOL_STOCK_GLOW, 0.0);
        m_layout->SortByZ();
    }
    if (blockedProblem) {
        g_engine->System_Log("Solitaire level %d: %d of %d table cards could not be ordered", dealLevel,
            n - int(order.size()), n);
        g_platform->dialogs->MessageBox("Problem with blocked card", "", MessageBoxIcon::Error);
    }
    if (Level1Tutorial())
        OpenHint("Hints\\solit_click_card.xml", 0);
}

void CSolitaire::AddCardElements(CSolitairePlayCard& card)
{
    card.firstId = m_nextFirstId;
    m_nextFirstId += CARD_ID_STRIDE;
    const int z = m_zCounter;
    m_zCounter += 4;
    card.z = z + 1;
    if (!m_layout)
        return;
    const double ex = card.x - kPictureMargin, ey = card.y - kPictureMargin;
    m_layout->AddPicture(m_shadow, card.firstId + CARD_EL_SHADOW, ex, ey, z);
    m_layout->AddPicture(card.hidden ? m_back : m_face, card.firstId + CARD_EL_FACE, ex, ey, z + 1);
    m_layout->AddPicture(card.hidden ? nullptr : CardPicture(card.value), card.firstId + CARD_EL_PICTURE, ex, ey, z + 2);
    m_layout->AddPicture(nullptr, card.firstId + CARD_EL_GLOW, ex, ey, z + 3);
    for (int el : { CARD_EL_SHADOW, CARD_EL_FACE, CARD_EL_PICTURE, CARD_EL_GLOW })
        m_layout->SetValue(card.firstId + el, card.angle);
}

void CSolitaire::AddPile()
{
    pileX = openX + 100;
    pileTopId = 0;
    if (!m_layout)
        return;
    const double ey = kRowY - kPictureMargin;
    if (!stock.empty()) {
        m_layout->AddPicture(m_shadow, SOL_PILE_SHADOW, pileX - kPictureMargin, ey, 2000);
        m_layout->SetShift(SOL_PILE_SHADOW, kStockShift, 0, 0.5, 1.0);
    }
    for (size_t k = 0; k < stock.size(); ++k) {
        int id = SOL_PILE_FIRST + int(k);
        m_layout->AddPicture(m_back, id, pileX + 3.0 * double(k) - kPictureMargin, ey, 2001 + int(k));
        m_layout->SetShift(id, kStockShift, 0, 0.5, 1.0);
        pileTopId = id;
    }
}
