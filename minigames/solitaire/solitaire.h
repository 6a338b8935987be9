#ifndef MINIGAMES_SOLITAIRE_SOLITAIRE_H
#define MINIGAMES_SOLITAIRE_SOLITAIRE_H
/*
 * The card solitaire.
 *
 * A level's cards lie on the table, some covering others; the player takes
 * them onto one open card, a card fitting when its rank is one above or one
 * below the open card's (ace and two count as neighbours, anything fits a
 * joker). When nothing fits, a new open card comes from the stock. One free
 * card may be put aside into the slot and played later, and the last move
 * can be undone. Level 1 is led by a scripted tutorial.
 *
 * "graph\Cards\Layout.xml" holds the layouts of levels 1 to 50: each table
 * card with its place, turn and the cards that lie on it, and optionally a
 * fixed value, a fixed stock and a seed. CSolitaire::Deal orders the table
 * cards so that they can be taken one after the other and gives them a
 * chain of neighbouring values, so every deal can be cleared; a level with a
 * seed deals the same cards every time.
 *
 * The screen is a CMessage started by its owner (the main menu), which
 * forwards presses, moves and updates to it. The cards are elements of the
 * screen's layout, "dialogs\solitaire.xml"; the screen draws nothing itself.
 * When it has faded out it reports SOLITAIRE_RESULT to the owner (sender
 * null), which reads skippedFlag and deletes it.
 *
 * Positions are virtual-screen pixels (1366 by 768), times seconds, angles
 * radians on the play cards and degrees in the layout file. Main thread only.
 */
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "gui/message.h"

class CHelp;
class CHint;
class CPicturesSet;
class CSoundSample;
class CTexture;

enum {
    CARD_SUITS = 4,        // clubs, diamonds, hearts, spades
    CARD_RANKS = 13,       // 2 .. 10, J, Q, K, A
    CARD_RANK_JOKER = 13,
    SOLITAIRE_LEVELS = 50,
    SOLITAIRE_DECK = 52,
    // Each table card takes a value from the 52 and the open card one more.
    SOLITAIRE_MAX_TABLE_CARDS = 51,
    // What the screen reports to its owner when it has closed.
    SOLITAIRE_RESULT = 1113,
};

// A card's value: suit 0..3 (clubs, diamonds, hearts, spades) and rank 0..12
// for 2, 3, ..., 10, J, Q, K, A; rank 13 is the joker.
struct CardValue {
    int suit = 0;
    int rank = 0;
    bool operator==(const CardValue&) const = default;
};

// One card of the layout file.
struct CSolitaireCard {
    int x = 0, y = 0;      // top-left corner of the 100 by 150 card, before centring
    int num = 0;           // the number other cards' blocked_with name
    int angle = 0;         // degrees, clockwise
    int finish = 0;        // deck cards: non-zero keeps the stock's order until it is drawn
    int hidden = 0;        // shows its back until nothing lies on it
    bool hasValue = false; // the layout fixes its value
    CardValue value;
    std::vector<int> blockedWith; // numbers of the cards that lie on this one
};

// The layout of one level.
struct CSolitaireLayout {
    bool defined = false;
    int seed = 0;                       // 0: a random deal
    std::vector<CSolitaireCard> deck;   // the stock, in drawing order
    std::vector<CSolitaireCard> table;  // in file order
};

// Where a play card is.
enum ESolitaireCardState {
    CARD_UNORDERED = 0, // not yet in the removal order (during the deal), or never
    CARD_ORDERED = 1,   // in the removal order (during the deal)
    CARD_ON_TABLE = 2,
    CARD_OPEN = 3,      // on the open pile
    CARD_TO_OPEN = 4,   // flying to the open pile
    CARD_DRAWN = 5,     // a drawn card an undo laid back on the stock
    CARD_TO_SLOT = 6,   // flying into the slot
    CARD_IN_SLOT = 7,
    CARD_UNDOING = 8,   // flying back for an undo
};

// A position and turn (radians).
struct CardPlace {
    double x = 0, y = 0, angle = 0;
};

