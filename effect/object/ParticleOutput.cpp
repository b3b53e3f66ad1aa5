/*
 * Turns one picture or vertex list into a stream of copies flying out from a moving emitter. No
 * particle is kept between frames: emitParticles works out from the current time which emissions
 * have happened, and simulate rebuilds a particle from its number, its emission frame and its age.
 * The surviving placements are collected first and then appended to a new vertex list that
 * replaces the context's. outputVideo takes the emitter's position out of the view while it draws
 * that list, because the placements already contain it.
 */
#include "effect/object/ParticleOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/SeededRandom.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "media/VertexListQuadPosUvCommon.h"
#include "platform/math/Matrix.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

namespace Math = Platform::Math;
using System::Math::randomNext;
using System::Math::randomUnit;

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"outputVideo", true}, {"getOutputView", true}, {"getDefaultInputEffect", true}
};
constexpr OperationTable kOperations{"Effect::ParticleOutput", kRows, &MoveEffect::operationTable};

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

// Exact comparison, with w left out. It catches the case where the cross product with the Y axis
// vanishes, as for motion straight along Y, and there is no axis to turn about.
bool isZero(const Math::Vector4& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

Media::VertexList::Matrix listMatrix(const Math::Matrix& m)
{
    Media::VertexList::Matrix out;
    std::memcpy(out.data(), m.m, sizeof m.m);
    return out;
}

// Where one particle's copy of the template goes, and how much of its alpha is left.
struct Placement {
    Math::Matrix matrix;
    float alphaFactor = 1.0f;
};

// One frame of one object's particles: the values every particle shares.
struct ParticleFrame {
    const ParticleOutput& effect;
    Render::RenderVideoTargetObject& context;
    std::int64_t base = 0;
    std::vector<Placement> placements;

    double valueAt(const EffectItemNumber& item, double position) const
    {
        // Read at a given frame position rather than at the context's time, so a particle keeps
        // the settings of its emission when the item changes later.
        return item.getValueAtPosition(context, position);
    }

    // Particle k emitted at frame g, t seconds old.
    void simulate(std::int64_t k, double g, double t)
    {
        const ParticleOutput& e = effect;
        // A lifetime of 0 means no limit. With 2 seconds, a particle aged exactly 2 is still kept.
        const double life = valueAt(e.lifetime, g);
        if (life > 0.0 && t > life) {
            return;
        }
        // The seed depends on the object's base and the particle's number alone, so a particle
        // draws the same values in every frame. The order of the draws is part of the result:
        // direction, then the origin if chosen, then the 3D turn. An extra draw in between would
        // change those after it.
        std::uint64_t r = System::Math::randomSeed(base, k);
        // Percent plus percent per second: zoom 100 with speed -50 reaches 0 after 2 seconds,
        // where the particle ends instead of growing again mirrored.
        const double scale = valueAt(e.zoom, g) + valueAt(e.zoomSpeed, g) * t;
        if (scale <= 0.0) {
            return;
        }
        const double transparency = valueAt(e.transparency, g) + valueAt(e.transparencySpeed, g) * t;
        if (transparency >= 100.0) {
            return;
        }
        // A negative speed can take the transparency below 0, so the factor is held at 1. Example:
        // 20 with speed 30 gives 50 after 1 second, a factor of 0.5.
        const auto alphaFactor = static_cast<float>(std::min(1.0, 1.0 - transparency * 0.01));
        const double distance = valueAt(e.velocity, g) * t + valueAt(e.acceleration, g) * 0.5 * t * t;
        const double drop = valueAt(e.gravity, g) * 0.5 * t * t;
        r = randomNext(r);
        // A draw of 0.5 keeps the direction itself; a spread of 30 reaches 15 degrees to either
        // side.
        double direction = (valueAt(e.direction, g) + valueAt(e.spread, g) * (randomUnit(r) - 0.5)) * kDegree;
        const double angle = valueAt(e.angle, g) + valueAt(e.angleSpeed, g) * 360.0 * t;

        const Edit::ObjectFrameSection& frame = context.object->frame;
        double p = g;
        if (e.randomOrigin.value) {
            r = randomNext(r);
            // Emits from where the emitter stands at a random moment of the object's span.
            // Position and path direction use p, while the other values stay at g.
            p = static_cast<float>(frame.start) + static_cast<float>(frame.end - frame.start) * randomUnit(r);
        }
        const Math::Vector4 at{static_cast<float>(valueAt(e.x, p)), static_cast<float>(valueAt(e.y, p)),
                               static_cast<float>(valueAt(e.z, p)), 0.0f};
        Math::Vector4 back;
        Math::Vector4 side;
        if (e.directionAlongPath.value || e.angleAlongPath.value) {
            // Against the emitter's motion from p to the next frame.
            const Math::Vector4 towards{at.x - static_cast<float>(valueAt(e.x, p + 1.0)),
                                        at.y - static_cast<float>(valueAt(e.y, p + 1.0)),
                                        at.z - static_cast<float>(valueAt(e.z, p + 1.0)), 0.0f};
            // For an emitter moving along +X, back is (-1, 0, 0) and side is (0, 0, -1).
            back = Math::normalize3(towards);
            side = Math::normalize3(Math::cross3(back, {0.0f, 1.0f, 0.0f, 0.0f}));
        }

        const auto s = static_cast<float>(scale * 0.01);
        // Scale and turns come before the translations, so the picture turns about its own origin.
        // A turn after a translation swings the particle around, which the path branch below uses
        // to apply the direction.
        Math::Matrix m = Math::scaling(s, s, s);
        if (e.randomRotation3D.value) {
            const std::uint64_t r3 = randomNext(r);
            const std::uint64_t r4 = randomNext(r3);
            const std::uint64_t r5 = randomNext(r4);
            const std::uint64_t r6 = randomNext(r5);
            // c is the axis's Z and radius the length left for X and Y: c = 0.6 leaves 0.8.
            // Drawing Z and phi evenly spreads the axes evenly over the sphere.
            const float c = 2.0f * randomUnit(r5) - 1.0f;
            const float radius = std::sqrt(1.0f - c * c);
            const double phi = (2.0f * randomUnit(r6) - 1.0f) * kPi;
            const Math::Vector4 axis = Math::normalize3({radius * static_cast<float>(std::cos(phi)),
                                                         radius * static_cast<float>(std::sin(phi)), c, 0.0f});
            const double turn = 360.0 * randomUnit(r3) + randomUnit(r4) * valueAt(e.angleSpeed, g) * 360.0 * t;
            m = Math::multiply(m, Math::rotationNormal(axis, static_cast<float>(turn * kDegree)));
        } else {
            m = Math::multiply(m, Math::rotationZ(static_cast<float>(angle * kDegree)));
        }
        if (e.angleAlongPath.value && !isZero(side)) {
            // Rounding can take the dot product of two unit vectors just past 1, where acos gives
            // NaN. The negative turn about side then brings the Y axis onto back.
            const float upright = std::clamp(Math::dot3(back, {0.0f, 1.0f, 0.0f, 0.0f}), -1.0f, 1.0f);
            m = Math::multiply(m, Math::rotationNormal(side, -std::acos(upright)));
        }
        if (e.directionAlongPath.value) {
            const auto d = static_cast<float>(distance);
            m = Math::multiply(m, Math::translation(d * back.x, d * back.y, d * back.z));
            if (!isZero(side)) {
                // The sign of side.z follows the emitter's motion along X. Flipping the angle
                // keeps a given direction turning the same way for motion to either side.
                if (side.z < 0.0f) {
                    direction = -direction;
                }
                m = Math::multiply(m, Math::rotationNormal(side, static_cast<float>(direction)));
            }
            m = Math::multiply(m, Math::translation(at.x, static_cast<float>(at.y + drop), at.z));
        } else {
            // Direction 0 flies towards +Y and 90 towards -X; gravity adds to Y whatever the
            // direction.
            m = Math::multiply(m, Math::translation(static_cast<float>(at.x - distance * std::sin(direction)),
                                                    static_cast<float>(at.y + drop + distance * std::cos(direction)),
                                                    at.z));
        }
        placements.push_back({m, alphaFactor});
    }
};

}  // namespace

