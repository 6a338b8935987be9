/*
 * The lightning description and the effect: reading ".lfx" files, the noise
 * tables, the path and the list of main bolts. The bolts themselves are in
 * lightning_bolt.cpp.
 */
#include "effects/lightning.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effects/lightning_local.h"
#include "engine/engine.h"
#include "services/resources/resource_cache.h"
#include "services/resources/xml_helper.h"

namespace {

// One attribute of the file with the field it fills (exactly one of d, i).
struct LfxField {
    // The string is borrowed, so whatever holds it must outlive the entry.
    const char* name;
    double* d;
    int* i;
};

// A colour channel above 255, compared as unsigned so that a negative one
// counts as above, becomes 255.
uint32_t Channel(int v)
{
    return uint32_t(v) > 255u ? 255u : uint32_t(v);
}

// The value of one noise-table draw: -1 .. 255/256.
double Draw()
{
    // Only the low nine bits count, so each value is a multiple of 1/256 and exactly 0 can turn up
    // (r = 256); Start has to guard its vectors against that.
    int r = g_engine->Random_Int(0, 65535);
    return double((r & 511) - 256) / 256.0;
}

// Lattice cell and offset of one noise coordinate.
void Lattice(double v, int* b0, int* b1, double* r0, double* r1)
{
    // Adding 4096, a multiple of 256, leaves the masked cell unchanged but makes the truncation
    // round down for v from -4096 up. For v = -0.25, t is 4095.75, so the cell is 255, its
    // neighbour wraps to 0, and the offsets are 0.75 and -0.25.
    double t = v + 4096.0;
    double whole = std::trunc(t);
    // Converting NaN, an infinity or a value beyond the range of long long to an integer is
    // undefined, so such a coordinate is treated as cell 0, offset 0.
    if (!std::isfinite(t) || std::fabs(whole) >= 9.0e18) {
        whole = 0.0;
        t = 0.0;
    }
    *b0 = int(static_cast<long long>(whole) & 255);
    *b1 = (*b0 + 1) & 255;
    *r0 = t - whole;
    *r1 = *r0 - 1.0;
}

double SCurve(double r) { return r * r * (3.0 - 2.0 * r); }

double Lerp(double t, double a, double b) { return a + t * (b - a); }

} // namespace

