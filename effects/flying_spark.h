#ifndef EFFECTS_FLYING_SPARK_H
#define EFFECTS_FLYING_SPARK_H
/*
 * A glowing spark flying along a cubic Bezier arc, accelerating up to 1500
 * pixels per second, with a particle emitter as its head and a coloured
 * ribbon behind it that fades (and may widen) as it ages.
 *
 * The owner creates the spark, gives it an emitter with a description
 * (spark.emitter = std::make_unique<CParticleSystem>(); SetDesc), starts it
 * once, then calls Update and Render every frame, reads arrived,
 * elapsedSinceArrival, x and y, and deletes the spark once IsFinished.
 * Positions are virtual pixels, times seconds. Main thread only.
 */
#include <cstdint>
#include <memory>

#include "effects/index_pool.h"
#include "effects/particle_system.h"

// One point of the ribbon.
struct CTrailPoint {
    double x, y;
    double alpha;
    double t; // the path parameter at which it lies
    double nx, ny; // the ribbon's unit normal there
    double leftX, leftY, rightX, rightY;
    double age;
};

class CFlyingSpark {
public:
    static constexpr int kMaxTrailPoints = 512;
    static constexpr double kMaxSpeed = 1500.0;

    CFlyingSpark();
    ~CFlyingSpark();
    CFlyingSpark(const CFlyingSpark&) = delete;
    CFlyingSpark& operator=(const CFlyingSpark&) = delete;

    // Each sets the arc from (x0, y0) to (x1, y1), fires the emitter at the
    // start and lays the first ribbon point; trailColour is 0xRRGGBB.
    // Inner points at the midpoint pushed sideways by a quarter of the larger
    // extent; fast, with a wide ribbon that widens threefold.
    void StartArc(double x0, double y0, double x1, double y1, uint32_t trailColour);
    // The same arc, slower, with a narrow ribbon.
    void StartSlowArc(double x0, double y0, double x1, double y1, uint32_t trailColour);
    // Random angles and radii, every draw from the C runtime's generator;
    // slow, narrow, short-lived ribbon.
    void StartRandomArc(double x0, double y0, double x1, double y1, uint32_t trailColour);

    // One frame of dt seconds. A path of length 0 arrives on the first update.
    void Update(double dt);
    // Draws the ribbon, then the emitter, faded in over the first 50 pixels.
    void Render(double alpha);
    // The emitter has finished (true without an emitter).
    bool IsFinished() const;

    // The point of the arc at parameter s (0..1).
    void CurvePoint(double s, double* px, double* py) const;

    double X0 = 0, X1 = 0, X2 = 0, X3 = 0;
    double Y0 = 0, Y1 = 0, Y2 = 0, Y3 = 0;
    double length = 0;   // the sum of 20 chords
    double distance = 0; // pixels travelled
    double t = 0;        // distance / length, at most 1
    double speed = 0, acceleration = 0;
    bool arrived = false;
    std::unique_ptr<CParticleSystem> emitter;
    double elapsedSinceArrival = 0; // still 0 in the frame of arrival
    bool trailFaded = false;        // no ribbon point was alive at the last update
    CIndexPool<CTrailPoint> trail;
    double lastX = 0, lastY = 0, lastT = 0;
    double pointLife = 0;  // seconds a ribbon point lives
    double trailAlpha = 0; // the alpha of a new ribbon point
    double halfWidth = 0;
    double widen = 1; // width growth over a point's life, applied above 1
    uint32_t trailColour = 0;
    double x = 0, y = 0; // the spark's position

private:
    void Start(double x0, double y0, double x1, double y1, double c1x, double c1y, double c2x, double c2y,
        uint32_t colour, double startSpeed, double accel, double life, double half, double widenFactor);
    void AddTrailPoint(double px, double py, double pt);
    void LayTrailPoints(double px, double py, double pt);
    void AppendTrailPoint(double px, double py, double pt, double nx, double ny);
    void AgeTrail(double dt);
    void SetEdges(CTrailPoint& p, double half) const;
    void RenderRibbon(double a) const;
};

#endif
