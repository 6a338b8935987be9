// The table of makers written in C++ for <Make maker="..."> elements. A
// later maker adds its entry here and its code in a folder of its own.
#include <cstring>

#include "tools/bake/city/city_maker.h"
#include "tools/bake/recipe/recipe_local.h"

namespace bake {

namespace {

const Maker kMakers[] = {
    {"city", 1, CityOutputs, MakeCity},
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
