#ifndef MINIGAMES_MAHJONG_MHJ_LOCAL_H
#define MINIGAMES_MAHJONG_MHJ_LOCAL_H
/*
 * Inside the mahjong screen: its samples and pictures, shared by its files
 * (mhj.cpp: start, messages and the frame; mhj_play.cpp: presses, the slot,
 * undo and the hint; mhj_draw.cpp: the tiles and arrows).
 */
#include "minigames/mahjong/mhj.h"

class CSoundSample;
class CTexture;

// The screen's effects (the sound manager's; any may be null).
struct CMhj::Samples {
    CSoundSample* good = nullptr;       // a selection, a swap
    CSoundSample* incorrect = nullptr;  // a press on a blocked tile
    CSoundSample* combo = nullptr;      // a match
    CSoundSample* fanfare = nullptr;    // won
    CSoundSample* hint = nullptr;       // the hint button
    CSoundSample* spawn = nullptr;      // each deal
    CSoundSample* canUseHint = nullptr; // the hint recharged
    CSoundSample* click = nullptr;      // arrows dismissed
};

// The screen's pictures (the resource cache's; any may be null).
struct CMhj::Pictures {
    CTexture* symbols[MHJ_KINDS] = {}; // by kind
    CTexture* body = nullptr;
    CTexture* gloss = nullptr;
    CTexture* topEffect = nullptr;
    CTexture* shade = nullptr;
    CTexture* selection = nullptr;
    CTexture* arrow = nullptr;
};

// Tiles are hit inside this box of their picture.
constexpr double kMhjHitLeft = 20, kMhjHitTop = 6, kMhjHitRight = 95, kMhjHitBottom = 83;

#endif
