#ifndef TOOLS_BAKE_ATLAS_ATLAS_MAKER_H
#define TOOLS_BAKE_ATLAS_ATLAS_MAKER_H
/*
 * The atlas maker: packs pictures into one PNG and writes its texture-pack
 * definition, the XML that CResourceCache::LoadTexturePack reads:
 *
 *     <texpack file="graph\m3\pack.png">
 *         <texture name="graph\m3\red.png" x="2" y="2" w="64" h="64"/>
 *     </texpack>
 *
 * Each picture becomes a region found by CResourceCache::GetTexture under
 * its name. The result is the same for the same input: pictures are placed
 * in order of height, then width, then name.
 */
#include <string>
#include <vector>

#include "tools/bake/atlas/png_image.h"

struct AtlasPicture {
    std::string name; // the region's name as the game asks for it
    BakeImage image;
};

struct AtlasSpec {
    std::string atlasName; // the "file" attribute: the atlas as the game loads it
    int maxWidth = 2048;   // limits of the atlas, pixels
    int maxHeight = 2048;
    // Transparent pixels around and between pictures. Half of it (rounded
    // down) repeats each picture's edge pixels, so filtering at a region's
    // border never reaches a neighbour.
    int padding = 2;
};

struct AtlasRegion {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
};

struct AtlasResult {
    BakeImage image;
    std::vector<AtlasRegion> regions; // in the order of the XML
    std::string xml;
};

// Packs in memory. False (and the reason) for no pictures, an empty
// picture, a repeated name, or pictures that do not fit the limits.
bool PackAtlas(const std::vector<AtlasPicture>& pictures, const AtlasSpec& spec, AtlasResult* out,
               std::string* error);
// PackAtlas, then writes the atlas PNG and the definition.
bool MakeAtlas(const std::vector<AtlasPicture>& pictures, const AtlasSpec& spec, const std::string& outPng,
               const std::string& outXml, std::string* error, AtlasResult* result = nullptr);

#endif
