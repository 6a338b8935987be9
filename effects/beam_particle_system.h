#ifndef EFFECTS_BEAM_PARTICLE_SYSTEM_H
#define EFFECTS_BEAM_PARTICLE_SYSTEM_H
/*
 * Rays of light: beams that start near one emission point, point outward,
 * turn, grow or shrink, and fade in and out. Described by a ".psb" file (XML,
 * root "ps"); the resource cache owns the descriptions. The cache also reads
 * "cpsparam" descriptions, which no system draws.
 *
 * Times are seconds, lengths virtual pixels, angles radians (0 points right,
 * growing angles turn counter-clockwise on screen), colours 0..1.
 * Main thread only.
 */
#include <cstddef>
#include <string>

#include "effects/index_pool.h"

class CTexture;

class CBeamParticleDesc {
public:
    std::string textureName;
    int BlendMode = 0; // only the two lowest bits reach the quads
    float Tx = 0, Ty = 0; // the default emission point
    float BeamWidthMin = 0, BeamWidthMax = 0;
    float BeamLengthMin = 0, BeamLengthMax = 0;
    float SpawnRadiusMin = 0, SpawnRadiusMax = 0;
    float BeamEndWidenMin = 0, BeamEndWidenMax = 0; // far width over near width
    float BeamLScaleMin = 0, BeamLScaleMax = 0;     // growth of the length over a life
    float BeamWScaleMin = 0, BeamWScaleMax = 0;     // growth of the widths over a life
    int nEmission = 0;
    float Lifetime = 0; // -1 without end
    float ParticleLifeMin = 0, ParticleLifeMax = 0;
    float Direction = 0, Spread = 0;
    float AppearingInterval = 0; // the fraction of a life spent fading in
    float StartRotVelMin = 0, StartRotVelMax = 0;
    float RotAccelMin = 0, RotAccelMax = 0;
    float ColorVar = 0, AlphaVar = 0;
    float ColorStartR = 0, ColorStartG = 0, ColorStartB = 0, ColorStartA = 0;
    float ColorEndR = 0, ColorEndG = 0, ColorEndB = 0, ColorEndA = 0;
    CTexture* texture = nullptr; // the cache's

    // Reads the ".psb" file through the resource cache and gets its texture
    // from the cache. False on any failure, without a message.
    bool Load(const char* name);
    // Reads the attributes (texture name included) from the text of a
    // ".psb" file; false on a parse error, without "ps", or when a required
    // attribute is missing or not a number (a finite one within about
    // 1e9). name (may be null) names the file in the log lines.
    bool Parse(const char* text, size_t size, const char* name = nullptr);
};

class CCpsParticleDesc {
public:
    int nEmission = 0;
    float Lifetime = 0, ParticleLifeMin = 0, ParticleLifeMax = 0, Direction = 0, Spread = 0;
    int bRelative = 0, bAlwaysMoveParticles = 0;
    float SpeedMin = 0, SpeedMax = 0, GravityMin = 0, GravityMax = 0;
    float RadialAccelMin = 0, RadialAccelMax = 0, TangentialAccelMin = 0, TangentialAccelMax = 0;
    float OriginXAmplitude = 0, OriginYAmplitude = 0, InitialDistMin = 0, InitialDistMax = 0;
    float ScaleStart = 0, ScaleEnd = 0, ScaleVar = 0;
    float SpinStart = 0, SpinEnd = 0, SpinVar = 0;
    float AlphaMultiplierStart = 0, AlphaMultiplierEnd = 0, AlphaVar = 0;

    // Reads the "cpsparam" file through the resource cache. False on any
    // failure, without a message.
    bool Load(const char* name);
    // As Load, from the file's text; name (may be null) as for the beams.
    bool Parse(const char* text, size_t size, const char* name = nullptr);
};

// One beam: the payload of a pool entry.
struct CBeam {
    float rotVel, rotAccel, angle;
    float spawnRadius;
    float width, widthEnd, widthRate, widthEndRate;
    float length, lengthRate;
    float r, g, b, a;
    float dr, dg, db, da;
    float maxAlpha;
    float age;
    float appearTime, fadeSpan, life;
};

class CBeamParticleSystem {
public:
    static constexpr int kMaxBeams = 1500;
    static constexpr float kStopped = -2.0f;
    static constexpr float kEndless = -1.0f;

    CBeamParticleSystem();
    CBeamParticleSystem(const CBeamParticleSystem&) = delete;
    CBeamParticleSystem& operator=(const CBeamParticleSystem&) = delete;

    // Attaches a description (not owned; null leaves the system inert):
    // stopped, no beams, emission point the description's (Tx, Ty).
    // Always true.
    bool SetDesc(CBeamParticleDesc* d);
    // Starts emitting around the description's (Tx, Ty).
    void Fire();
    // Starts emitting around (x, y).
    void FireAt(float x, float y);
    // Stops emitting; with killBeams every beam vanishes at once.
    void Stop(bool killBeams);
    // One frame of dt seconds.
    void Update(float dt);
    // Draws the live beams, oldest first; nothing at alpha 0 or while hidden.
    void Render(double alpha);
    bool IsFinished() const { return age == kStopped && liveCount == 0; }

    CBeamParticleDesc* desc = nullptr;
    bool valid = false;
    bool hidden = false;
    float age = kStopped;
    float emissionResidue = 0;
    float pointX = 0, pointY = 0; // the emission point; owners may write it between frames
    int liveCount = 0;
    CIndexPool<CBeam> pool;

private:
    void Emit(int count);
};

#endif
