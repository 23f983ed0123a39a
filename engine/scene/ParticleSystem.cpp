/*
 * Simulates a fixed pool of short-lived particles and draws them as quads. The live particles fill
 * the first particleCount slots of the pool, and emission, ageing and drawing all rely on that.
 * Once onEnter() has scheduled it, update() emits the particles that are due, checks the duration,
 * then ages and moves the live ones; draw() only reads the result. A particle takes its random
 * values at birth and then follows fixed rates, so a changed speed or colour reaches only
 * particles born later, while a changed gravity acts on live ones too.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/EngineRandom.h"
#include "engine/base/Log.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

namespace engine {

namespace {
constexpr float DEGREES_TO_RADIANS = 3.14159265358979323846f / 180.0f;
// Links the callback scheduled in onEnter() to the unschedule in update(), so both must use the
// same key.
const char* const UPDATE_KEY = "ParticleSystem::update";

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Braced initialisers are evaluated left to right, so the generator is drawn for r, g, b and a in
// that order. A base of 0.9 with a variance of 0.2 and a draw of 0.75 gives 1.05, which is clamped
// to 1.
Color4F varied(Color4F base, Color4F variance, EngineRandom& random) {
    return {clamp01(base.r + variance.r * random.nextMinusOneToOne()),
            clamp01(base.g + variance.g * random.nextMinusOneToOne()),
            clamp01(base.b + variance.b * random.nextMinusOneToOne()),
            clamp01(base.a + variance.a * random.nextMinusOneToOne())};
}

// The time must not be zero; initParticle() passes 1 for a particle without life. Going from 1 to
// 0 in 2 seconds gives -0.5 per second.
Color4F perSecond(Color4F from, Color4F to, float seconds) {
    return {(to.r - from.r) / seconds, (to.g - from.g) / seconds, (to.b - from.b) / seconds,
            (to.a - from.a) / seconds};
}

std::uint8_t toByte(float unit) {
    return static_cast<std::uint8_t>(std::lround(clamp01(unit) * 255.0f));
}
} // namespace

ParticleSystem::ParticleSystem() {
    applyParameters(ParticleSystemDef{});
}

ParticleSystem* ParticleSystem::create(int totalParticles) {
    ParticleSystemDef def;
    def.totalParticles = totalParticles;
    return create(def);
}

ParticleSystem* ParticleSystem::create(const ParticleSystemDef& def) {
    ParticleSystem* system = new (std::nothrow) ParticleSystem();
    if (system == nullptr) {
        return nullptr;
    }
    // The pool is sized before applyParameters() because the emission rate may be derived from its
    // size.
    if (!system->initWithTotalParticles(def.totalParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    system->setPosition(def.position);
    if (def.texture != nullptr) {
        system->setTexture(TextureCache::getInstance().addImage(def.texture));
    }
    system->applyParameters(def);
    return system;
}

void ParticleSystem::applyParameters(const ParticleSystemDef& def) {
    duration = def.duration;
    positionType = def.positionType;
    positionVariance = def.positionVariance;
    gravity = def.gravity;
    angle = def.angle;
    angleVariance = def.angleVariance;
    speed = def.speed;
    speedVariance = def.speedVariance;
    radialAcceleration = def.radialAcceleration;
    radialAccelerationVariance = def.radialAccelerationVariance;
    tangentialAcceleration = def.tangentialAcceleration;
    tangentialAccelerationVariance = def.tangentialAccelerationVariance;
    life = def.life;
    lifeVariance = def.lifeVariance;
    startSize = def.startSize;
    startSizeVariance = def.startSizeVariance;
    endSize = def.endSize;
    endSizeVariance = def.endSizeVariance;
    startSpin = def.startSpin;
    startSpinVariance = def.startSpinVariance;
    endSpin = def.endSpin;
    endSpinVariance = def.endSpinVariance;
    startColor = def.startColor;
    startColorVariance = def.startColorVariance;
    endColor = def.endColor;
    endColorVariance = def.endColorVariance;
    emissionRate = def.emissionRate;
    // The marker is copied, never calculated, so an exact comparison works. With 100 slots and a
    // life of 2 seconds the rate becomes 50 per second; a life of zero or less gives 0, which
    // turns emission off. The rate is then a plain number and does not follow later changes of
    // life or pool size.
    if (def.emissionRate == ParticleSystemDef::EMISSION_KEEPS_POOL_FULL) {
        emissionRate = life > 0 ? static_cast<float>(getTotalParticles()) / life : 0;
    }
    blendAdditive = def.blendAdditive;
    autoRemoveOnFinish = def.autoRemoveOnFinish;
}

bool ParticleSystem::initWithTotalParticles(int totalParticles) {
    setTotalParticles(totalParticles);
    return true;
}

ParticleSystem::~ParticleSystem() {
    safeRelease(texture);
}

// Shrinking drops the live particles in the slots cut off: with 70 alive, a new total of 40 leaves
// the first 40.
void ParticleSystem::setTotalParticles(int total) {
    const std::size_t size = static_cast<std::size_t>(std::max(total, 0));
    pool.resize(size);
    pool.shrink_to_fit();
    particleCount = std::min(particleCount, static_cast<int>(size));
}

void ParticleSystem::setTexture(Texture* newTexture) {
    if (newTexture == texture) {
        return;
    }
    // The system owns one reference to its texture, taken here and given back on the next swap or
    // in the destructor.
    if (newTexture != nullptr) {
        newTexture->retain();
    }
    safeRelease(texture);
    texture = newTexture;
}

// Ends emission only; live particles keep moving in update() until their life runs out.
void ParticleSystem::stopSystem() {
    active = false;
    elapsed = duration;
    emissionDebt = 0;
}

void ParticleSystem::resetSystem() {
    active = true;
    elapsed = 0;
    // With one particle already owed, the first update with a positive rate and a free slot emits
    // at once instead of waiting 1 / emissionRate seconds.
    emissionDebt = 1;
    particleCount = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    schedule(UPDATE_KEY, [this](float dt) { update(dt); });
}

void ParticleSystem::update(float dt) {
    if (active) {
        // Emission comes before the duration check, so even a duration of 0 gets one update's
        // worth of particles.
        emitDueParticles(dt);
        elapsed += dt;
        if (duration != DURATION_ENDLESS && elapsed > duration) {
            stopSystem();
        }
    }
    // Particles born in this update are advanced by the full dt as well, so one with no life is
    // gone before it can be drawn.
    advanceParticles(dt);
    if (!active && particleCount == 0 && autoRemoveOnFinish && getParent() != nullptr) {
        // The scheduler holds a reference for the length of this call, so leaving the parent
        // here cannot destroy the system under our feet.
        unschedule(UPDATE_KEY);
        removeFromParent();
    }
}

void ParticleSystem::emitDueParticles(float dt) {
    const int total = getTotalParticles();
    if (emissionRate <= 0 || total == 0) {
        return;
    }
    if (particleCount >= total) {
        // A full pool does not save up a burst for when slots free up.
        emissionDebt = std::min(emissionDebt, 1.0f);
        return;
    }
    // The fraction left over carries on to the next update. At 50 per second and a dt of 0.03 the
    // debt grows by 1.5: starting from 0, one particle is born and 0.5 stays owed.
    emissionDebt += emissionRate * dt;
    if (emissionDebt < 1) {
        return;
    }
    // Read once, so all particles born in one update share the same origin.
    const Vec2 origin = emitterOrigin();
    EngineRandom& random = EngineRandom::getInstance();
    while (emissionDebt >= 1 && particleCount < total) {
        initParticle(pool[static_cast<std::size_t>(particleCount)], origin, random);
        ++particleCount;
        emissionDebt -= 1;
    }
}

Vec2 ParticleSystem::emitterOrigin() const {
    // A free particle remembers where in the world it was born; a relative one only its offset.
    return positionType == PositionType::Free ? convertToWorldSpace({0, 0}) : Vec2{0, 0};
}

// The slot may still hold a dead particle's values, so every field of Particle has to be set here.
void ParticleSystem::initParticle(Particle& p, Vec2 origin, EngineRandom& random) const {
    p.timeToLive = std::max(0.0f, life + lifeVariance * random.nextMinusOneToOne());
    p.origin = origin;
    p.position = {positionVariance.x * random.nextMinusOneToOne(),
                  positionVariance.y * random.nextMinusOneToOne()};

    // Keeps the rates below from dividing by zero when the variance brings the life down to 0.
    const float lifeForRates = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    const Color4F fromColor = varied(startColor, startColorVariance, random);
    const Color4F toColor = varied(endColor, endColorVariance, random);
    p.color = fromColor;
    p.colorPerSecond = perSecond(fromColor, toColor, lifeForRates);

    p.size = std::max(0.0f, startSize + startSizeVariance * random.nextMinusOneToOne());
    // The marker is tested on the configured value, before any variance; in this case no random
    // number is drawn for the end size.
    if (endSize == END_SIZE_KEEPS_START_SIZE) {
        p.sizePerSecond = 0;
    } else {
        const float finalSize =
            std::max(0.0f, endSize + endSizeVariance * random.nextMinusOneToOne());
        p.sizePerSecond = (finalSize - p.size) / lifeForRates;
    }

    p.rotation = startSpin + startSpinVariance * random.nextMinusOneToOne();
    const float finalRotation = endSpin + endSpinVariance * random.nextMinusOneToOne();
    p.rotationPerSecond = (finalRotation - p.rotation) / lifeForRates;

    const float direction =
        (angle + angleVariance * random.nextMinusOneToOne()) * DEGREES_TO_RADIANS;
    // A variance larger than the speed can make this negative, which sends the particle the
    // opposite way: speed 10, variance 20 and a draw of -1 give -10.
    const float initialSpeed = speed + speedVariance * random.nextMinusOneToOne();
    p.velocity = {std::cos(direction) * initialSpeed, std::sin(direction) * initialSpeed};
    p.radialAcceleration =
        radialAcceleration + radialAccelerationVariance * random.nextMinusOneToOne();
    p.tangentialAcceleration =
        tangentialAcceleration + tangentialAccelerationVariance * random.nextMinusOneToOne();
}

void ParticleSystem::advanceParticles(float dt) {
    int i = 0;
    while (i < particleCount) {
        Particle& p = pool[static_cast<std::size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last live particle takes the dead one's slot.
            p = pool[static_cast<std::size_t>(particleCount - 1)];
            --particleCount;
            // The index stays put so that the particle just moved into this slot is aged in this
            // pass too. With 5 alive and slot 2 dying, slot 4 is copied to slot 2, the count
            // becomes 4 and slot 2 is visited again.
            continue;
        }
        Vec2 radial;
        const float distance = std::hypot(p.position.x, p.position.y);
        // Exactly at the birth point there is no outward direction, and dividing by the distance
        // would fail.
        if (distance > 0) {
            radial = p.position * (1.0f / distance);
        }
        // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential{-radial.y, radial.x};
        const Vec2 acceleration =
            gravity + radial * p.radialAcceleration + tangential * p.tangentialAcceleration;
        // Velocity is updated first and the new value moves the particle. From rest, an
        // acceleration of -100 over 0.1 seconds gives a velocity of -10 and a move of -1.
        p.velocity = p.velocity + acceleration * dt;
        p.position = p.position + p.velocity * dt;
        p.color = {p.color.r + p.colorPerSecond.r * dt, p.color.g + p.colorPerSecond.g * dt,
                   p.color.b + p.colorPerSecond.b * dt, p.color.a + p.colorPerSecond.a * dt};
        p.size = std::max(0.0f, p.size + p.sizePerSecond * dt);
        p.rotation += p.rotationPerSecond * dt;
        ++i;
    }
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& world) const {
    if (particleCount == 0) {
        return;
    }
    // Free particles live in world space: bring them into the node's space so the node's
    // transform (its scale, for one) still applies to their size.
    const AffineTransform worldToNode = world.inverse();
    const BlendMode blend = blendAdditive ? BlendMode::Additive : BlendMode::Normal;
    const float nodeOpacity = getOpacity() / 255.0f;
    for (int i = 0; i < particleCount; ++i) {
        const Particle& p = pool[static_cast<std::size_t>(i)];
        const Vec2 born = p.origin + p.position;
        // For a free particle the world transform applied below cancels worldToNode, so its centre
        // stays where it is in the world when the node moves.
        const Vec2 centre = positionType == PositionType::Free ? worldToNode.apply(born) : born;
        const float half = p.size * 0.5f;
        // Clockwise spin about the centre, then the node's own transform.
        const float radians = -p.rotation * DEGREES_TO_RADIANS;
        const float cosR = std::cos(radians), sinR = std::sin(radians);
        const AffineTransform spin{cosR, sinR, -sinR, cosR, centre.x, centre.y};
        const AffineTransform particleToWorld = world.concat(spin);
        // The node's opacity scales alpha only: a particle alpha of 0.5 under an opacity of 128
        // gives 64.
        const Color4B color{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                            toByte(p.color.a * nodeOpacity)};
        // The rectangle is centred on zero, so the spin turns the particle about its middle before
        // moving it to its centre.
        list.add(makeQuad(particleToWorld, {-half, -half, p.size, p.size}, texture, 0, 0, 1, 1,
                          color, blend));
    }
}

void ParticleSystem::appendDumpFields(std::string& out) const {
    out += ",\"particles\":" + std::to_string(particleCount);
}

} // namespace engine
