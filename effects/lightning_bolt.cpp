/*
 * Lightning bolts: points, smoothing, noise displacement, branching, fading
 * and drawing.
 *
 * The order of the generator draws is part of the behaviour (a seeded game
 * repeats exactly): Init draws the coarse seed, then the fine one; Update
 * draws the attached-branch chance, then the detached-branch chance, every
 * frame; a branch attempt draws its points, then its life span, then (for a
 * detached branch) its direction, and then Init's two seeds.
 */
#include "effects/lightning.h"

#include <algorithm>
#include <cmath>

#include "effects/lightning_local.h"
#include "engine/engine.h"
#include "services/resources/texture.h"

namespace {

// Draws of each branch attempt.
constexpr int kBranchTries = 10;
// Points closer than this along the parent make no attached branch.
constexpr int kMinAttachedSpan = 5;
constexpr int kMaxBrushPoints = CLightningEffect::kMaxBrushPoints;

// At least 5 points, at most the effect's bound.
int PointCount(double length, double step)
{
    // A step of zero or less counts as 0 points and is raised to 5. With length 100 and step 8 the
    // quotient 12.5 gives 12 points. The lower bound matters elsewhere: PointsFromPath reads
    // points[1] and Displace divides by n - 1.
    int n = step > 0.0 ? LightningTrunc(length / step) : 0;
    return std::clamp(n, 5, CLightningEffect::kMaxBoltPoints);
}

// Room for one more bolt in the effect's budget; takes it.
bool TakeBolt(CLightningEffect* effect)
{
    if (!effect || effect->liveBolts >= CLightningEffect::kMaxBolts)
        return false;
    // The place is given back by the bolt's destructor, so a caller that gets true must create a
    // bolt and set its effect pointer at once.
    ++effect->liveBolts;
    return true;
}

// v / its length; a zero vector stays zero.
void Normalise(double* x, double* y)
{
    double len = std::sqrt(*x * *x + *y * *y);
    if (len > 0.0) {
        *x /= len;
        *y /= len;
    }
}

// Truncates v and holds it within 0 .. n inclusive, so the result is a loop bound and not an
// index: n itself is one past the last point.
int ClampIndex(double v, int n)
{
    int i = LightningTrunc(v);
    return i < 0 ? 0 : i > n ? n : i;
}

// Draws one textured square centred half a pixel right of and below (x, y), with size as its full
// side. The texture must not be null; both segment methods check that before they call.
void BrushPoint(const CLightningParams& p, double x, double y, uint32_t colour, double size)
{
    const CTexture* t = p.texture;
    engineQuad q;
    float cx = float(x + 0.5), cy = float(y + 0.5), h = float(size * 0.5);
    q.v[0] = { cx - h, cy - h, 0.0f, colour, t->tx0, t->ty0 };
    q.v[1] = { cx + h, cy - h, 0.0f, colour, t->tx1, t->ty0 };
    q.v[2] = { cx + h, cy + h, 0.0f, colour, t->tx1, t->ty1 };
    q.v[3] = { cx - h, cy + h, 0.0f, colour, t->tx0, t->ty1 };
    q.tex = t->texture;
    q.blend = 0; // additive, colour multiplied
    g_engine->Gfx_RenderQuad(&q);
}

} // namespace

CLightningBolt::~CLightningBolt()
{
    // The branches go first (members), each giving back its own place.
    attached.clear();
    // Clearing here, and not after the body, lets the branches lower the shared count while the
    // effect pointer is still in use. The effect must therefore outlive its bolts.
    detachedChildren.clear();
    if (effect && effect->liveBolts > 0)
        --effect->liveBolts;
}