bool CLightningParams::Read(const TiXmlElement* e)
{
    if (!e)
        return false;

    // The order of this table is the order of reading, and values go straight into the members. It
    // therefore decides which bad attribute is hit first and which members have changed by then.
    std::vector<LfxField> fields = {
        { "brushPointStep", &brushPointStep, nullptr },
        { "childFilterMinLengthChildParentRatio", &childFilterMinLengthChildParentRatio, nullptr },
        { "childFilterMinLengthChildRootRatio", &childFilterMinLengthChildRootRatio, nullptr },
        { "childFilterMinLengthAbsoluteValue", &childFilterMinLengthAbsoluteValue, nullptr },
        { "childFilterMinTipFadeAlpha", &childFilterMinTipFadeAlpha, nullptr },
        { "childFilterMinTipFadeThickness", &childFilterMinTipFadeThickness, nullptr },
        { "detachedChildFilterMinLengthChildRootRatio", &detachedChildFilterMinLengthChildRootRatio, nullptr },
        { "detachedChildFilterMinLengthAbsoluteValue", &detachedChildFilterMinLengthAbsoluteValue, nullptr },
        { "detachedChildFilterMinTipFadeAlpha", &detachedChildFilterMinTipFadeAlpha, nullptr },
        { "detachedChildFilterMinTipFadeThickness", &detachedChildFilterMinTipFadeThickness, nullptr },
        { "childrenMaxGenerations", &childrenMaxGenerations, nullptr },
        { "childrenMaxDetachedGenerations", &childrenMaxDetachedGenerations, nullptr },
        { "childrenProbability", &childrenProbability, nullptr },
        { "childrenProbabilityDecay", &childrenProbabilityDecay, nullptr },
        { "childrenDetachedProbability", &childrenDetachedProbability, nullptr },
        { "childrenDetachedProbabilityDecay", &childrenDetachedProbabilityDecay, nullptr },
        { "childrenMaxCount", &childrenMaxCount, nullptr },
        { "childrenMaxCountDecay", &childrenMaxCountDecay, nullptr },
        { "childrenMaxDetachedCount", &childrenMaxDetachedCount, nullptr },
        { "childrenMaxDetachedCountDecay", &childrenMaxDetachedCountDecay, nullptr },
        { "detachedChildrenLengthDecay", &detachedChildrenLengthDecay, nullptr },
        { "detachedChildrenAngleVariation", &detachedChildrenAngleVariation, nullptr },
        { "childrenLifeSpanMin", &childrenLifeSpanMin, nullptr },
        { "childrenLifeSpanMax", &childrenLifeSpanMax, nullptr },
        { "detachedChildrenLifeSpanMin", &detachedChildrenLifeSpanMin, nullptr },
        { "detachedChildrenLifeSpanMax", &detachedChildrenLifeSpanMax, nullptr },
        { "smallHarmonicAmplitudeMultiplier", &smallHarmonicAmplitudeMultiplier, nullptr },
        { "bigHarmonicAmplitudeMultiplier", &bigHarmonicAmplitudeMultiplier, nullptr },
        { "bigHarmonicWavelengthMultiplier", &bigHarmonicWavelengthMultiplier, nullptr },
        { "bigHarmonicSpeedMultiplier", &bigHarmonicSpeedMultiplier, nullptr },
        { "smallHarmonicSpeedMultiplier", &smallHarmonicSpeedMultiplier, nullptr },
        { "baseAlpha", &baseAlpha, nullptr },
        { "baseAlphaDecay", &baseAlphaDecay, nullptr },
        { "thickness", &thickness, nullptr },
        { "thicknessDecay", &thicknessDecay, nullptr },
        { "stepPerLength", &stepPerLength, nullptr },
        { "smoothPoint1", &smoothPoint1, nullptr },
        { "smoothPoint2", &smoothPoint2, nullptr },
        { "smoothMaxSmoothing1", &smoothMaxSmoothing1, nullptr },
        { "smoothMaxSmoothing2", &smoothMaxSmoothing2, nullptr },
        { "childSmoothPoint1", &childSmoothPoint1, nullptr },
        { "childSmoothPoint2", &childSmoothPoint2, nullptr },
        { "childSmoothMaxSmoothing1", &childSmoothMaxSmoothing1, nullptr },
        { "childSmoothMaxSmoothing2", &childSmoothMaxSmoothing2, nullptr },
        { "branchAppearTime", &branchAppearTime, nullptr },
        { "branchDisappearTime", &branchDisappearTime, nullptr },
        { "thicknessFadePoint1", &thicknessFadePoint1, nullptr },
        { "thicknessFadeMax", &thicknessFadeMax, nullptr },
        { "alphaFadePoint1", &alphaFadePoint1, nullptr },
        { "alphaFadeMax", &alphaFadeMax, nullptr },
        { "colorR", nullptr, &colorR },
        { "colorG", nullptr, &colorG },
        { "colorB", nullptr, &colorB },
    };
    // The generation tables, each numbered 1 to 4 in the file.
    const struct {
        const char* prefix;
        double* table;
    } tables[] = {
        { "childGenThickness", childGenThickness },
        { "childGenBaseAlpha", childGenBaseAlpha },
        { "childGenProbability", childGenProbability },
        { "childGenDetachedProbability", childGenDetachedProbability },
        { "detachedChildGenThickness", detachedChildGenThickness },
        { "detachedChildGenBaseAlpha", detachedChildGenBaseAlpha },
        { "detachedChildGenProbability", detachedChildGenProbability },
        { "detachedChildGenDetachedProbability", detachedChildGenDetachedProbability },
    };
    // Owns the built names that the entries in fields point into, so it has to live until the
    // reading loop is done. All 32 (8 tables of 4) are added before any c_str() is taken, because
    // a later reallocation could leave those pointers dangling.
    std::vector<std::string> names;
    names.reserve(32);
    for (const auto& t : tables)
        for (int g = 0; g < 4; ++g)
            names.push_back(std::string(t.prefix) + char('1' + g));
    // Walks the names in the same nested order that built them, which is what pairs each name with
    // its slot: names[6] is "childGenBaseAlpha3" and fills childGenBaseAlpha[2].
    size_t n = 0;
    for (const auto& t : tables)
        for (int g = 0; g < 4; ++g)
            fields.push_back({ names[n++].c_str(), &t.table[g], nullptr });
    fields.push_back({ "initialBranchCount", nullptr, &initialBranchCount });

    // Every double finite (the bolts hold what they make of a huge one
    // where it becomes a count, see CLightningEffect), every int whole (the
    // colour packing takes any int).
    for (const LfxField& f : fields) {
        bool ok = f.d ? XmlRequireDouble(e, f.name, f.d, -DBL_MAX, DBL_MAX)
                      : XmlRequireInt(e, f.name, f.i, INT_MIN, INT_MAX);
        if (!ok)
            return false;
    }
    // The points and brush points of a bolt are spaced by these; 0 or less
    // would divide by zero or never end.
    const struct {
        const char* name;
        double value;
    } steps[] = { { "stepPerLength", stepPerLength }, { "brushPointStep", brushPointStep } };
    for (const auto& step : steps) {
        // Written as a negated comparison so that NaN would be refused too. By now all the numbers
        // have been stored, so a refusal here leaves them changed but the texture as it was.
        if (!(step.value > 0.0)) {
            XmlLogRefusal(e, step.name, "not above 0");
            return false;
        }
    }

    const char* tex = e->Attribute("Tex");
    if (!tex)
        return false;
    // Stored before the lookup, so a failed lookup leaves the new name beside a null texture.
    textureName = tex;
    texture = g_resourceCache ? g_resourceCache->GetTexture(tex, false) : nullptr;
    if (!texture)
        return false;
    // Colours of 300, 128 and -1 pack to 0xFF80FF.
    color = Channel(colorR) << 16 | Channel(colorG) << 8 | Channel(colorB);
    return true;
}