ParticleOutput::ParticleOutput() : MoveEffect(L"パーティクル出力", EffectKind::Output, EffectMedia::Video)
{
    declareOperations(kOperations);
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &angle;
}

ParticleOutput::~ParticleOutput() = default;

EffectDefine* ParticleOutput::getDefaultInputEffect()
{
    // A new particle object starts with the figure input.
    auto* service = System::Singleton<EffectService>::getInstance();
    return service != nullptr ? &service->findEffect(L"図形") : nullptr;
}

std::shared_ptr<EffectBase> ParticleOutput::create()
{
    return std::make_shared<ParticleOutput>();
}

std::int64_t ParticleOutput::randomBase(std::int32_t layer, std::int32_t start)
{
    // Multiplied as unsigned so that a large layer wraps instead of overflowing. Layer 2 and start
    // 5 give 131072 ^ 5 = 131077.
    const auto shifted = static_cast<std::int32_t>(static_cast<std::uint32_t>(layer) * 65536u);
    return static_cast<std::int64_t>(shifted) ^ static_cast<std::int64_t>(start);
}

Render::RenderVideoTargetObjectView ParticleOutput::getOutputView(Render::RenderVideoTargetObject& context)
{
    Render::RenderVideoTargetObjectView view = context.view;
    if (!context.pixelExact) {
        view.position[0] += static_cast<float>(x.getValue(context));
        view.position[1] += static_cast<float>(y.getValue(context));
        view.position[2] += static_cast<float>(z.getValue(context));
    }
    if (blend.value != 0) {
        view.blend = std::clamp<std::int32_t>(blend.value, 0, 30);
    }
    // Particles fade on their own: the object must not count as opaque.
    if (transparency.getValue(context) > 0.0) {
        view.alpha *= 0.999999f;
    }
    return view;
}