// A root bolt (gen 0) builds its points and settings here. For a branch the caller must already
// have filled in points, pointCount, length, life span, parent and inherited values, because the
// last two calls read them and nothing here sets them.
void CLightningBolt::Init(CLightningEffect* fx, int gen)
{
    effect = fx;
    generation = gen;
    age = 0.0;
    seedCoarse = g_engine->Random_Int(0, 65535);
    seedFine = g_engine->Random_Int(0, 65535);
    finished = false;
    // With alpha at 0 a new bolt is invisible until its first Update works out the real value.
    fade = alpha = 0.0;
    phaseFine = phaseCoarse = 0.0;
    startOffset[0] = startOffset[1] = 0.0;
    endOffset[0] = endOffset[1] = 0.0;

    if (gen == 0) {
        const CLightningParams& p = effect->params;
        // Update tests for a life span above zero, so a negative one keeps the root from expiring.
        lifeSpan = -1.0;
        detached = false;
        baseAlpha = p.baseAlpha;
        maxChildren = p.childrenMaxCount;
        childProbability = p.childrenProbability;
        maxDetachedChildren = p.childrenMaxDetachedCount;
        detachedProbability = p.childrenDetachedProbability;
        thickness = p.thickness;
        PointsFromPath(effect->path, effect->pathLength);
        FadeProfile(1.0, 1.0);
    }
    // Smoothing has to come first, since Displace multiplies the noise by it.
    SmoothingProfile();
    Displace();
}

// Samples the spline into points with their rest position, distance along the path and unit
// normal. The two end points are taken straight from the path's own ends, so they match exactly;
// an empty path puts both at the origin.
void CLightningBolt::PointsFromPath(Spline2D& path, double pathLen)
{
    length = pathLen;
    int n = PointCount(pathLen, effect->params.stepPerLength);
    points.assign(size_t(n), LightningPoint {});
    pointCount = n;
    vector2f first = path.points.empty() ? vector2f { 0, 0 } : path.points.front();
    vector2f last = path.points.empty() ? vector2f { 0, 0 } : path.points.back();
    for (int i = 0; i < n; ++i) {
        LightningPoint& pt = points[size_t(i)];
        if (i == 0) {
            pt.x = first.x;
            pt.y = first.y;
            pt.distance = 0.0;
        } else if (i == n - 1) {
            pt.x = last.x;
            pt.y = last.y;
            pt.distance = pathLen;
        } else {
            // The spacing is pathLen / n, while the last point sits at pathLen itself, so the last
            // gap is twice the others: length 100 with 5 points gives 0, 20, 40, 60, 100.
            pt.distance = i * pathLen / n;
            vector2f at = path.Evaluate(float(pt.distance));
            pt.x = at.x;
            pt.y = at.y;
        }
    }
    for (int i = 1; i < n; ++i) {
        LightningPoint& pt = points[size_t(i)];
        // The normal is the step from the previous point turned by a quarter: (dx, dy) becomes
        // (-dy, dx). Two coinciding points give a zero normal, and noise then does not move that
        // point.
        pt.nx = -(pt.y - points[size_t(i - 1)].y);
        pt.ny = pt.x - points[size_t(i - 1)].x;
        Normalise(&pt.nx, &pt.ny);
    }
    // The first point has no predecessor, so it borrows the normal of the second.
    points[0].nx = points[1].nx;
    points[0].ny = points[1].ny;
}

// Lays points on a line from p to q that share one normal. The inner points are placed by len
// along the unit direction, so len must equal the distance between the two ends.
void CLightningBolt::StraightPoints(double px, double py, double qx, double qy, double len)
{
    length = len;
    int n = PointCount(len, effect->params.stepPerLength);
    points.assign(size_t(n), LightningPoint {});
    pointCount = n;
    double ux = qx - px, uy = qy - py;
    Normalise(&ux, &uy);
    for (int i = 0; i < n; ++i) {
        LightningPoint& pt = points[size_t(i)];
        if (i == 0) {
            pt.x = px;
            pt.y = py;
            pt.distance = 0.0;
        } else if (i == n - 1) {
            pt.x = qx;
            pt.y = qy;
            pt.distance = len;
        } else {
            pt.distance = i * len / n;
            pt.x = px + pt.distance * ux;
            pt.y = py + pt.distance * uy;
        }
        pt.nx = -uy;
        pt.ny = ux;
    }
}

