#ifndef EFFECTS_LIGHTNING_H
#define EFFECTS_LIGHTNING_H
/*
 * Lightning: animated electric bolts between two points.
 *
 * A CLightningEffect reads its look from a ".lfx" description (XML, one
 * element "lightningFX" of 86 numbers and a brush texture "Tex"), or copies
 * the parameters of an effect already loaded, and is then started between
 * two points, updated and rendered every frame by its owner, who deletes it
 * when it is no longer wanted: its main bolts never end by themselves.
 *
 * Each bolt is a polyline displaced sideways by two layers of moving 2-D
 * gradient noise, damped towards its ends. Bolts sprout attached branches
 * (following a stretch of their parent) and detached ones (shooting off from
 * one point), which fade in, live a random time, fade out and die. Bolts are
 * drawn as chains of additive brush quads.
 *
 * Every random number comes from the engine's generator (Engine::Random_Int,
 * Engine::Random_Float) in a fixed order, so a seeded run repeats exactly.
 * Positions are in virtual pixels, times in seconds. Main thread only.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/spline.h"

class CLightningEffect;
class CTexture;
class TiXmlElement;

// The description of an effect. Assignment copies everything, the texture
// pointer included (the texture stays the cache's).
struct CLightningParams {
    double brushPointStep = 0;
    double childFilterMinLengthChildParentRatio = 0;
    double childFilterMinLengthChildRootRatio = 0;
    double childFilterMinLengthAbsoluteValue = 0;
    double childFilterMinTipFadeAlpha = 0;
    double childFilterMinTipFadeThickness = 0;
    double detachedChildFilterMinLengthChildRootRatio = 0;
    double detachedChildFilterMinLengthAbsoluteValue = 0;
    double detachedChildFilterMinTipFadeAlpha = 0;
    double detachedChildFilterMinTipFadeThickness = 0;
    double childrenMaxGenerations = 0;
    double childrenMaxDetachedGenerations = 0;
    double childrenProbability = 0;
    double childrenProbabilityDecay = 0;
    double childrenDetachedProbability = 0;
    double childrenDetachedProbabilityDecay = 0;
    double childrenMaxCount = 0;
    double childrenMaxCountDecay = 0;
    double childrenMaxDetachedCount = 0;
    double childrenMaxDetachedCountDecay = 0;
    double detachedChildrenLengthDecay = 0;
    double detachedChildrenAngleVariation = 0;
    double childrenLifeSpanMin = 0;
    double childrenLifeSpanMax = 0;
    double detachedChildrenLifeSpanMin = 0;
    double detachedChildrenLifeSpanMax = 0;
    double smallHarmonicAmplitudeMultiplier = 0;
    double bigHarmonicAmplitudeMultiplier = 0;
    double bigHarmonicWavelengthMultiplier = 0;
    double bigHarmonicSpeedMultiplier = 0;
    double smallHarmonicSpeedMultiplier = 0;
    double baseAlpha = 0;
    double baseAlphaDecay = 0;
    double thickness = 0;
    double thicknessDecay = 0;
    double stepPerLength = 0;
    int initialBranchCount = 0;
    double smoothPoint1 = 0;
    double smoothPoint2 = 0;
    double smoothMaxSmoothing1 = 0;
    double smoothMaxSmoothing2 = 0;
    double childSmoothPoint1 = 0;
    double childSmoothPoint2 = 0;
    double childSmoothMaxSmoothing1 = 0;
    double childSmoothMaxSmoothing2 = 0;
    double branchAppearTime = 0;
    double branchDisappearTime = 0;
    double thicknessFadePoint1 = 0;
    double thicknessFadeMax = 0;
    double alphaFadePoint1 = 0;
    double alphaFadeMax = 0;
    int colorR = 0;
    int colorG = 0;
    int colorB = 0;
    // Index g is for a branch sprouted by a bolt of generation g (0 .. 3);
    // a value that is not negative replaces the decayed one.
    double childGenThickness[4] = {};
    double childGenBaseAlpha[4] = {};
    double childGenProbability[4] = {};
    double childGenDetachedProbability[4] = {};
    double detachedChildGenThickness[4] = {};
    double detachedChildGenBaseAlpha[4] = {};
    double detachedChildGenProbability[4] = {};
    double detachedChildGenDetachedProbability[4] = {};

    uint32_t color = 0;      // 0xRRGGBB, each channel above 255 (or negative) as 255
    std::string textureName; // from "Tex"
    CTexture* texture = nullptr; // the cache's; not owned

    // Reads a "lightningFX" element: the numbers in file order, the first
    // missing or malformed one failing the read (those before it keep their
    // values), then "Tex" and its texture through the resource cache. Also
    // false for a "stepPerLength" or "brushPointStep" of 0 or less. Null
    // gives false.
    bool Read(const TiXmlElement* e);
};

// One point of a bolt.
struct LightningPoint {
    double x, y;        // undisplaced position
    double distance;    // from the bolt's first point
    double nx, ny;      // unit normal
    double fineNoise, coarseNoise;
    double drawX, drawY; // displaced position, what is drawn
    double smoothing;
    double thicknessFactor;
    double alphaFactor;
};

// One bolt or branch. A branch belongs to its parent, a main bolt to its
// effect; freeing a bolt frees its branches.
class CLightningBolt {
public:
    CLightningBolt() = default;
    // Gives its place back to the effect's bolt budget.
    ~CLightningBolt();
    CLightningBolt(const CLightningBolt&) = delete;
    CLightningBolt& operator=(const CLightningBolt&) = delete;

    // Finishes a new bolt: seeds from the generator; a main bolt
    // (generation 0) also takes its values and points from the effect;
    // then the smoothing and the first displacement.
    void Init(CLightningEffect* effect, int generation);
    // Ages, fades and moves the bolt by dt seconds, may sprout branches,
    // and updates and frees its branches.
    void Update(double dt);
    // Draws the bolt, then its attached and its detached branches, faded by
    // alpha and moved by (ox, oy).
    void Render(double alpha, double ox, double oy) const;
    bool IsFinished() const { return finished; }

    double lifeSpan = 0; // seconds; -1 for a main bolt (endless)
    double age = 0;
    bool finished = false;
    double fade = 0;
    double alpha = 0;
    bool detached = false;
    double baseAlpha = 0;
    int pointCount = 0;
    double maxChildren = 0;
    double childProbability = 0;
    double maxDetachedChildren = 0;
    double detachedProbability = 0;
    double thickness = 0;
    double length = 0;
    int seedFine = 0;
    int seedCoarse = 0;
    double phaseFine = 0;
    double phaseCoarse = 0;
    double startOffset[2] = {};
    double endOffset[2] = {};
    int startIndex = 0;
    int endIndex = 0; // -1 for a detached branch
    std::vector<LightningPoint> points;
    int generation = 0;
    std::vector<std::unique_ptr<CLightningBolt>> attached;
    std::vector<std::unique_ptr<CLightningBolt>> detachedChildren;
    CLightningBolt* parent = nullptr;
    CLightningEffect* effect = nullptr;

private:
    void PointsFromPath(Spline2D& path, double pathLength);
    void StraightPoints(double px, double py, double qx, double qy, double len);
    void FadeProfile(double a, double b);
    void SmoothingProfile();
    void Displace();
    void TryAttachedBranch();
    // A branch's counts, chances, thickness and alpha: this bolt's, decayed.
    void InheritDecayed(CLightningBolt& child, const CLightningParams& p) const;
    void TryDetachedBranch();
    void PlainSegment(const LightningPoint& a, const LightningPoint& b, double alpha, double ox, double oy) const;
    void FadedSegment(const LightningPoint& a, const LightningPoint& b, double alpha, double ox, double oy) const;
};

class CLightningEffect {
public:
    // Bounds that keep a hostile description from costing without end:
    // a bolt has at most kMaxBoltPoints points (a longer path spaces them
    // wider than "stepPerLength"), an effect at most kMaxBolts live bolts,
    // main bolts and branches together (a start or a branch attempt beyond
    // that makes no bolt), and a brush segment at most kMaxBrushPoints
    // brush points (a plain one beyond that is not drawn, a faded one only
    // its first point). At most 100,000 points of 96 bytes: under 10 MB.
    static constexpr int kMaxBoltPoints = 1000;
    static constexpr int kMaxBolts = 100;
    static constexpr int kMaxBrushPoints = 1000;

    // Empty texture name, no texture, an empty path, no bolts, offsets 0.
    CLightningEffect();
    ~CLightningEffect();
    CLightningEffect(const CLightningEffect&) = delete;
    CLightningEffect& operator=(const CLightningEffect&) = delete;

    // Reads an ".lfx" file into params. False (no message) when the file
    // is missing, does not parse, has no "lightningFX" element or a read
    // fails.
    bool Load(const char* name);
    // (Re)starts between two points: new noise tables, a straight path
    // (moved to end 10 pixels right and down of its start when the points
    // lie closer than 10 pixels apart by |dx| + |dy|), and
    // "initialBranchCount" new main bolts after those of any earlier start.
    // A positive smallAmplitude replaces the description's fine-noise
    // amplitude.
    void Start(double x0, double y0, double x1, double y1, double smallAmplitude);
    // Moves and ages every bolt; frees finished ones.
    void Update(double dt);
    // Draws every bolt at the offset, faded by alpha.
    void Render(double alpha) const;

    // The 2-D gradient noise over this effect's tables.
    double Noise2(double vx, double vy) const;

    CLightningParams params;
    double smallAmplitudeOverride = 0;
    int perm[514] = {};
    double grad1[514] = {};
    double grad2[514][2] = {};
    double grad3[514][3] = {};
    Spline2D path;
    double pathLength = 0;
    int liveBolts = 0; // bolts of this effect alive now (before bolts: they count down on their way out)
    std::vector<std::unique_ptr<CLightningBolt>> bolts;
    double offsetX = 0;
    double offsetY = 0;
};

#endif