bool ParticleOutput::emitParticles(Render::RenderVideoTargetObject& context, std::uint32_t width,
                                   std::uint32_t height)
{
    const double frequency = rate.getValue(context);
    // The negated comparison refuses NaN as well as 0.
    if (!(frequency > 0.0) || !context.object) {
        return false;
    }
    std::shared_ptr<Media::VertexList> shape = context.vertexList;
    if (!shape) {
        auto quad = std::make_shared<Media::VertexListQuadPosUv>();
        quad->vertices = Media::VertexListQuadPosUvCommon::getQuad(width, height)->vertices;
        shape = std::move(quad);
    }
    std::shared_ptr<Media::VertexList> list = shape->createInstance();
    context.vertexList = list;

    const Edit::Scene* scene = context.scene;
    const bool timed = scene != nullptr && scene->videoRate > 0 && scene->videoScale > 0;
    const double frameRate = timed ? scene->videoRate : 30.0;
    const double frameScale = timed ? scene->videoScale : 1.0;
    const Edit::ObjectFrameSection& frame = context.object->frame;
    // Seconds since the start: 45 frames at rate 30 and scale 1 are 1.5, so at 20 particles a
    // second the newest is number 30.
    const double elapsed = (context.time - frame.start) * frameScale / frameRate;
    const double emitted = elapsed * frequency;
    // A frequency no item range allows, from a script, could count past any integer.
    if (!(std::abs(emitted) < 9.0e18)) {
        return false;
    }
    const double whole = std::trunc(emitted);
    const auto newest = static_cast<std::int64_t>(whole);
    // The newest particle's age: 30.5 emitted at 20 a second gives 0.025 seconds.
    const double phase = (emitted - whole) / frequency;
    // The last frame position that may emit: end 89 with 1 second at 30 frames a second gives 90 -
    // 30 = 60.
    const double stop = (frame.end + 1.0) - frameRate * stopBefore.getValue(context) / frameScale;

    ParticleFrame particles{*this, context, randomBase(context.layer, frame.start), {}};
    for (std::int64_t k = newest, i = 0; k >= 0 && i < maxParticles; --k, ++i) {
        const double g = static_cast<double>(k) / frequency * frameRate / frameScale + frame.start;
        // A particle past the stop still counts in i, because i also gives the ages of those after
        // it.
        if (g <= stop) {
            particles.simulate(k, g, static_cast<double>(i) / frequency + phase);
        }
    }
    // Appends one at a time would move the growing list at every particle.
    list->reserveAppends(shape, particles.placements.size());
    for (const Placement& placement : particles.placements) {
        list->appendTransformed(shape, listMatrix(placement.matrix), placement.alphaFactor);
    }
    return !list->empty();
}

void ParticleOutput::outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                                 std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // The particles move apart from the object: it gets no position handles.
    context.placementChanged = true;
    if (!image && !context.vertexList) {
        return;
    }
    if (!emitParticles(context, image ? image->width : 0, image ? image->height : 0)) {
        return;
    }
    // The particles carry the emitter's position; getOutputView adds it back.
    float* position = context.view.position;
    // Writing saved values back avoids the rounding error that adding the offset again could
    // leave.
    const float kept[3] = {position[0], position[1], position[2]};
    position[0] -= static_cast<float>(x.getValue(context));
    position[1] -= static_cast<float>(y.getValue(context));
    position[2] -= static_cast<float>(z.getValue(context));
    drawObject(context, target, image.get());
    std::copy(kept, kept + 3, position);
}

}  // namespace Effect