CLightningEffect::CLightningEffect() = default;

CLightningEffect::~CLightningEffect() = default;

bool CLightningEffect::Load(const char* name)
{
    if (!name)
        return false;
    char* text = CResourceCache::LoadTextFile(name);
    if (!text)
        return false;
    TiXmlDocument doc;
    bool parsed = XmlParse(doc, text, std::strlen(text), name);
    // The buffer is ours to release, and doing it before the result is checked covers both
    // outcomes. The document is still used below, so it must not refer to this text.
    std::free(text);
    if (!parsed)
        return false;
    // Without the element the pointer is null, which Read answers with false.
    return params.Read(doc.FirstChildElement("lightningFX"));
}

// Needs g_engine and parameters already read. The noise tables and the path are filled before any
// bolt is made, because a main bolt takes its points from the path and displaces them with the
// noise as it is initialised.
void CLightningEffect::Start(double x0, double y0, double x1, double y1, double smallAmplitude)
{
    smallAmplitudeOverride = smallAmplitude > 0.0 ? smallAmplitude : 0.0;

    // Each index takes six draws: one for grad1, two for grad2, three for grad3. With the 255 of
    // the shuffle that makes 1791, and reordering any of them changes what a seeded run shows.
    for (int i = 0; i < 256; ++i) {
        perm[i] = i;
        grad1[i] = Draw();
        double gx = Draw(), gy = Draw();
        // A zero vector cannot be normalised; this one becomes (1, 0).
        if (gx == 0.0 && gy == 0.0)
            gx = 0.5;
        double len = std::sqrt(gx * gx + gy * gy);
        grad2[i][0] = gx / len;
        grad2[i][1] = gy / len;
        double hx = Draw(), hy = Draw(), hz = Draw();
        // Tests only hx and hy, so hy is set whatever hz is; the length below can then never be 0.
        if (hx == 0.0 && hy == 0.0)
            hy = 0.5;
        len = std::sqrt(hx * hx + hy * hy + hz * hz);
        grad3[i][0] = hx / len;
        grad3[i][1] = hy / len;
        grad3[i][2] = hz / len;
    }
    // Shuffles by swapping, so perm still holds each of 0 to 255 exactly once. The partner is
    // drawn from the whole table, not just from the entries up to i.
    for (int i = 255; i > 0; --i) {
        int j = g_engine->Random_Int(0, 65535) & 255;
        int k = perm[i];
        perm[i] = perm[j];
        perm[j] = k;
    }
    // Repeats the tables past 256 so that Noise2 can index with a sum of two values up to 255 each
    // (at most 510) without masking. The last two passes read entries 256 and 257, which the first
    // two wrote.
    for (int i = 0; i < 258; ++i) {
        perm[256 + i] = perm[i];
        grad1[256 + i] = grad1[i];
        grad2[256 + i][0] = grad2[i][0];
        grad2[256 + i][1] = grad2[i][1];
        grad3[256 + i][0] = grad3[i][0];
        grad3[256 + i][1] = grad3[i][1];
        grad3[256 + i][2] = grad3[i][2];
    }

    // The shift is added to the end point where it stands: an end 3 right and 4 below the start
    // lands 13 right and 14 below. Whatever the direction, the two are then more than 10 apart by
    // the same measure.
    if (std::fabs(x0 - x1) + std::fabs(y0 - y1) < 10.0) {
        x1 += 10.0;
        y1 += 10.0;
    }
    path.points.clear();
    // Both ends are entered twice, so all the control points lie on one line and the path stays
    // straight.
    path.points.push_back({ float(x0), float(y0) });
    path.points.push_back({ float(x0), float(y0) });
    path.points.push_back({ float(x1), float(y1) });
    path.points.push_back({ float(x1), float(y1) });
    // The path is built before its length is taken; the list was cleared first, so a restart
    // replaces the old path while earlier bolts stay.
    path.Build();
    pathLength = path.Length();

    // Branches use up the same budget: with 98 bolts alive and a count of 5, two are made. A count
    // of 0 or less makes none.
    for (int i = 0; i < params.initialBranchCount && liveBolts < kMaxBolts; ++i) {
        auto bolt = std::make_unique<CLightningBolt>();
        // The effect is set and the place counted together, before Init, because the bolt's
        // destructor gives a place back.
        bolt->effect = this;
        ++liveBolts;
        bolt->Init(this, 0);
        bolts.push_back(std::move(bolt));
    }
}

