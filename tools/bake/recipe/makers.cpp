// The table of makers written in C++ for <Make maker="..."> elements. A
// later maker adds its entry here and its code in a folder of its own.
#include <cstring>

#include "tools/bake/cards/card_maker.h"
#include "tools/bake/city/city_maker.h"
#include "tools/bake/match3/m3_scene_maker.h"
#include "tools/bake/hog/hog_makers.h"
#include "tools/bake/recipe/recipe_local.h"

namespace bake {

namespace {

const Maker kMakers[] = {
    {"cards", 1, CardOutputs, MakeCards},
    {"city", 1, CityOutputs, MakeCity},
    {"m3_scene", 1, M3SceneOutputs, MakeM3Scene},
    // The picture games' levels (tools/bake/hog).
    {"hog_levels", 1, HogLevelOutputs, MakeHogLevels},
    {"ftd_levels", 1, FtdLevelOutputs, MakeFtdLevels},
    {nullptr, 0, nullptr, nullptr},
};

} // namespace

const Maker* FindMaker(const std::string& name)
{
    for (const Maker& m : kMakers)
        if (m.name && name == m.name)
            return &m;
    return nullptr;
}

} // namespace bake
