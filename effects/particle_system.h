#ifndef EFFECTS_PARTICLE_SYSTEM_H
#define EFFECTS_PARTICLE_SYSTEM_H
/*
 * Particle emitters and their descriptions.
 *
 * A CParticleDesc is read from a ".psi" file (XML, root "ps") and belongs to
 * the resource cache; many systems share one. A CParticleSystem belongs to
 * whoever creates it and is driven every frame: Update with the frame time in
 * seconds, Render with an alpha 0..1. Positions are virtual pixels, angles
 * radians, colours 0..1. Main thread only.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "effects/index_pool.h"
#include "effects/vector2f.h"

class CTexture;

class CParticleDesc {
public:
    std::string textureName;
    int BlendMode = 0; // only the two lowest bits reach the quads
    int ParticleHotX = 0, ParticleHotY = 0, ParticleWidth = 0, ParticleHeight = 0;
    int nEmission = 0; // particles per second
    float Lifetime = 0; // seconds of emission; -1 without end
    float ParticleLifeMin = 0, ParticleLifeMax = 0;
    float Direction = 0, Spread = 0; // launch angles: 0 up the screen, growing clockwise
    int bRelative = 0;
    float SpeedMin = 0, SpeedMax = 0;
    float GravityMin = 0, GravityMax = 0;
    float RadialAccelMin = 0, RadialAccelMax = 0;
    float TangentialAccelMin = 0, TangentialAccelMax = 0;
    float OriginXAmplitude = 0, OriginYAmplitude = 0;
    float InitialDistMin = 0, InitialDistMax = 0;
    float FadeIn = 0, FadeOut = 0;
    float SizeStart = 0, SizeEnd = 0, SizeVar = 0;
    float SpinStart = 0, SpinEnd = 0, SpinVar = 0;
    // A negative ColorStartR draws every particle white with its alpha.
    float ColorStartR = 0, ColorStartG = 0, ColorStartB = 0, ColorStartA = 0;
    float ColorEndR = 0, ColorEndG = 0, ColorEndB = 0, ColorEndA = 0;
    float ColorVar = 0, AlphaVar = 0;
    float PositionX = 0, PositionY = 0; // a preset position; -10000 when absent
    CTexture* texture = nullptr;        // the cache's
    int bRandomAngle = 0;
    float dtDivider = 1; // divides the frame time; 0 or less counts as 1

    // Reads the ".psi" file through the resource cache and gets its texture
    // from the cache. A missing file shows a message box (its name, caption
    // "Cannot find particle"), a missing texture another (the texture's name,
    // "Cannot find texture for particle"); any other fault fails silently.
    // False on failure; the fields read so far stay.
    bool Load(const char* name);
    // Reads the attributes from the text of a ".psi" file, up to and
    // including the texture name; the texture itself is not looked up.
    // False on a parse error, without the "ps" element, or when a required
    // attribute is missing or not a number (a finite one within about
    // 1e9; the pixel sizes within XML_COORD_LIMIT). name (may be null) names
    // the file in the log lines of refused values.
    bool Parse(const char* text, size_t size, const char* name = nullptr);
};

// One particle: the payload of a pool entry.
struct CParticle {
    float x, y;
    float vx, vy;
    float gravity;
    float radialAccel;
    float tangentialAccel;
    float spin, spinDelta;
    float size, sizeDelta;
    float r, g, b, a;
    float dr, dg, db, da;
    float age, terminalAge;
    float angle; // a fixed rotation added to spin when drawing
};

class CParticleSystem {
public:
    // Live particles of one system at most.
    static constexpr int kMaxParticles = 1500;
    // Values of age besides the seconds emitted so far.
    static constexpr float kStopped = -2.0f;
    static constexpr float kEndless = -1.0f;

    CParticleSystem();
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // Attaches a description (not owned; null leaves the system inert) and
    // resets everything: stopped, no particles, position, offset 0, scales 1.
    // Always true.
    bool SetDesc(CParticleDesc* d);
    // Starts emitting (without end when the description's Lifetime is -1).
    // Live particles, the position and the residue stay.
    void Fire();
    // Places the emitter at (x, y) and fires it.
    void FireAt(float x, float y);
    // Stops emitting; live particles run out their lives, or with
    // killParticles vanish at once.
    void Stop(bool killParticles);
    // Moves the emitter. Without moveParticles, new particles are spread
    // along the way from the old position (a stopped system just jumps);
    // with it, every live particle is carried along by the same offset.
    void MoveTo(float x, float y, bool moveParticles);
    // One frame of dt seconds (divided by the description's dtDivider).
    void Update(float dt);
    // Draws the live particles, oldest first; nothing at alpha 0.
    void Render(double alpha);
    // Stopped and without live particles.
    bool IsFinished() const { return age == kStopped && liveCount == 0; }
    // The description's preset position; false without a description or
    // when it has none (a coordinate not above -1000).
    bool GetDescPosition(float* x, float* y) const;

    CParticleDesc* desc = nullptr;
    bool valid = false;
    double fade = 1.0; // scales the alpha of new particles and of the fade phases
    // While set, particles are drawn unrotated and cut to the rectangle.
    bool clip = false;
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    float age = kStopped;
    float emissionResidue = 0;
    vector2f previousLocation = { 0, 0 };
    vector2f location = { 0, 0 };
    vector2f offset = { 0, 0 }; // added to every position when drawing
    float sizeScale = 1, positionScale = 1;
    int liveCount = 0;
    CIndexPool<CParticle> pool;

private:
    void Emit(int count);
    void DrawParticle(float px, float py, float rotation, float scale, uint32_t colour) const;
    void DrawClipped(float px, float py, float scale, uint32_t colour) const;
};

#endif