// A card on the screen: the table cards first, then the open card and each
// card drawn from the stock.
struct CSolitairePlayCard {
    CardValue value;        // what it shows
    int state = CARD_UNORDERED;
    int previousState = 0;  // the state before the current flight
    int num = 0;            // layout number, 0 for stock cards
    std::vector<int> blockedWith;
    int firstId = 0;        // the first of its seven element ids, 0 for none
    double x = 0, y = 0, angle = 0;
    bool hidden = false;
    double flight = 0;      // 0..1 through the current flight
    CardPlace flightTo, flightFrom;
    bool hasValue = false;  // the layout fixed its value
    CardValue fixedValue;
    bool glowing = false;   // its glow flashes (level-1 tutorial)
    bool faceBlocked = false; // shows the face of a card something lies on
    bool pileVisible = true;  // drawn (cards deep in the open pile are not)
    int z = 0;              // the drawing height of its face; higher lies on top
};

class CSolitaire : public CMessage {
public:
    CSolitaire();
    // Deletes the dialogs, the layout and every play card.
    ~CSolitaire() override;
    CSolitaire(const CSolitaire&) = delete;
    CSolitaire& operator=(const CSolitaire&) = delete;

    // Opens the screen for a level (1..50): reads the layouts, deals, slides
    // the table in and starts the music. owner gets SOLITAIRE_RESULT.
    void Start(CMessage* owner, int level);
    // The layout's buttons, the dialogs' buttons and their fading.
    void OnMessage(int code, CPicturesSet* sender) override;
    // Presses on the table and on the stock (virtual-screen coordinates).
    void OnMouseDown(double x, double y);
    void OnMouseUp(double x, double y);
    void OnMouseMove(double x, double y);
    void Update(float dt);

    // "C", "D", "H" or "S" followed by "2".."10", "J", "Q", "K" or "A".
    // False, with *out untouched, for any other text.
    static bool ParseCardValue(const char* text, CardValue* out);
    // |a - b| is 1, or one is a two and the other an ace.
    static bool RanksAreNeighbours(int a, int b);
    // A card of rank may go on an open card of openRank.
    static bool CardFits(int rank, int openRank);
    // Clears the 50 entries and reads them from the text of a layout file
    // (size bytes). Cards with a bad value, table cards after the 51st and
    // deck cards after the 52nd are skipped with a log line.
    static void ReadLayouts(const char* text, size_t size, CSolitaireLayout* layouts);
    // Reads "graph\Cards\Layout.xml" into layouts.
    void LoadLayouts();
    // Deals the level: the table cards' values, the open card and the stock
    // (Algorithms in the .cpp). again: a retry. With a layout set the cards
    // get their elements.
    void Deal(int level, bool again);

    // A table card is free when no card lying on it is on the table; a card
    // in the slot is always free.
    bool IsFree(const CSolitairePlayCard& card) const;
    // The card under (x, y), the topmost first; -1 for none. Tests cards on
    // the table and in the slot.
    int CardAt(double x, double y) const;
    // True when (x, y) lies on the card turned by its angle about its centre.
    static bool HitsTurnedCard(const CSolitairePlayCard& card, double x, double y);

    // The state of play, read by the owner (skippedFlag) and by tests.
    CSolitaireLayout layouts[SOLITAIRE_LEVELS];
    std::vector<CSolitairePlayCard> cards;
    std::vector<CardValue> stock;  // the last one is drawn next
    std::vector<int> openPile;     // card indices put on the open card, in order
    std::vector<int> removalOrder; // the deal's order of the table cards, first taken first
    int level = 0;
    int openIndex = -1, previousOpenIndex = -1;
    int slotCard = -1;             // index of the card in (or flying into) the slot
    bool slotArmed = false;        // the next free card clicked goes into the slot
    int lastMovedIndex = -1;
    bool undoAvailable = false, undoRunning = false, lastMoveToOpen = false;
    int moves = 0;
    int drawsInARow = 0, jokerThreshold = 1;
    bool jokerGiven = false;
    std::optional<CardValue> finishCard; // the stock keeps its order until this one is drawn
    bool retryMark = false;
    bool blockedProblem = false;   // the last deal could not order every table card
    double clickCooldown = 0;
    int oopsState = 0;             // 0 none; 1 drawn while a card fitted; 2 the oops hint is open
    bool ended = false, won = false, skippedFlag = false, retryChoice = false, closing = false;
    int winStep = 0;
    int openX = 0, pileX = 0, pileTopId = 0;
    int playable = 0;              // cards that can be played now (the last update)

