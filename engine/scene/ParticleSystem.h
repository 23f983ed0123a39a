#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystemDef.h"

namespace engine {

class EngineRandom;
class Texture;

// A particle emitter in gravity mode. Each particle is born at the emitter with randomised
// direction, speed, size, spin, colour and life, then moves under gravity plus a radial
// acceleration (away from where it was born) and a tangential one (around that point), while
// size, colour and spin go linearly from their start to their end values over its life.
//
// Every value with a variance is drawn as value + variance * r, r uniform in [-1, 1), from the
// engine's own generator. Angles are in degrees (90 = straight up), spins in degrees clockwise,
// speeds in units per second, accelerations in units per second squared, sizes in units.
//
// The emitter sits at the node's origin (its position, since the content size is zero). It
// runs while the node is in the running scene; the particle pool is allocated when the total is
// set, so a frame allocates nothing.
class ParticleSystem : public Node {
public:
    static constexpr float DURATION_ENDLESS = ParticleSystemDef::DURATION_ENDLESS;
    static constexpr float END_SIZE_KEEPS_START_SIZE = ParticleSystemDef::END_SIZE_KEEPS_START_SIZE;

    using EmitterMode = ParticleEmitterMode;
    using PositionType = ParticlePositionType;

    // A system with the definition's defaults and this pool.
    static ParticleSystem* create(int totalParticles);
    // A system made from a definition: pool, texture, position and every parameter.
    static ParticleSystem* create(const ParticleSystemDef& def);
    bool init() override { return initWithTotalParticles(0); }
    bool initWithTotalParticles(int totalParticles);
    ~ParticleSystem() override;
    const char* getTypeName() const override { return "ParticleSystem"; }
    void appendDumpFields(std::string& out) const override;

    // The pool holds this many particles; never more are alive. A negative count is taken as 0.
    void setTotalParticles(int total);
    int getTotalParticles() const { return static_cast<int>(pool.size()); }
    // Particles alive now.
    int getParticleCount() const { return particleCount; }

    // Null draws untextured quads in the particles' colours.
    void setTexture(Texture* newTexture);
    Texture* getTexture() const { return texture; }

    // Seconds of emission, or DURATION_ENDLESS.
    void setDuration(float seconds) { duration = seconds; }
    float getDuration() const { return duration; }
    void setEmitterMode(EmitterMode mode) { emitterMode = mode; }
    EmitterMode getEmitterMode() const { return emitterMode; }
    void setPositionType(PositionType type) { positionType = type; }
    PositionType getPositionType() const { return positionType; }

    void setPositionVariance(Vec2 v) { positionVariance = v; }
    Vec2 getPositionVariance() const { return positionVariance; }
    void setGravity(Vec2 g) { gravity = g; }
    Vec2 getGravity() const { return gravity; }
    void setAngle(float degrees) { angle = degrees; }
    float getAngle() const { return angle; }
    void setAngleVariance(float degrees) { angleVariance = degrees; }
    float getAngleVariance() const { return angleVariance; }
    void setSpeed(float s) { speed = s; }
    float getSpeed() const { return speed; }
    void setSpeedVariance(float s) { speedVariance = s; }
    float getSpeedVariance() const { return speedVariance; }
    void setRadialAcceleration(float a) { radialAcceleration = a; }
    float getRadialAcceleration() const { return radialAcceleration; }
    void setRadialAccelerationVariance(float a) { radialAccelerationVariance = a; }
    float getRadialAccelerationVariance() const { return radialAccelerationVariance; }
    void setTangentialAcceleration(float a) { tangentialAcceleration = a; }
    float getTangentialAcceleration() const { return tangentialAcceleration; }
    void setTangentialAccelerationVariance(float a) { tangentialAccelerationVariance = a; }
    float getTangentialAccelerationVariance() const { return tangentialAccelerationVariance; }

    void setLife(float seconds) { life = seconds; }
    float getLife() const { return life; }
    void setLifeVariance(float seconds) { lifeVariance = seconds; }
    float getLifeVariance() const { return lifeVariance; }