// Sets the alpha and thickness factors from the distances, so the points and length must be in
// place. A factor holds its start value (a or b) up to the fade point, then runs linearly to its
// maximum at the end. With L = 100, fade point 0.6, a = 1 and alphaFadeMax = 0.2, a point at 80
// gets 1 + 0.5 * (0.2 - 1) = 0.6. A fade point of 1 or more leaves the whole bolt at the start
// value, and the division is not reached.
void CLightningBolt::FadeProfile(double a, double b)
{
    const CLightningParams& p = effect->params;
    double L = length;
    double aP = p.alphaFadePoint1 * L;
    double tP = p.thicknessFadePoint1 * L;
    for (LightningPoint& pt : points) {
        double d = pt.distance;
        pt.alphaFactor = d <= aP ? a : a + (1.0 - (L - d) / (L - aP)) * (p.alphaFadeMax - a);
        pt.thicknessFactor = d <= tP ? b : b + (1.0 - (L - d) / (L - tP)) * (p.thicknessFadeMax - b);
    }
}

// Computes how much of the noise reaches a point: 1 lets it all through, 0 pins the point. Both
// ends use the same two fractions of the point count, mirrored, but their own strengths.
void CLightningBolt::SmoothingProfile()
{
    const CLightningParams& p = effect->params;
    double point1, point2, max1, max2;
    if (generation == 0) {
        point1 = p.smoothPoint1;
        point2 = p.smoothPoint2;
        max1 = p.smoothMaxSmoothing1;
        max2 = p.smoothMaxSmoothing2;
    } else {
        point1 = p.childSmoothPoint1;
        point2 = p.childSmoothPoint2;
        max1 = p.childSmoothMaxSmoothing1;
        // A detached branch has a free tip, so its end takes the full noise; an attached one may
        // be held at both ends.
        max2 = detached ? 0.0 : p.childSmoothMaxSmoothing2;
    }
    int n = pointCount;
    for (LightningPoint& pt : points)
        pt.smoothing = 1.0;
    // Smoothing points past the bolt's end are held at its end.
    int a = ClampIndex(n * point1, n);
    int b = ClampIndex(n * point2, n);
    double s1 = 1.0 - max1, s2 = 1.0 - max2;
    // With n = 100, fractions 0.1 and 0.3 and max1 = 1, points 0 to 9 are pinned and the ramp then
    // climbs, reaching 0.5 at point 20. Point 99 - i gets the mirrored value for the end.
    for (int i = 0; i < a; ++i) {
        points[size_t(i)].smoothing = s1;
        points[size_t(n - 1 - i)].smoothing = s2;
    }
    // When b is not above a the loop does not run, so b - a is never zero in the division.
    for (int i = a; i < b; ++i) {
        double f = double(i - a) / double(b - a);
        points[size_t(i)].smoothing = s1 + f * (1.0 - s1);
        points[size_t(n - 1 - i)].smoothing = s2 + f * (1.0 - s2);
    }
}

// Works out the drawn positions afresh from the rest positions, so displacement does not pile up
// from frame to frame. Smoothing, phases and end offsets must be current before the call.
void CLightningBolt::Displace()
{
    const CLightningParams& p = effect->params;
    double sFine = 0.15;
    // The scale is the noise distance between neighbouring points. A larger wavelength multiplier
    // shrinks it and stretches the waves; at 1 it is 0.0075 against 0.15 for the fine noise, so
    // coarse waves are 20 times longer.
    double sCoarse = (0.025 / p.bigHarmonicWavelengthMultiplier) * 0.3;
    if (generation > 0) {
        // A shorter branch steps faster through the noise. One a quarter as long as the root path
        // moves four times as far per point, so it shows about as many waves over its whole
        // length.
        double r = effect->pathLength / length;
        sCoarse = sCoarse * r;
        sFine = 0.15 * r;
    }
    double ampFine = effect->smallAmplitudeOverride > 0.0 ? effect->smallAmplitudeOverride
                                                          : p.smallHarmonicAmplitudeMultiplier;
    int n = pointCount;
    double fineSeed = std::abs(seedFine), coarseSeed = std::abs(seedCoarse);
    for (int i = 0; i < n; ++i) {
        LightningPoint& pt = points[size_t(i)];
        pt.fineNoise = effect->Noise2((fineSeed + i + phaseFine) * sFine, phaseFine * sFine);
        pt.coarseNoise = effect->Noise2((coarseSeed + i + phaseCoarse) * sCoarse, phaseCoarse * sCoarse);
        // The shift grows with the bolt's length: coarse noise 0.5, smoothing 1, length 200 and
        // amplitude 0.2 give 0.5 * 0.5 * 200 * 0.2 = 10 along the normal.
        double shift = pt.coarseNoise * pt.smoothing * 0.5 * length * p.bigHarmonicAmplitudeMultiplier +
                       pt.fineNoise * pt.smoothing * 0.5 * length * ampFine;
        double t = double(i) / double(n - 1);
        // The end offsets are blended along the bolt: the first point takes all of the start
        // offset, the last all of the end offset, the middle half of each. This carries a branch
        // along with its parent.
        pt.drawX = pt.x + shift * pt.nx + startOffset[0] * (1.0 - t) + endOffset[0] * t;
        pt.drawY = pt.y + shift * pt.ny + startOffset[1] * (1.0 - t) + endOffset[1] * t;
    }
}

