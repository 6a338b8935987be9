#ifndef SERVICES_PERSISTENCE_STAGE_LIST_H
#define SERVICES_PERSISTENCE_STAGE_LIST_H
/*
 * The campaign's stage table: the ordered steps of "level\levels.xml".
 */
class TiXmlDocument;

enum EStageKind {
    STAGE_LEVEL = 0,
    STAGE_SOLITAIRE = 1,
    STAGE_MAHJONG = 2,
    STAGE_HOG = 3,
    STAGE_FTD = 4,
};

// One campaign step. A zeroed entry is a match-3 stage without a level.
struct CStageEntry {
    EStageKind kind = STAGE_LEVEL;
    // Match-3: its 1-based ordinal among the match-3 stages; mini-game: the
    // game's number.
    int number = 0;
    // Match-3: the level file's number; otherwise 0.
    int levelFile = 0;
    // Match-3: the ordinal again (what a search by ordinal looks at);
    // otherwise 0.
    int m3Ordinal = 0;
};

// The most stages a campaign holds; entries after this many are ignored.
constexpr int kMaxStages = 200;

// Clears stages[0 .. capacity - 1], then fills them in order from the
// "Level", "Solitaire", "Mahjong", "Hog" and "Ftd" children of every
// top-level "Levels" element of doc. Returns the number of entries made
// (at most capacity). Elements without a usable number are skipped.
int StageList_Read(const TiXmlDocument& doc, CStageEntry* stages, int capacity);

#endif