    void setStartSize(float s) { startSize = s; }
    float getStartSize() const { return startSize; }
    void setStartSizeVariance(float s) { startSizeVariance = s; }
    float getStartSizeVariance() const { return startSizeVariance; }
    void setEndSize(float s) { endSize = s; }
    float getEndSize() const { return endSize; }
    void setEndSizeVariance(float s) { endSizeVariance = s; }
    float getEndSizeVariance() const { return endSizeVariance; }

    void setStartSpin(float degrees) { startSpin = degrees; }
    float getStartSpin() const { return startSpin; }
    void setStartSpinVariance(float degrees) { startSpinVariance = degrees; }
    float getStartSpinVariance() const { return startSpinVariance; }
    void setEndSpin(float degrees) { endSpin = degrees; }
    float getEndSpin() const { return endSpin; }
    void setEndSpinVariance(float degrees) { endSpinVariance = degrees; }
    float getEndSpinVariance() const { return endSpinVariance; }

    void setStartColor(Color4F c) { startColor = c; }
    Color4F getStartColor() const { return startColor; }
    void setStartColorVariance(Color4F c) { startColorVariance = c; }
    Color4F getStartColorVariance() const { return startColorVariance; }
    void setEndColor(Color4F c) { endColor = c; }
    Color4F getEndColor() const { return endColor; }
    void setEndColorVariance(Color4F c) { endColorVariance = c; }
    Color4F getEndColorVariance() const { return endColorVariance; }

    // Particles per second.
    void setEmissionRate(float perSecond) { emissionRate = perSecond; }
    float getEmissionRate() const { return emissionRate; }
    void setBlendAdditive(bool additive) { blendAdditive = additive; }
    bool isBlendAdditive() const { return blendAdditive; }
    // Once emission has stopped and the last particle died, the system leaves its parent.
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish; }

    // Emitting: false after the duration or stopSystem().
    bool isActive() const { return active; }
    void stopSystem();
    // Kills every particle and starts emitting again from time zero.
    void resetSystem();

    // Advances the simulation; called every frame while the node is running.
    void update(float dt);

    void onEnter() override;
    void draw(DrawList& list, const AffineTransform& world) const override;

    ParticleSystem();

private:
    struct Particle {
        Vec2 position; // offset from the point of birth
        Vec2 origin;   // the point of birth: world space when free, node space when relative
        Vec2 velocity;
        Color4F color;
        Color4F colorPerSecond;
        float size = 0;
        float sizePerSecond = 0;
        float rotation = 0;
        float rotationPerSecond = 0;
        float radialAcceleration = 0;
        float tangentialAcceleration = 0;
        float timeToLive = 0;
    };

    void emitDueParticles(float dt);
    void initParticle(Particle& particle, Vec2 origin, EngineRandom& random) const;
    void advanceParticles(float dt);
    Vec2 emitterOrigin() const;
    void applyParameters(const ParticleSystemDef& def);

    std::vector<Particle> pool;
    int particleCount = 0;
    Texture* texture = nullptr;

    // Set from a definition by the constructor and create(def).
    float duration{};
    EmitterMode emitterMode = EmitterMode::Gravity;
    PositionType positionType{};
    Vec2 positionVariance;
    Vec2 gravity;
    float angle{}, angleVariance{};
    float speed{}, speedVariance{};
    float radialAcceleration{}, radialAccelerationVariance{};
    float tangentialAcceleration{}, tangentialAccelerationVariance{};
    float life{}, lifeVariance{};
    float startSize{}, startSizeVariance{};
    float endSize{}, endSizeVariance{};
    float startSpin{}, startSpinVariance{};
    float endSpin{}, endSpinVariance{};
    Color4F startColor, startColorVariance;
    Color4F endColor, endColorVariance;
    float emissionRate{};
    bool blendAdditive{};
    bool autoRemoveOnFinish{};

    bool active = true;
    float elapsed = 0;
    // Particles owed by the emission rate; starts at one so the first is born at once.
    float emissionDebt = 1;
};

} // namespace engine
