#ifndef MINIGAMES_SOLITAIRE_SOLITAIRE_LOCAL_H
#define MINIGAMES_SOLITAIRE_SOLITAIRE_LOCAL_H
// What the solitaire's files share: names, ids and the screen's geometry.

inline constexpr const char* kLayoutFile = "graph\\Cards\\Layout.xml";
inline constexpr const char* kScreenLayout = "dialogs\\solitaire.xml";
inline constexpr const char* kCompleteDialog = "dialogs\\minigame_complete.xml";
inline constexpr const char* kNoCardsDialog = "dialogs\\no_more_cards.xml";
inline constexpr const char* kSkipDialog = "dialogs\\skip_minigames.xml";

// A card is 100 by 150; every card picture is 120 by 170 with the card in
// its middle, so that the shadow and the glow fit around it and every
// picture of a card turns about the card's centre.
inline constexpr double kCardW = 100.0;
inline constexpr double kCardH = 150.0;
inline constexpr double kPictureMargin = 10.0;

// The bottom row: the open card and the stock at y 525, the slot at 408.
inline constexpr double kRowY = 525.0;
inline constexpr double kSlotX = 408.0;
// Presses below and right of this corner are on the stock.
inline constexpr double kStockAreaX = 587.0;
// Cards right of this slide with the stock when the layout slides.
inline constexpr double kStockSideX = 551.0;
inline constexpr double kStockShift = 300.0;

// The layout's ids.
enum {
    SOL_SKIP = 3,
    SOL_UNDO = 4,
    SOL_SLOT_BUTTON = 5,
    SOL_HELP = 6,
    SOL_UNDO_ON = 10,
    SOL_UNDO_OFF = 11,
    SOL_UNDO_OFF2 = 16,
    SOL_SLOT_ARMED = 13,
    SOL_SLOT_IDLE = 14,
    SOL_TEXT_BLANK = 37,
    SOL_TEXT_COINS = 38,
    SOL_FIRST_CARD_ID = 70,
    SOL_PILE_SHADOW = 1001,
    SOL_PILE_FIRST = 1002,
    SOL_STOCK_GLOW = 3000,
    SOL_SLOT_GLOW = 74000,
};

// A card's elements, from its first id.
enum {
    CARD_EL_SHADOW = 2,
    CARD_EL_FACE = 3,
    CARD_EL_PICTURE = 4,
    CARD_EL_GLOW = 6,
    CARD_ID_STRIDE = 7,
};

// The help page of the solitaire.
enum {
    SOL_HELP_PAGE = 9,
};

#endif
