/*
 * The table of screen kinds and the town's maker. The screens' adapters go
 * here as the screens arrive (see screens.h).
 */
#include "shell/screens.h"

ScreenKindEntry g_screenKinds[SCREEN_KINDS] = {
    { "match-3", RESULT_M3, nullptr },
    { "solitaire", RESULT_SOLITAIRE, nullptr },
    { "mahjong", RESULT_MAHJONG, nullptr },
    { "hidden object", RESULT_HOG, nullptr },
    { "find the difference", RESULT_FTD, nullptr },
};

std::unique_ptr<CCity> (*g_makeCity)(CMessage* owner) = nullptr;

int ScreenKindOfResult(int code)
{
    for (int k = 0; k < SCREEN_KINDS; ++k)
        if (g_screenKinds[k].resultCode == code)
            return k;
    return -1;
}
