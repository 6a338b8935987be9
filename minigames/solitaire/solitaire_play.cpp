/*
 * Play: presses on the table and the stock, the card flights, the undo and
 * the slot, and the per-frame update with the level-1 tutorial, the glows,
 * the buttons and the end of the game.
 *
 * A flight moves a card along an arc with p going from 0 to 1 at a speed
 * of 2.5 - 2p per second, advanced twice per update: x = from + (to - from)
 * p + 40 sin(pi p), y = from + (to - from)(2.5 p^3 - 1.5 p^2) + 40 sin(pi p),
 * the turn going straight from one angle to the other.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "minigames/solitaire/solitaire.h"
#include "minigames/solitaire/solitaire_local.h"
#include "platform/crt.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"

namespace {

// Full precision matters little here; the sine that uses it must simply reach zero again at p = 1,
// so that the card meets its target without a jump.
const double kPi = 3.14159265358979323846;
const double kClickCooldown = 0.3;
const double kGlowFlashPeriod = 1.0;
const int kDrawTries = 5;
const int kDrawTriesFirstDeal = 2;

// The box a press must fall in on an unturned card at (x, y).
bool InCardBox(double cardX, double cardY, double x, double y)
{
    // The box is 90 by 140 and its edges do not count: with the card at (100, 200), x = 105 misses
    // and x = 106 can hit. The stock uses the same test, since its cards are not turned.
    return x > cardX + 5 && x < cardX + 95 && y > cardY + 5 && y < cardY + 145;
}

// An undone card flies by the same rule as a played one, so it counts here. AnyFlying leaves it
// out, and callers that must wait for an undo as well check undoRunning.
bool IsFlight(int state)
{
    return state == CARD_TO_OPEN || state == CARD_TO_SLOT || state == CARD_UNDOING;
}

// One step of the flight clock. With dt = 0.02 a flight at p = 0 goes to 0.05, and the second step
// of the same update takes it to 0.098. The speed is still 0.5 per second at p = 1, so p does pass
// 1 and the card arrives.
double FlightStep(double p, double dt)
{
    return p + dt * (2.5 - 2.0 * p);
}

} // namespace

// ---------------------------------------------------------------------------
// Queries

bool CSolitaire::IsFree(const CSolitairePlayCard& card) const
{
    // Nothing lies on the slot, so a card there can be taken whatever blocked it on the table.
    if (card.state == CARD_IN_SLOT)
        return true;
    // blockedWith holds card numbers, not indexes into cards. A blocker counts only while its
    // state is CARD_ON_TABLE, so it stops blocking as soon as its flight starts and blocks again
    // once an undo has brought it back. A card listed under its own number does not block itself.
    for (int num : card.blockedWith)
        for (const CSolitairePlayCard& other : cards)
            if (other.state == CARD_ON_TABLE && other.num == num && &other != &card)
                return false;
    return true;
}

bool CSolitaire::HitsTurnedCard(const CSolitairePlayCard& card, double x, double y)
{
    // The card's pictures turn about its centre, so the press is turned
    // back about the same point.
    const double cx = card.x + kCardW / 2, cy = card.y + kCardH / 2;
    // This is the inverse rotation: at a quarter turn c = 0 and s = 1, so a press at offset (0,
    // 60) from the centre is tested as offset (60, 0) on the unturned card.
    const double c = std::cos(card.angle), s = std::sin(card.angle);
    const double dx = x - cx, dy = y - cy;
    const double px = cx + c * dx + s * dy;
    const double py = cy - s * dx + c * dy;
    return InCardBox(card.x, card.y, px, py);
}

// Returns an index into cards, or -1 when nothing is hit. Cards in flight, on the open pile or at
// the stock are not considered. The slot card is tested against the slot's own full-size box, a
// table card against its turned and slightly smaller one.
int CSolitaire::CardAt(double x, double y) const
{
    int best = -1;
    for (size_t i = 0; i < cards.size(); ++i) {
        const CSolitairePlayCard& c = cards[i];
        bool hit = false;
        if (c.state == CARD_IN_SLOT)
            hit = x > kSlotX && x < kSlotX + kCardW && y > kRowY && y < kRowY + kCardH;
        else if (c.state == CARD_ON_TABLE)
            hit = HitsTurnedCard(c, x, y);
        // The card drawn on top takes the press, not one beneath it that
        // comes first in the file.
        if (hit && (best < 0 || c.z > cards[size_t(best)].z))
            best = int(i);
    }
    return best;
}

// Covers the two kinds of played flight. StartUndo uses it to refuse while a move is still on its
// way, because the data an undo needs is complete only after ArriveCard.
bool CSolitaire::AnyFlying() const
{
    for (const CSolitairePlayCard& c : cards)
        if (c.state == CARD_TO_OPEN || c.state == CARD_TO_SLOT)
            return true;
    return false;
}

// An undone draw does not go back into the stock vector: its card stays in cards with state
// CARD_DRAWN, lying at the pile. Without the loop below, undoing the last draw would leave a
// playable card that counts as an empty stock.
bool CSolitaire::StockEmpty() const
{
    if (!stock.empty())
        return false;
    for (const CSolitairePlayCard& c : cards)
        if (c.state == CARD_DRAWN)
            return false;
    return true;
}

// Asks the table and the slot alike for a card that can be taken now. The rank compared is that of
// openIndex, which changes when a card takes off, so during a flight the answer is already about
// the coming open card.
bool CSolitaire::SomeFreeCardFits() const
{
    if (openIndex < 0)
        return false;
    const int openRank = cards[size_t(openIndex)].value.rank;
    for (const CSolitairePlayCard& c : cards)
        if ((c.state == CARD_ON_TABLE || c.state == CARD_IN_SLOT) && IsFree(c) && CardFits(c.value.rank, openRank))
            return true;
    return false;
}

bool CSolitaire::TutorialOn() const
{
    return !g_profiles->AreHintsOff();
}

// The level-1 tutorial teaches the slot at two steps. At move 1 it wants a
// card put aside, so it refuses to take a table card until the slot button
// is armed; at move 7 it wants the card in the slot played, so it refuses
// other cards while that one fits. It never refuses when the move it asks
// for cannot be made, so the tutorial cannot leave the player stuck.
bool CSolitaire::TutorialRefuses(int index) const
{
    if (!Level1Tutorial())
        return false;
    const CSolitairePlayCard& c = cards[size_t(index)];
    // Once the slot is armed or holds a card, this step has been done and table cards are let
    // through.
    if (moves == 1 && !slotArmed && slotCard < 0 && c.state == CARD_ON_TABLE)
        return true;
    // The slot card itself passes by its index, and the others are refused only if the slot card
    // has landed and fits the open one.
    if (moves == 7 && slotCard >= 0 && index != slotCard && openIndex >= 0) {
        const CSolitairePlayCard& s = cards[size_t(slotCard)];
        if (s.state == CARD_IN_SLOT && CardFits(s.value.rank, cards[size_t(openIndex)].value.rank))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Elements

void CSolitaire::PlaceCard(const CSolitairePlayCard& card)
{
    // A firstId of 0 means that the card has no elements in the layout, so there is nothing to
    // move.
    if (!m_layout || card.firstId == 0)
        return;
    // The pictures reach kPictureMargin beyond the card's left and top edges, while card.x and
    // card.y stay those of the card itself, as the hit tests need.
    const double ex = card.x - kPictureMargin, ey = card.y - kPictureMargin;
    for (int el : { CARD_EL_SHADOW, CARD_EL_FACE, CARD_EL_PICTURE, CARD_EL_GLOW }) {
        m_layout->SetElementPosition(card.firstId + el, ex, ey, -1, -1);
        m_layout->SetValue(card.firstId + el, card.angle);
    }
}

void CSolitaire::SetCardSlide(const CSolitairePlayCard& card)
{
    if (!m_layout || card.firstId == 0)
        return;
    // The open pile and the stock slide in and out from the right with the
    // layout; the table and the slot do not.
    const bool withStock = card.y >= kRowY && card.x > kStockSideX;
    for (int el : { CARD_EL_SHADOW, CARD_EL_FACE, CARD_EL_PICTURE, CARD_EL_GLOW })
        m_layout->SetShift(card.firstId + el, withStock ? kStockShift : 0.0, 0, withStock ? 0.5 : 0.0,
            withStock ? 1.0 : 0.0);
}

void CSolitaire::RaiseCard(CSolitairePlayCard& card)
{
    if (card.firstId == 0)
        return;
    // The card's own z is what CardAt compares, so it has to rise together with the pictures or
    // presses would go to a card drawn beneath. With m_raiseZ at 100 the shadow gets 100, the
    // card's z is 101 and the next raised card starts from 104.
    card.z = m_raiseZ + 1;
    if (m_layout)
        for (int el : { CARD_EL_SHADOW, CARD_EL_FACE, CARD_EL_PICTURE, CARD_EL_GLOW })
            m_layout->SetZ(card.firstId + el, m_raiseZ + el - CARD_EL_SHADOW);
    m_raiseZ += 4;
    // The new z values are set first and sorted once for all four elements.
    if (m_layout)
        m_layout->SortByZ();
}

void CSolitaire::ShowCardFace(CSolitairePlayCard& card)
{
    if (!m_layout || card.firstId == 0)
        return;
    m_layout->SetObject(card.firstId + CARD_EL_FACE, card.faceBlocked ? m_faceBlocked : m_face);
    m_layout->SetObject(card.firstId + CARD_EL_PICTURE, CardPicture(card.value));
}

// Turns up hidden cards that nothing covers any more. It has to run after StartFlight, because the
// leaving card blocks until its state changes. The flag is not set again by an undo: a card once
// turned up stays up and merely gets the blocked face back from UpdatePlayable.
void CSolitaire::RevealFreeCards()
{
    for (CSolitairePlayCard& c : cards) {
        if (c.state == CARD_ON_TABLE && c.hidden && IsFree(c)) {
            c.hidden = false;
            c.faceBlocked = false;
            ShowCardFace(c);
        }
    }
}

// ---------------------------------------------------------------------------
// Presses

void CSolitaire::OnMouseDown(double x, double y)
{
    // In states 1 to 9 presses on the table are swallowed. State 1 lasts from the draw until the
    // card lands, state 2 while the hint is open. Here a press in the box below only hides the
    // hint; oopsState goes back to 0 when HINT_CLOSED_WAITING arrives.
    if (oopsState >= 1 && oopsState <= 9) {
        if (oopsState == 2 && x > 1138 && x < 1315 && y > 700)
            HideHint();
        return;
    }
    if (HintOpen() || HelpOpen() || m_skipDialog || m_noCardsDialog || ended || closing || undoRunning
        || clickCooldown > 0)
        return;
    // Nothing is played while the table slides in.
    if (m_layout && m_layout->IsShifting())
        return;
    // The table side also takes presses on the slot, since CardAt looks there too. The right part
    // of the bottom row belongs to the stock.
    if (y <= kRowY || x <= kStockAreaX)
        PressTable(x, y);
    else
        PressStock(x, y);
}

void CSolitaire::OnMouseUp(double, double)
{
}

void CSolitaire::OnMouseMove(double x, double y)
{
    HelpMouseMove(x, y);
}

void CSolitaire::PressTable(double x, double y)
{
    const int i = CardAt(x, y);
    if (i < 0 || openIndex < 0)
        return;
    // Asked before the checks for a free or fitting card, so during these steps even a covered
    // card gives the blink and the sound instead of silence.
    if (TutorialRefuses(i)) {
        m_tutorial.blinkDelay = 0.1;
        SoundSample_Play(m_sndFalse);
        return;
    }
    CSolitairePlayCard& c = cards[size_t(i)];
    if (!IsFree(c))
        return;
    // With the slot armed, a free card goes there whatever its rank. slotCard is set at take-off,
    // not on arrival, so the slot counts as taken while the card is still in the air.
    if (slotArmed && slotCard < 0) {
        slotCard = i;
        slotArmed = false;
        StartFlight(i, CARD_TO_SLOT, CardPlace { kSlotX, kRowY, 0 });
    } else if (CardFits(c.value.rank, cards[size_t(openIndex)].value.rank)) {
        // A card played from the slot frees it at once. If the move is undone, ArriveCard puts the
        // index back.
        if (slotCard == i)
            slotCard = -1;
        StartFlight(i, CARD_TO_OPEN, CardPlace { double(openX), kRowY, 0 });
        // The old index has to be saved before it is overwritten, as the undo restores it.
        // openIndex changes at take-off, so the next press is judged against the new card while
        // openPile still waits for the landing.
        previousOpenIndex = openIndex;
        openIndex = i;
        // Taking a card breaks the run of draws that leads to a joker.
        drawsInARow = 0;
    } else {
        if (Level1Tutorial() && (moves == 1 || moves == 7))
            m_tutorial.blinkDelay = 0.1;
        SoundSample_Play(m_sndFalse);
        return;
    }
    RaiseCard(cards[size_t(i)]);
    clickCooldown = kClickCooldown;
    // The state of the taken card has changed by now, so the cards it covered count as free and
    // turn up while it flies.
    RevealFreeCards();
    SoundSample_Play(m_sndTake);
}

void CSolitaire::PressStock(double x, double y)
{
    // A press on the stock side disarms the slot even if it misses the pile.
    slotArmed = false;
    // A drawn card that was undone lies on top of the pile and has to go before a new one. The
    // return stands outside the hit test, so a miss does not reach the stock under it.
    for (size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].state == CARD_DRAWN) {
            if (InCardBox(cards[i].x, cards[i].y, x, y))
                SendDrawnCardAgain(int(i));
            return;
        }
    }
    if (stock.empty())
        return;
    // Cards in the pile are shifted by 3 to the right each: with 10 left, the top one is at pileX
    // + 27.
    const double topX = pileX + 3.0 * double(stock.size() - 1);
    if (InCardBox(topX, kRowY, x, y))
        DrawFromStock();
}

void CSolitaire::DrawFromStock()
{
    // 1. Drawing while a card could be taken: the oops hint.
    if (oopsState < 10 && g_profiles->GetOopsHintCount() < 3 && TutorialOn() && moves > 5 && SomeFreeCardFits()) {
        // Early in level 1 the hint takes the place of the draw. Elsewhere the draw goes on with
        // oopsState at 1, and ArriveCard opens the hint when the card has landed.
        if (level == 1 && moves < 15) {
            OpenHint("Hints\\you_can_take_a_card.xml", 0);
            return;
        }
        oopsState = 1;
        g_profiles->IncOopsHintCount();
    }
    // 2. The tutorial lets the stock be used at its sixth move and from the
    // fifteenth on, and whenever no card can be played: a player who cannot
    // move is never held at a closed stock.
    if (Level1Tutorial() && moves != 6 && moves < 15 && SomeFreeCardFits())
        return;
    // Taken before the stock shrinks, since the flight further down has to start where the top
    // card was.
    const size_t top = stock.size() - 1;
    if (m_layout) {
        m_layout->RemoveElement(pileTopId);
        if (stock.size() == 1)
            m_layout->RemoveElement(SOL_PILE_SHADOW);
    }
    // Pile elements have consecutive ids with the highest on top, so the next one down is the new
    // top. 0 stands for an empty pile.
    pileTopId = stock.size() > 1 ? pileTopId - 1 : 0;

    // 3. The value: the stock is shuffled a few times for a card that fits
    // a free one, unless a finish card keeps its order.
    const int tries = retryMark ? kDrawTries : kDrawTriesFirstDeal;
    // The test looks at the last card of the stock, the one about to be drawn. A shuffle follows
    // each failed test, including the last, so with two tries two orders are tested and a third
    // may be drawn untested. While finishCard is set nothing is shuffled and the loop changes
    // nothing.
    for (int t = 0; t < tries; ++t) {
        bool useful = false;
        for (const CSolitairePlayCard& c : cards)
            if (c.state == CARD_ON_TABLE && IsFree(c) && RanksAreNeighbours(stock.back().rank, c.value.rank))
                useful = true;
        if (useful)
            break;
        if (!finishCard)
            crt_random_shuffle(stock.begin(), stock.end());
    }
    CardValue value = stock.back();
    const bool last = stock.size() == 1;
    stock.pop_back();
    // The joker replaces the value just taken from the stock, so the number of cards stays the
    // same, and jokerGiven stops a second one. drawsInARow counts the draws before this one: with
    // a threshold of 3, the fifth draw in a row is the first to pass. Once the finish card itself
    // comes out, shuffling and jokers are allowed again.
    if (!jokerGiven && !finishCard && (drawsInARow > jokerThreshold || (retryMark && last))) {
        value = CardValue { 0, CARD_RANK_JOKER };
        jokerGiven = true;
    } else if (finishCard && value == *finishCard) {
        finishCard.reset();
    }

    // 4. The new open card flies from the stock.
    CSolitairePlayCard c;
    c.value = value;
    c.x = pileX + 3.0 * double(top);
    c.y = kRowY;
    // This is the state an undo returns to. Together with flightFrom it brings the card back to
    // the pile, where PressStock finds it and sends it again.
    c.previousState = CARD_DRAWN;
    c.state = CARD_TO_OPEN;
    c.flightFrom = CardPlace { c.x, c.y, 0 };
    c.flightTo = CardPlace { double(openX), kRowY, 0 };
    // Adding a card can move the whole vector and leave references into it dangling, so the code
    // from here on uses the index and cards.back(). The indexes held in openIndex, openPile and
    // slotCard stay valid.
    cards.push_back(c);
    const int i = int(cards.size()) - 1;
    AddCardElements(cards.back());
    SetCardSlide(cards.back());
    RaiseCard(cards.back());
    previousOpenIndex = openIndex;
    openIndex = i;
    undoAvailable = true;
    // Raised after the joker test, so the test does not count the present draw.
    drawsInARow += 1;
    SoundSample_Play(m_sndDraw);
}

// Sends an undone draw to the open pile once more. The card keeps the value it was given, so
// undoing and drawing again cannot yield another one, and drawsInARow stays as it was.
void CSolitaire::SendDrawnCardAgain(int index)
{
    StartFlight(index, CARD_TO_OPEN, CardPlace { double(openX), kRowY, 0 });
    previousOpenIndex = openIndex;
    openIndex = index;
    RaiseCard(cards[size_t(index)]);
    clickCooldown = kClickCooldown;
    SoundSample_Play(m_sndDraw);
}

void CSolitaire::PressSlotButton()
{
    if (HelpOpen())
        return;
    if (level == 1 && moves == 0 && !TutorialOn())
        return;
    // In the tutorial the button works at moves 1 and 7 and from move 14 on.
    if (Level1Tutorial() && moves < 14 && moves != 1 && moves != 7)
        return;
    if (slotArmed) {
        slotArmed = false;
        return;
    }
    // A card coming out of the slot has already cleared slotCard, and one on its way back has not
    // set it yet. The slot looks empty in both cases, so arming waits until the flight is over.
    for (const CSolitairePlayCard& c : cards)
        if ((c.state == CARD_TO_OPEN || c.state == CARD_UNDOING) && c.previousState == CARD_IN_SLOT)
            return;
    if (slotCard < 0)
        slotArmed = true;
}

// ---------------------------------------------------------------------------
// Flights and the undo

void CSolitaire::StartFlight(int index, int state, const CardPlace& to)
{
    CSolitairePlayCard& c = cards[size_t(index)];
    // Saved before the state changes: this is where ArriveCard returns the card to after an undo.
    c.previousState = c.state;
    c.state = state;
    c.flight = 0;
    c.flightFrom = CardPlace { c.x, c.y, c.angle };
    c.flightTo = to;
}

void CSolitaire::StartUndo()
{
    // One move can be taken back: ArriveCard clears undoAvailable when the undone card lands, and
    // a new move has to set it again.
    if (!undoAvailable || undoRunning || HelpOpen() || AnyFlying() || lastMovedIndex < 0)
        return;
    CSolitairePlayCard& c = cards[size_t(lastMovedIndex)];
    // After a landing, flightFrom still holds the place the card came from, so swapping the ends
    // sends it home. StartFlight would not do here, as it would overwrite previousState with the
    // present state.
    std::swap(c.flightFrom, c.flightTo);
    c.state = CARD_UNDOING;
    c.flight = 0;
    undoRunning = true;
}

void CSolitaire::UpdateCardFlight(int index, double dt)
{
    CSolitairePlayCard& c = cards[size_t(index)];
    if (!IsFlight(c.state))
        return;
    const double p = FlightStep(c.flight, dt);
    c.flight = p;
    // Past 1 the formulas are not used any more; ArriveCard sets the exact target, so no overshoot
    // is drawn.
    if (p > 1.0) {
        ArriveCard(index);
        return;
    }
    const double bump = 40.0 * std::sin(kPi * p);
    c.x = c.flightFrom.x + (c.flightTo.x - c.flightFrom.x) * p + bump;
    // The cubic lags behind p and even runs slightly backwards at first. At p = 0.5 it is 0.3125 -
    // 0.375 = -0.0625, so a card going from y = 600 to 800 is at 600 - 12.5 + 40 = 627.5.
    c.y = c.flightFrom.y + (c.flightTo.y - c.flightFrom.y) * (2.5 * p * p * p - 1.5 * p * p) + bump;
    c.angle = c.flightFrom.angle + (c.flightTo.angle - c.flightFrom.angle) * p;
    PlaceCard(c);
}

void CSolitaire::ArriveCard(int index)
{
    CSolitairePlayCard& c = cards[size_t(index)];
    c.x = c.flightTo.x;
    c.y = c.flightTo.y;
    c.angle = c.flightTo.angle;
    switch (c.state) {
    case CARD_TO_OPEN:
        moves += 1;
        openPile.push_back(index);
        c.state = CARD_OPEN;
        undoAvailable = true;
        // Tells the undo whether it has to restore the open pile or just the slot.
        lastMoveToOpen = true;
        if (oopsState == 1) {
            // Presses wait for the oops hint only while it is really open:
            // nothing else would end the wait.
            oopsState = TutorialOn() && OpenHint("Hints\\solit_oops.xml", 1) ? 2 : 0;
        }
        break;
    case CARD_TO_SLOT:
        moves += 1;
        c.state = CARD_IN_SLOT;
        undoAvailable = true;
        lastMoveToOpen = false;
        break;
    case CARD_UNDOING:
        moves -= 1;
        // Undoing a move to the open pile takes its card off again, but the pile keeps at least
        // one card. A move to the slot left openIndex alone, so nothing is restored for it.
        if (lastMoveToOpen) {
            if (openPile.size() > 1)
                openPile.pop_back();
            openIndex = previousOpenIndex;
        }
        // The two tests cover both directions. A card that went from table to slot still is
        // slotCard, and the slot is emptied; one that went from slot to open pile has
        // previousState CARD_IN_SLOT, and the slot gets it back.
        if (slotCard == index)
            slotCard = -1;
        if (c.previousState == CARD_IN_SLOT)
            slotCard = index;
        c.state = c.previousState;
        undoRunning = false;
        undoAvailable = false;
        break;
    default:
        break;
    }
    PlaceCard(c);
    SetCardSlide(c);
    lastMovedIndex = index;
}

// ---------------------------------------------------------------------------
// The update

void CSolitaire::Update(float fdt)
{
    const double dt = double(fdt);
    if (!m_layout)
        return;
    UpdateTutorial(dt);
    UpdateSlotButton(dt);
    clickCooldown = std::max(0.0, clickCooldown - dt);
    // The clock starts with the first landed move and keeps running even if that move is undone.
    if (moves > 0)
        m_playClockRunning = true;
    if (m_playClockRunning)
        m_playTime += dt;

    bool flying = false;
    for (size_t i = 0; i < cards.size(); ++i) {
        UpdateCardFlight(int(i), dt);
        // Read after the card has moved, so a card that landed in this update no longer counts as
        // flying.
        if (cards[i].state == CARD_TO_OPEN || cards[i].state == CARD_TO_SLOT)
            flying = true;
        // The second step of the update changes p alone. If it passes 1, the card lands in the
        // next update.
        if (IsFlight(cards[i].state))
            cards[i].flight = FlightStep(cards[i].flight, dt);
    }
    UpdateUndoButton(flying);
    UpdatePlayable(flying);
    if (Level1Tutorial() && !HintOpen() && !HelpOpen() && !ended) {
        // The half second without a fitting card has to be unbroken: a flight or a playable card
        // sets the clock back to 0. The flag keeps the hint to one showing.
        if (moves > 1 && playable == 0 && !flying) {
            m_tutorial.noFitClock += dt;
            if (m_tutorial.noFitClock > 0.5 && !m_tutorial.noSuitableShown) {
                m_tutorial.noSuitableShown = true;
                OpenHint("Hints\\solit_no_suitable.xml", 0);
            }
        } else {
            m_tutorial.noFitClock = 0;
        }
        // Rank 12 is the ace, the last of the thirteen ranks counted from the two at 0. The hint
        // waits for a playable card and for the previous hint to close.
        if (!m_tutorial.aceShown && playable > 0 && openIndex >= 0 && cards[size_t(openIndex)].value.rank == 12
            && !HintOpen()) {
            m_tutorial.aceShown = true;
            OpenHint("Hints\\solit_ace.xml", 0);
        }
    }
    UpdateEnd(flying, dt);
    if (!m_layout)
        return;
    UpdateStockGlow(flying);
    UpdateTexts();
}

void CSolitaire::UpdateTutorial(double dt)
{
    if (!Level1Tutorial())
        return;
    if (moves == 1 && !m_tutorial.slotHintShown) {
        m_tutorial.slotHintShown = true;
        OpenHint("Hints\\use_slot_to_put_aside.xml", 0);
    }
    if (!HintOpen() && m_tutorial.blinkDelay > 0) {
        m_tutorial.blinkDelay -= dt;
        if (m_tutorial.blinkDelay <= 0) {
            m_tutorial.blinkDelay = 0;
            // 6 pi, three periods of the cosine in UpdateSlotButton, which lowers the phase by 10
            // per second: the blinking takes about 1.9 s.
            m_tutorial.blinkPhase = 18.849555969238281; // three blinks
        }
    }
    const bool slotGlow = (moves == 1 || moves == 7) && !ended && !closing;
    // The element is added or removed only when the wish changes, not at each update.
    if (slotGlow != m_slotGlowShown) {
        m_slotGlowShown = slotGlow;
        if (slotGlow) {
            m_layout->AddPicture(m_glow, SOL_SLOT_GLOW, kSlotX - kPictureMargin, kRowY - kPictureMargin, 2999);
            m_layout->StartFlash(SOL_SLOT_GLOW, kGlowFlashPeriod, 0.2, 1.0);
            m_layout->SortByZ();
        } else {
            m_layout->RemoveElement(SOL_SLOT_GLOW);
        }
    }
    // Holds the clock at about 14 during move 6, so the hint comes roughly one second into move 7.
    // It then restarts from 0 and returns after another 15 s if the player is still at that move.
    if (moves == 6)
        m_tutorial.sequenceClock = 14.0;
    if (moves == 7 && !HintOpen() && m_tutorial.sequenceClock > 15.0) {
        m_tutorial.sequenceClock = 0;
        OpenHint("Hints\\look_you_would_have_sequence.xml", 0);
    }
    if (!HintOpen())
        m_tutorial.sequenceClock += dt;
}

void CSolitaire::UpdateSlotButton(double dt)
{
    m_tutorial.blinkPhase = std::max(0.0, m_tutorial.blinkPhase - 10.0 * dt);
    // The picture is off while the cosine is not positive, which is half of each period, and ends
    // lit when the phase reaches 0.
    const double blink = std::cos(m_tutorial.blinkPhase) > 0 || m_tutorial.blinkPhase == 0 ? 1.0 : 0.0;
    double armed = slotArmed ? blink : 0.0;
    double idle = slotArmed ? 0.0 : blink;
    if (Level1Tutorial() && moves == 0)
        armed = idle = 0.0;
    m_layout->SetAlpha(SOL_SLOT_ARMED, armed);
    m_layout->SetAlpha(SOL_SLOT_IDLE, idle);
}

void CSolitaire::UpdateUndoButton(bool flying)
{
    const bool on = !flying && undoAvailable && !undoRunning;
    m_layout->SetActive(SOL_UNDO, on);
    m_layout->SetAlpha(SOL_UNDO_ON, on ? 1.0 : 0.0);
    m_layout->SetAlpha(SOL_UNDO_OFF, on ? 0.0 : 1.0);
    m_layout->SetAlpha(SOL_UNDO_OFF2, on ? 0.0 : 1.0);
    // Only the top of the open pile is drawn, and the card under it while
    // the move onto it can still be undone.
    const size_t n = openPile.size();
    for (size_t k = 0; k < n; ++k) {
        CSolitairePlayCard& c = cards[size_t(openPile[k])];
        // In a pile of five, the fifth card shows, and the fourth does as well while an undo could
        // lift the fifth off it.
        const bool visible = k + 1 == n || (k + 2 == n && undoAvailable && lastMoveToOpen);
        if (visible == c.pileVisible)
            continue;
        c.pileVisible = visible;
        for (int el : { CARD_EL_SHADOW, CARD_EL_FACE, CARD_EL_PICTURE })
            m_layout->SetAlpha(c.firstId + el, visible ? 1.0 : 0.0);
    }
}

// Recounts the playable cards and brings glows and faces up to date. The count is 0 during a
// flight whatever lies on the table, so readers of playable have to check flying too before they
// take 0 for "no move left".
void CSolitaire::UpdatePlayable(bool flying)
{
    playable = 0;
    const int openRank = openIndex >= 0 ? cards[size_t(openIndex)].value.rank : -1;
    for (CSolitairePlayCard& c : cards) {
        if (c.state != CARD_ON_TABLE && c.state != CARD_IN_SLOT) {
            // A card that has left the table stops glowing.
            if (c.glowing) {
                c.glowing = false;
                m_layout->FadeOutElement(c.firstId + CARD_EL_GLOW, 0.2);
            }
            continue;
        }
        const bool free = IsFree(c);
        const bool fits = CardFits(c.value.rank, openRank);
        const int glow = c.firstId + CARD_EL_GLOW;
        // An armed slot takes any free card, so fitting the open card is not asked for then.
        if (!free || (!fits && !slotArmed) || flying) {
            if (c.glowing) {
                c.glowing = false;
                m_layout->FadeOutElement(glow, 0.2);
            }
        } else {
            ++playable;
            // Cards are counted on all levels, but glow only in the tutorial.
            if (Level1Tutorial() && !c.glowing) {
                c.glowing = true;
                m_layout->SetObject(glow, m_glow);
                m_layout->SetAlpha(glow, 1.0);
                m_layout->StartFlash(glow, kGlowFlashPeriod, 0.0, 1.0);
            }
        }
        // The flag is the opposite of free when it is right, so equality means that the face is
        // out of date. Hidden cards are left to RevealFreeCards.
        if (!c.hidden && c.faceBlocked == free) {
            c.faceBlocked = !free;
            ShowCardFace(c);
        }
    }
}

void CSolitaire::UpdateEnd(bool flying, double dt)
{
    // Judged only when nothing moves: a card in the air is neither on the table nor in the slot,
    // and an undo may still bring it back.
    if (!ended && !closing && !m_skipDialog && !flying && !undoRunning) {
        bool remain = false;
        for (const CSolitairePlayCard& c : cards)
            if (c.state == CARD_ON_TABLE || c.state == CARD_IN_SLOT)
                remain = true;
        // The win is tested first, because a cleared table also has no playable card and would
        // count as lost with an empty stock.
        if (!remain)
            EndGameWon();
        else if (playable == 0 && StockEmpty())
            EndGameLost();
    }
    // winStep goes from 1 to 2 here and to 7 in OnMessage when the dialog has closed; that value
    // then starts the fade below.
    if (winStep == 1) {
        m_winClock += dt;
        if (m_winClock >= 0.5) {
            winStep = 2;
            SoundSample_Play(m_sndFanfare);
            g_profiles->IncSolitaireCompleted();
            m_completeDialog = std::make_unique<CPicturesSet>(this, 130);
            m_completeDialog->Load(kCompleteDialog);
            m_completeDialog->FadeIn(-1);
        }
    }
    // The fade waits for the slide to finish, and m_layoutFading lets it start once. Its end
    // reaches OnMessage as MSG_CLOSED from the layout.
    if ((closing || winStep == 7) && !m_layoutFading && !m_layout->IsShifting()) {
        m_layoutFading = true;
        m_layout->FadeOut(-1);
    }
}

void CSolitaire::UpdateStockGlow(bool flying)
{
    const bool on = Level1Tutorial() && moves >= 6 && moves != 7 && playable == 0 && !flying && !StockEmpty() && !ended;
    if (on) {
        // The glow sits on the top card, at the same 3 per card as in PressStock. An undone draw
        // lies above the pile, so its place wins.
        double x = pileX + 3.0 * double(stock.empty() ? 0 : stock.size() - 1);
        for (const CSolitairePlayCard& c : cards)
            if (c.state == CARD_DRAWN)
                x = c.x;
        m_layout->SetElementPosition(SOL_STOCK_GLOW, x - kPictureMargin, kRowY - kPictureMargin, -1, -1);
        // The position follows the shrinking pile at each update, but the flash starts only when
        // the glow comes on, or it would keep restarting.
        if (!m_stockGlowOn) {
            m_layout->SetAlpha(SOL_STOCK_GLOW, 1.0);
            m_layout->StartFlash(SOL_STOCK_GLOW, kGlowFlashPeriod, 0.0, 1.0);
        }
    } else if (m_stockGlowOn) {
        m_layout->StopFlash(SOL_STOCK_GLOW);
        m_layout->SetAlpha(SOL_STOCK_GLOW, 0.0);
    }
    m_stockGlowOn = on;
}

void CSolitaire::UpdateTexts()
{
    const int coins = g_profiles->GetCoins();
    // The text is rebuilt only when the number of coins has changed.
    if (coins == m_shownCoins)
        return;
    m_shownCoins = coins;
    char text[32];
    std::snprintf(text, sizeof text, "%d", coins);
    m_layout->SetText(SOL_TEXT_BLANK, " ");
    m_layout->SetText(SOL_TEXT_COINS, text);
}