    CPicturesSet* Layout() const { return m_layout.get(); }
    CPicturesSet* CompleteDialog() const { return m_completeDialog.get(); }
    CPicturesSet* NoCardsDialog() const { return m_noCardsDialog.get(); }
    CPicturesSet* SkipDialog() const { return m_skipDialog.get(); }
    CHelp* Help() const { return m_help.get(); }
    CHint* Hint() const { return m_hint.get(); }

private:
    struct Tutorial {
        bool slotHintShown = false;
        bool noSuitableShown = false;
        bool aceShown = false;
        double noFitClock = 0;
        double sequenceClock = 20.0;
        double blinkDelay = 0;
        double blinkPhase = 0;
    };

    // solitaire_deal.cpp
    void ResetPlay();
    void AddCardElements(CSolitairePlayCard& card);
    void AddPile();
    // solitaire_play.cpp
    void PressTable(double x, double y);
    void PressStock(double x, double y);
    void DrawFromStock();
    void SendDrawnCardAgain(int index);
    void StartFlight(int index, int state, const CardPlace& to);
    void UpdateCardFlight(int index, double dt);
    void ArriveCard(int index);
    void StartUndo();
    void PressSlotButton();
    void RaiseCard(CSolitairePlayCard& card);
    void RevealFreeCards();
    void PlaceCard(const CSolitairePlayCard& card);
    void SetCardSlide(const CSolitairePlayCard& card);
    void ShowCardFace(CSolitairePlayCard& card);
    void UpdateTutorial(double dt);
    void UpdateSlotButton(double dt);
    void UpdateUndoButton(bool flying);
    void UpdatePlayable(bool flying);
    void UpdateEnd(bool flying, double dt);
    void UpdateStockGlow(bool flying);
    void UpdateTexts();
    bool AnyFlying() const;
    bool StockEmpty() const;
    bool SomeFreeCardFits() const;
    bool TutorialRefuses(int index) const;
    bool TutorialOn() const;
    bool Level1Tutorial() const { return level == 1 && TutorialOn(); }
    // solitaire_screen.cpp
    void MakeLayout();
    void SlideCardsOut();
    void EndGameWon();
    void EndGameLost();
    void Retry();
    void ReportClosed();
    // False when another hint is open (one at a time).
    bool OpenHint(const char* file, int mode);
    void HideHint();
    bool HintOpen() const;
    void OpenHelp();
    bool HelpOpen() const;
    void HelpMouseMove(double x, double y);
    void LoadResources();
    void ReleaseResources();
    CTexture* CardPicture(const CardValue& value) const;

    CMessage* m_owner = nullptr;
    std::unique_ptr<CPicturesSet> m_layout;
    std::unique_ptr<CPicturesSet> m_completeDialog;
    std::unique_ptr<CPicturesSet> m_noCardsDialog;
    std::unique_ptr<CPicturesSet> m_skipDialog;
    std::unique_ptr<CHelp> m_help;
    std::unique_ptr<CHint> m_hint;
    Tutorial m_tutorial;
    int m_zCounter = 1;      // z of the next element a deal makes
    int m_raiseZ = 3000;     // z of the next raised element, above the pile
    int m_nextFirstId = 70;  // first id of the next card's elements
    double m_winClock = 0;
    double m_playTime = 0;
    bool m_playClockRunning = false;
    bool m_layoutFading = false;
    bool m_stockGlowOn = false;
    bool m_slotGlowShown = false;
    int m_shownCoins = -1;

    CTexture* m_cardPictures[CARD_SUITS][CARD_RANKS] = {};
    CTexture* m_joker = nullptr;
    CTexture* m_back = nullptr;
    CTexture* m_shadow = nullptr;
    CTexture* m_face = nullptr;
    CTexture* m_faceBlocked = nullptr;
    CTexture* m_glow = nullptr;
    CSoundSample* m_sndFalse = nullptr;
    CSoundSample* m_sndTake = nullptr;
    CSoundSample* m_sndDraw = nullptr;
    CSoundSample* m_sndUndo = nullptr;
    CSoundSample* m_sndFanfare = nullptr;
};

// The running solitaire screen, null when there is none.
extern CSolitaire* g_solitaireGame;

#endif