void CLightningEffect::Update(double dt)
{
    // The index stays put after an erase, since the next bolt has moved into that slot. Erasing
    // keeps the drawing order of the rest and destroys the bolt with its branches, which frees
    // their places.
    for (size_t i = 0; i < bolts.size();) {
        bolts[i]->Update(dt);
        if (bolts[i]->IsFinished())
            bolts.erase(bolts.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void CLightningEffect::Render(double alpha) const
{
    // The offset is applied only while drawing, so changing it moves the whole effect without
    // touching any stored point.
    for (const auto& bolt : bolts)
        bolt->Render(alpha, offsetX, offsetY);
}

// Blends the pulls of the four lattice corners around the point. The result is 0 at every lattice
// point, because the offset to the one corner with weight is 0 there, and the pattern repeats
// every 256 units along each axis.
double CLightningEffect::Noise2(double vx, double vy) const
{
    int bx0, bx1, by0, by1;
    double rx0, rx1, ry0, ry1;
    Lattice(vx, &bx0, &bx1, &rx0, &rx1);
    Lattice(vy, &by0, &by1, &ry0, &ry1);

    // Hashes each corner in two steps, column first and then row, into an index for its gradient.
    int i = perm[bx0];
    int j = perm[bx1];
    int b00 = perm[i + by0];
    int b10 = perm[j + by0];
    int b01 = perm[i + by1];
    int b11 = perm[j + by1];

    double sx = SCurve(rx0);
    double sy = SCurve(ry0);
    // Each corner contributes the dot product of its gradient with the offset from that corner to
    // the point; rx1 and ry1 are the offsets from the far side, hence negative or 0 within the
    // cell.
    double u = rx0 * grad2[b00][0] + ry0 * grad2[b00][1];
    double v = rx1 * grad2[b10][0] + ry0 * grad2[b10][1];
    double a = Lerp(sx, u, v);
    u = rx0 * grad2[b01][0] + ry1 * grad2[b01][1];
    v = rx1 * grad2[b11][0] + ry1 * grad2[b11][1];
    double b = Lerp(sx, u, v);
    // Here a is the blend along the by0 row and b along the by1 row; at the centre of a cell all
    // four corners weigh a quarter.
    return Lerp(sy, a, b);
}