// Advances this bolt before its branches, because they read its alpha and drawn points and need
// this frame's values.
void CLightningBolt::Update(double dt)
{
    const CLightningParams& p = effect->params;
    age += dt;
    // An appear time of 0 skips the division and gives full strength at once.
    fade = age < p.branchAppearTime ? age / p.branchAppearTime : 1.0;
    if (lifeSpan > 0.0) {
        if (age >= lifeSpan) {
            finished = true;
            // Expiry is tested first, so a disappear time of 0 does not reach the division below.
            // With life span 1 and disappear time 0.25, age 0.9 gives 0.1 / 0.25 = 0.4. This value
            // replaces the fade-in.
            fade = 0.0;
        } else if (age >= lifeSpan - p.branchDisappearTime) {
            fade = (lifeSpan - age) / p.branchDisappearTime;
        }
    }
    // The parent's alpha already holds that of its own parents, so a whole tree fades together.
    alpha = fade * (parent ? parent->alpha : 1.0);

    double speedFine = p.smallHarmonicSpeedMultiplier;
    // The wavelength multiplier cancels the division by it in Displace, so changing the wavelength
    // leaves the coarse noise's rate of change alone. The length ratio below cancels the branch
    // scaling there in the same way.
    double speedCoarse = p.bigHarmonicWavelengthMultiplier * p.bigHarmonicSpeedMultiplier * 0.8;
    if (generation > 0) {
        double r = length / effect->pathLength;
        speedFine *= r;
        speedCoarse *= r;
    }
    // Rates are stated per step of 0.04, so a dt of 0.02 gives k = 0.5, which halves both the
    // phase advance and the branch chances below.
    double k = dt / 0.04;
    phaseFine += k * speedFine;
    phaseCoarse += k * speedCoarse;

    if (parent) {
        const LightningPoint& s = parent->points[size_t(startIndex)];
        // The offset is how far the noise has moved the parent's point from rest. A branch's own
        // points start from rest positions, so adding it keeps the branch joined to the parent as
        // drawn.
        startOffset[0] = s.drawX - s.x;
        startOffset[1] = s.drawY - s.y;
        if (!detached) {
            const LightningPoint& e = parent->points[size_t(endIndex)];
            endOffset[0] = e.drawX - e.x;
            endOffset[1] = e.drawY - e.y;
        } else {
            endOffset[0] = endOffset[1] = 0.0;
        }
    }

    Displace();

    if (g_engine->Random_Float(0.0f, 1.0f) < childProbability * k)
        TryAttachedBranch();
    if (g_engine->Random_Float(0.0f, 1.0f) < detachedProbability * k)
        TryDetachedBranch();

    // A branch made just above is updated in this same frame. After an erase the index stays put,
    // since the next branch has moved into that slot; erasing also destroys the branch's own
    // branches.
    for (size_t i = 0; i < attached.size();) {
        attached[i]->Update(dt);
        if (attached[i]->IsFinished())
            attached.erase(attached.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    for (size_t i = 0; i < detachedChildren.size();) {
        detachedChildren[i]->Update(dt);
        if (detachedChildren[i]->IsFinished())
            detachedChildren.erase(detachedChildren.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

// Passes this bolt's settings on, each reduced by its decay. The limits stay fractional: 4 with a
// decay of 0.5 becomes 2, 1, then 0.5, and 0.5 still admits one branch because a count of 0 is
// below it.
void CLightningBolt::InheritDecayed(CLightningBolt& b, const CLightningParams& p) const
{
    b.maxChildren = maxChildren * (1.0 - p.childrenMaxCountDecay);
    b.maxDetachedChildren = maxDetachedChildren * (1.0 - p.childrenMaxDetachedCountDecay);
    b.childProbability = childProbability * (1.0 - p.childrenProbabilityDecay);
    b.detachedProbability = detachedProbability * (1.0 - p.childrenDetachedProbabilityDecay);
    b.thickness = thickness * (1.0 - p.thicknessDecay);
    b.baseAlpha = baseAlpha * (1.0 - p.baseAlphaDecay);
}

// Tries to grow a branch that follows a stretch of this bolt and is tied to it at both ends. If
// the generation, the branch limit or the effect's budget forbids it, the method returns before
// drawing any random number.
void CLightningBolt::TryAttachedBranch()
{
    const CLightningParams& p = effect->params;
    if (!(generation < p.childrenMaxGenerations) || !(double(attached.size()) < maxChildren) ||
        effect->liveBolts >= CLightningEffect::kMaxBolts)
        return;
    int n = pointCount;
    // Every pair drawn counts against the tries, also one whose points lie
    // too close together: a bolt of few points would draw forever otherwise.
    for (int tries = 0; tries < kBranchTries; ++tries) {
        int i1 = g_engine->Random_Int(0, n - 1);
        int i2 = g_engine->Random_Int(0, n - 1);
        if (std::abs(i1 - i2) < kMinAttachedSpan)
            continue;
        int lo = std::min(i1, i2), hi = std::max(i1, i2);
        const LightningPoint& tip = points[size_t(hi)];
        double span = tip.distance - points[size_t(lo)].distance;
        // The stretch must be long enough against this bolt, against the root path and in absolute
        // terms: with length 200 and a ratio of 0.3 it needs at least 60. The fade tests keep the
        // far end out of the parent's faint or thin part.
        if (span < p.childFilterMinLengthChildParentRatio * length ||
            span < p.childFilterMinLengthChildRootRatio * effect->pathLength ||
            span < p.childFilterMinLengthAbsoluteValue || tip.alphaFactor < p.childFilterMinTipFadeAlpha ||
            tip.thicknessFactor < p.childFilterMinTipFadeThickness)
            continue;

        // The place is taken only once a pair has passed the filters, so rejected tries cost
        // nothing from the budget.
        if (!TakeBolt(effect))
            return;
        auto b = std::make_unique<CLightningBolt>();
        b->effect = effect;
        b->lifeSpan = g_engine->Random_Float(float(p.childrenLifeSpanMin), float(p.childrenLifeSpanMax));
        // A raw pointer back to the owner. Branches are held by unique_ptr, so growth of the
        // vector does not move them, but a bolt must stay at its address while it has branches.
        b->parent = this;
        b->detached = false;
        InheritDecayed(*b, p);
        b->startIndex = lo;
        b->endIndex = hi;
        // The tables are indexed by the parent's generation, so entry 0 serves the root's
        // branches. A negative entry keeps the inherited value, and parents from generation 4 on
        // use inherited values only.
        if (generation < 4) {
            if (p.childGenThickness[generation] >= 0.0)
                b->thickness = p.childGenThickness[generation];
            if (p.childGenBaseAlpha[generation] >= 0.0)
                b->baseAlpha = p.childGenBaseAlpha[generation];
            if (p.childGenProbability[generation] >= 0.0)
                b->childProbability = p.childGenProbability[generation];
            if (p.childGenDetachedProbability[generation] >= 0.0)
                b->detachedProbability = p.childGenDetachedProbability[generation];
        }
        // The copy includes both ends and carries the parent's normals and fade factors, which is
        // why no FadeProfile call follows. Distances are then rebased to start at 0: 40 .. 90
        // becomes 0 .. 50.
        b->points.assign(points.begin() + lo, points.begin() + hi + 1);
        double d0 = b->points.front().distance;
        for (LightningPoint& pt : b->points)
            pt.distance -= d0;
        b->pointCount = int(b->points.size());
        b->length = b->points.back().distance;
        b->Init(effect, generation + 1);
        attached.push_back(std::move(b));
        return;
    }
}

// Tries to grow a straight branch that is tied to this bolt at one point and has a free tip.
void CLightningBolt::TryDetachedBranch()
{
    const CLightningParams& p = effect->params;
    if (!(generation < p.childrenMaxDetachedGenerations) ||
        !(double(detachedChildren.size()) < maxDetachedChildren) || effect->liveBolts >= CLightningEffect::kMaxBolts)
        return;
    // A branch of no length would have no direction to point along; one
    // longer than its parent (a negative decay) would grow every generation,
    // so a branch is at most as long as its parent.
    double branchLength = std::min(1.0 - p.detachedChildrenLengthDecay, 1.0) * length;
    if (!(branchLength > 0.0))
        return;
    int n = pointCount;
    for (int tries = 0; tries < kBranchTries; ++tries) {
        int i = g_engine->Random_Int(0, n - 1);
        const LightningPoint& at = points[size_t(i)];
        // The two length tests look at this bolt and not at the drawn point, so on a bolt that is
        // too short all tries fail, though each still draws its number.
        if (length < p.detachedChildFilterMinLengthChildRootRatio * effect->pathLength ||
            length < p.detachedChildFilterMinLengthAbsoluteValue ||
            at.alphaFactor < p.detachedChildFilterMinTipFadeAlpha ||
            at.thicknessFactor < p.detachedChildFilterMinTipFadeThickness)
            continue;

        if (!TakeBolt(effect))
            return;
        auto b = std::make_unique<CLightningBolt>();
        b->effect = effect;
        b->lifeSpan =
            g_engine->Random_Float(float(p.detachedChildrenLifeSpanMin), float(p.detachedChildrenLifeSpanMax));
        b->parent = this;
        b->detached = true;
        InheritDecayed(*b, p);
        b->startIndex = i;
        // There is no point to tie the tip to; Update reads endIndex only for attached branches.
        b->endIndex = -1;
        if (generation < 4) {
            if (p.detachedChildGenThickness[generation] >= 0.0)
                b->thickness = p.detachedChildGenThickness[generation];
            if (p.detachedChildGenBaseAlpha[generation] >= 0.0)
                b->baseAlpha = p.detachedChildGenBaseAlpha[generation];
            if (p.detachedChildGenProbability[generation] >= 0.0)
                b->childProbability = p.detachedChildGenProbability[generation];
            if (p.detachedChildGenDetachedProbability[generation] >= 0.0)
                b->detachedProbability = p.detachedChildGenDetachedProbability[generation];
        }
        // Along the parent's direction of travel, spread over v of a turn.
        double v = p.detachedChildrenAngleVariation;
        double r = g_engine->Random_Float(0.0f, 1.0f);
        // The normal lies a quarter turn ahead of the travel direction, so subtracting a quarter
        // turn recovers that direction, and subtracting half the spread centres the range on it.
        // With v = 0.25 the branch leaves at -45 to +45 degrees from the parent's course.
        double a = r * v * 6.2831855 + std::atan2(at.ny, at.nx) - 1.5707964 - v * 6.2831855 * 0.5;
        b->StraightPoints(at.x, at.y, at.x + branchLength * std::cos(a), at.y + branchLength * std::sin(a),
                          branchLength);
        // Starting from the parent's factors at the joint lets the branch leave with matching
        // strength and width. It needs the distances laid by StraightPoints, and Init must come
        // last.
        b->FadeProfile(at.alphaFactor, at.thicknessFactor);
        b->Init(effect, generation + 1);
        detachedChildren.push_back(std::move(b));
        return;
    }
}

// Draws this bolt, then its branches over it. The same a goes down unchanged because each bolt's
// alpha already includes its parent's.
void CLightningBolt::Render(double a, double ox, double oy) const
{
    for (int i = 1; i < pointCount; ++i) {
        const LightningPoint& pa = points[size_t(i - 1)];
        const LightningPoint& pb = points[size_t(i)];
        // The exact comparison works because FadeProfile stores the start value untouched before
        // the fade point, which is 1.0 for the root.
        if (pa.alphaFactor == 1.0 && pa.thicknessFactor == 1.0 && pb.alphaFactor == 1.0 && pb.thicknessFactor == 1.0)
            PlainSegment(pa, pb, a, ox, oy);
        else
            FadedSegment(pa, pb, a, ox, oy);
    }
    for (const auto& b : attached)
        b->Render(a, ox, oy);
    for (const auto& b : detachedChildren)
        b->Render(a, ox, oy);
}

void CLightningBolt::PlainSegment(const LightningPoint& pa, const LightningPoint& pb, double a, double ox,
                                  double oy) const
{
    const CLightningParams& p = effect->params;
    if (!p.texture)
        return;
    // The alpha byte is combined by OR, so p.color must have its top byte clear for the alpha to
    // come out as computed.
    uint32_t colour = LightningAlphaByte(alpha * baseAlpha * a) << 24 | p.color;
    double ax = pa.drawX + ox, ay = pa.drawY + oy;
    double dx = pb.drawX + ox - ax, dy = pb.drawY + oy - ay;
    double d = std::sqrt(dx * dx + dy * dy);
    double step = p.brushPointStep;
    // Length 10 with step 3 gives m = 3 and points at 0, 3 and 6. A segment under two steps draws
    // nothing, which also stops a zero length before the division by d.
    int m = LightningTrunc(d / step);
    if (m < 2 || m > kMaxBrushPoints)
        return;
    for (int j = 0; j < m; ++j)
        BrushPoint(p, ax + j * step * dx / d, ay + j * step * dy / d, colour, thickness);
}

void CLightningBolt::FadedSegment(const LightningPoint& pa, const LightningPoint& pb, double a, double ox,
                                  double oy) const
{
    const CLightningParams& p = effect->params;
    if (!p.texture)
        return;
    double c = alpha * baseAlpha * a;
    double aA = pa.alphaFactor, aB = pb.alphaFactor;
    double tA = pa.thicknessFactor, tB = pb.thicknessFactor;
    double ax = pa.drawX + ox, ay = pa.drawY + oy;
    // The first point is drawn before any length test, so a segment shorter than one step still
    // leaves a mark.
    BrushPoint(p, ax, ay, LightningAlphaByte(c * aA) << 24 | p.color, tA * thickness);

    double dx = pb.drawX + ox - ax, dy = pb.drawY + oy - ay;
    double d = std::sqrt(dx * dx + dy * dy);
    double step = p.brushPointStep;
    if (!(d >= step) || !std::isfinite(d))
        return;
    double ux = dx / d, uy = dy / d;
    // Brush points move closer together as the bolt thins: step 2 with thickness factor 0.5 gives
    // 1. The spacing is capped at the full step and kept at 0.3 or more, so the loop below keeps
    // advancing.
    double q = step * tA;
    if (!(q <= step))
        q = step;
    if (!(q >= 0.3))
        q = 0.3;
    // Bounded as a plain segment is: beyond the bound only the first point.
    if ((d - step) / q >= double(kMaxBrushPoints))
        return;
    // Alpha and thickness run linearly from pa to pb. With d = 10, step 2 and q = 1, points fall
    // at 1 to 9: the first s beyond d - step = 8 is still drawn and then ends the loop.
    for (int j = 1;; ++j) {
        double s = j * q;
        double f = s / d;
        uint32_t colour = LightningAlphaByte((aA + f * (aB - aA)) * c) << 24 | p.color;
        BrushPoint(p, ax + s * ux, ay + s * uy, colour, (tA + f * (tB - tA)) * thickness);
        if (s > d - step)
            break;
    }
}
