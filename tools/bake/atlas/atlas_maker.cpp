/*
 * The atlas maker.
 *
 * Shelf packing: pictures sorted by height go left to right in rows; every
 * power-of-two width up to the limit is tried and the smallest atlas wins.
 * The definition is printed by TinyXML and parsed back by the game's own
 * XML helper before it is written.
 */
#include "tools/bake/atlas/atlas_maker.h"

#include <algorithm>
#include <set>

#include "services/resources/xml_helper.h"

namespace {

// Reports through a null-tolerant pointer, so callers that only need the false result may pass
// null for the text.
void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// One trial layout. PackAtlas makes one of these for each width it tries and keeps the best;
// regions run parallel to the sorted order, index for index, and the pixel copy relies on that.
struct Placement {
    std::vector<AtlasRegion> regions;
    int width = 0, height = 0;
};

// Shelf packing into the width; false when a picture is too wide.
bool PackShelves(const std::vector<const AtlasPicture*>& order, int width, int pad, Placement* out)
{
    out->regions.clear();
    out->width = width;
    int x = pad, y = pad, shelf = 0;
    for (const AtlasPicture* p : order) {
        int w = p->image.width, h = p->image.height;
        // A picture needs padding on both sides. This test also guarantees that the wrap below
        // never starts a second row for a picture that cannot fit an empty one.
        if (w + 2 * pad > width)
            return false;
        // With width 128 and padding 2, two 64 by 64 pictures give x = 2, then 68; 68 + 64 + 2
        // exceeds 128, so the second moves to x = 2, y = 68, and the height ends as 134.
        if (x + w + pad > width) {
            y += shelf + pad;
            x = pad;
            shelf = 0;
        }
        out->regions.push_back({p->name, x, y, w, h});
        x += w + pad;
        // Tracked for each row, so the packing stays correct whatever order the pictures come in;
        // sorting by height only reduces the waste.
        shelf = std::max(shelf, h);
    }
    out->height = y + shelf + pad;
    return true;
}

} // namespace

bool PackAtlas(const std::vector<AtlasPicture>& pictures, const AtlasSpec& spec, AtlasResult* out, std::string* error)
{
    if (pictures.empty()) {
        SetError(error, "atlas " + spec.atlasName + ": no pictures");
        return false;
    }
    if (spec.atlasName.empty()) {
        SetError(error, "atlas without a name");
        return false;
    }
    // Negative padding counts as zero.
    const int pad = std::max(spec.padding, 0);
    std::set<std::string> names;
    std::vector<const AtlasPicture*> order;
    for (const AtlasPicture& p : pictures) {
        // The pixel count must match the size exactly, because the copy loop further down indexes
        // pixels from the width and height alone.
        if (p.image.width <= 0 || p.image.height <= 0 ||
            p.image.pixels.size() != static_cast<size_t>(p.image.width) * static_cast<size_t>(p.image.height)) {
            SetError(error, "atlas " + spec.atlasName + ": picture \"" + p.name + "\" is empty");
            return false;
        }
        if (p.name.empty() || !names.insert(p.name).second) {
            SetError(error, "atlas " + spec.atlasName + ": picture name \"" + p.name + "\" empty or repeated");
            return false;
        }
        // These are pointers into the caller's vector, so they hold only while this call runs.
        order.push_back(&p);
    }
    // Names are unique by now, so the name settles every tie and the layout does not depend on the
    // order in which the caller listed the pictures.
    std::stable_sort(order.begin(), order.end(), [](const AtlasPicture* a, const AtlasPicture* b) {
        if (a->image.height != b->image.height)
            return a->image.height > b->image.height;
        if (a->image.width != b->image.width)
            return a->image.width > b->image.width;
        return a->name < b->name;
    });

    Placement best;
    bool found = false;
    std::vector<int> widths;
    // The strict comparison keeps the limit from being listed twice. The limit itself need not be
    // a power of two: 100 gives 32, 64 and 100.
    for (int w = 32; w < spec.maxWidth; w *= 2)
        widths.push_back(w);
    widths.push_back(spec.maxWidth);
    for (int w : widths) {
        Placement p;
        if (!PackShelves(order, w, pad, &p) || p.height > spec.maxHeight)
            continue;
        long long area = static_cast<long long>(p.width) * p.height;
        // Computed in 64 bits so that large limits do not overflow int. Two 64 by 64 pictures with
        // padding 2 take 128 * 134 = 17152 at width 128 and 256 * 68 = 17408 at width 256, so 128
        // wins. On a tie the earlier, narrower width stays.
        long long bestArea = static_cast<long long>(best.width) * best.height;
        if (!found || area < bestArea) {
            best = std::move(p);
            found = true;
        }
    }
    if (!found) {
        SetError(error, "atlas " + spec.atlasName + ": the pictures do not fit " + std::to_string(spec.maxWidth) +
                            " by " + std::to_string(spec.maxHeight));
        return false;
    }

    out->image = BakeImage(best.width, best.height, 0);
    // Extrusion takes at most half the padding from either side of a gap, so neighbouring borders
    // cannot overwrite each other or leave the image. With padding 2, a 64 wide picture at x = 2
    // fills columns 1 to 66, and the next picture's border starts at 67.
    const int extrude = pad / 2;
    for (size_t i = 0; i < best.regions.size(); ++i) {
        const AtlasRegion& r = best.regions[i];
        const BakeImage& src = order[i]->image;
        for (int dy = -extrude; dy < r.h + extrude; ++dy) {
            // Clamping the source coordinate repeats the nearest edge pixel outside the picture,
            // corners included.
            int sy = std::clamp(dy, 0, r.h - 1);
            for (int dx = -extrude; dx < r.w + extrude; ++dx) {
                int sx = std::clamp(dx, 0, r.w - 1);
                out->image.At(r.x + dx, r.y + dy) = src.At(sx, sy);
            }
        }
    }

    TiXmlDocument doc;
    TiXmlElement pack("texpack");
    pack.SetAttribute("file", spec.atlasName.c_str());
    for (const AtlasRegion& r : best.regions) {
        TiXmlElement t("texture");
        t.SetAttribute("name", r.name.c_str());
        t.SetAttribute("x", r.x);
        t.SetAttribute("y", r.y);
        t.SetAttribute("w", r.w);
        t.SetAttribute("h", r.h);
        // TinyXML inserts a copy, so the local element may go out of scope.
        pack.InsertEndChild(t);
    }
    doc.InsertEndChild(pack);
    out->xml = XmlPrint(doc);
    TiXmlDocument check;
    if (!XmlParse(check, out->xml.data(), out->xml.size()) || !check.FirstChildElement("texpack")) {
        SetError(error, "atlas " + spec.atlasName + ": the definition does not parse back");
        return false;
    }
    // Moved last, since the pixel copy and the XML both read from best.
    out->regions = std::move(best.regions);
    return true;
}

bool MakeAtlas(const std::vector<AtlasPicture>& pictures, const AtlasSpec& spec, const std::string& outPng,
               const std::string& outXml, std::string* error, AtlasResult* result)
{
    AtlasResult local;
    // Callers that do not want the result still need somewhere to pack into.
    AtlasResult* r = result ? result : &local;
    if (!PackAtlas(pictures, spec, r, error))
        return false;
    // Nothing is written until packing has succeeded; the PNG goes first, and the definition
    // follows only if that worked.
    if (!BakeWritePng(r->image, outPng, error))
        return false;
    return BakeWriteFile(outXml, r->xml.data(), r->xml.size(), error);
}
