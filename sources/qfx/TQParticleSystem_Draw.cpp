// Drawing one system: the frustum test, the distance level of detail, the
// facing frame, the switch of shader or texture and the sprites of the live
// particles.
#include "core/math/TBox.h"
#include "core/math/MathFunctions.h"
#include "core/math/TMatrix.h"
#include "engine/render/TCamera.h"
#include "engine/render/TTexture.h"
#include "engine/system/TNode.h"
#include "qfx/ParticleAppearance.h"
#include "qfx/TQParticleBatch.h"
#include "qfx/TQParticleBlendShaders.h"
#include "qfx/TQParticleEmitter.h"
#include "qfx/TQParticleEmitterData.h"
#include "qfx/TQParticleSystem.h"

#include <cmath>

namespace {

// Sprite forms.
constexpr int32_t FormDiamond = 0;
constexpr int32_t FormQuad = 1;
constexpr int32_t FormTriangle = 3;

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

struct TSprite
{
    TVector position;
    float extent;
    float angle;
    uint32_t color;
};

// u-start, u-end, v-start, v-end.
struct TRectangle
{
    float u0, u1, v0, v1;
};

TVector Along(const TVector& p, const TVector& a, float fa, const TVector& b, float fb)
{
    return TVector(p.x + a.x * fa + b.x * fb, p.y + a.y * fa + b.y * fb, p.z + a.z * fa + b.z * fb);
}

// A facing frame taken apart once per system (or per particle in the
// per-particle modes). A quad's axes are rows 0 and 1 of rotation-about-z by
// its angle times the frame, as TMatrix::MultiplyAffine forms them: each sum
// keeps row 2's share (0 times row 2), so the corners stay the same to the
// bit while the rotation matrix and the product are never built.
struct TFacing
{
    explicit TFacing(const TMatrix& frame)
        : axis0(frame.GetRow(0)), axis1(frame.GetRow(1)),
          none(0.0f * frame.m[8], 0.0f * frame.m[9], 0.0f * frame.m[10], 0.0f)
    {
    }

    // Row 0 (x = c, y = s) or row 1 (x = -s, y = c) of the turned frame,
    // scaled as TVector::Multiply scales.
    TVector Turned(float x, float y, float scale) const
    {
        return TVector((x * axis0.x + y * axis1.x + none.x) * scale, (x * axis0.y + y * axis1.y + none.y) * scale,
                       (x * axis0.z + y * axis1.z + none.z) * scale, 0.0f);
    }

    TVector axis0;
    TVector axis1;
    TVector none;
};

void Quad(TQParticleBatch& batch, const TSprite& sprite, const TFacing& facing, float width, float height,
          const TRectangle& r)
{
    TPosTexColorVertex* v = batch.Reserve(6);
    if (!v)
        return;
    const float radians = sprite.angle * g_DegreesToRadians;
    const float c = __Cos(radians);
    const float s = __Sin(radians);
    const TVector a = facing.Turned(c, s, sprite.extent * width);
    const TVector b = facing.Turned(-s, c, sprite.extent * height);
    const TVector& p = sprite.position;
    const TVector c0 = Along(p, a, -1.0f, b, -1.0f);
    const TVector c1 = Along(p, a, -1.0f, b, 1.0f);
    const TVector c2 = Along(p, a, 1.0f, b, 1.0f);
    const TVector c3 = Along(p, a, 1.0f, b, -1.0f);
    v[0].Set(c0, r.u0, r.v0, sprite.color);
    v[1].Set(c1, r.u1, r.v0, sprite.color);
    v[2].Set(c2, r.u1, r.v1, sprite.color);
    v[3].Set(c0, r.u0, r.v0, sprite.color);
    v[4].Set(c2, r.u1, r.v1, sprite.color);
    v[5].Set(c3, r.u0, r.v1, sprite.color);
}

void Triangle(TQParticleBatch& batch, const TSprite& sprite, const TFacing& facing, const TRectangle& r)
{
    TPosTexColorVertex* v = batch.Reserve(3);
    if (!v)
        return;
    const float u[3] = {r.u0, r.u1, (r.u0 + r.u1) * 0.5f};
    const float w[3] = {r.v0, r.v0, r.v1};
    for (int k = 0; k < 3; ++k)
    {
        const float t = (sprite.angle + 120.0f * static_cast<float>(k)) * DegreesToRadians;
        const TVector corner = Along(sprite.position, facing.axis0, sprite.extent * std::cos(t), facing.axis1,
                                     sprite.extent * std::sin(t));
        v[k].Set(corner, u[k], w[k], sprite.color);
    }
}

} // namespace

void TQParticleSystem::Draw(TQParticleBatch& batch, TQParticleBlendShaders& shaders, const TCamera& camera)
{
    const TQParticleEmitterData* data = Data();
    if (!data || liveCount <= 0 || box.IsEmpty())
        return;
    const TMatrix identity(1.0f);
    if (TBox::IsInFrustum(box, identity, camera.viewProjection) == 0)
        return;
    const TVector eye = camera.world.GetRow(3);
    const float distance = TVector::Distance(eye, box.centre);

    const int32_t mode = data->facingMode;
    const int32_t form = data->spriteForm;
    if (mode < 0 || mode >= ParticleAppearance::FacingModes ||
        (form != FormDiamond && form != FormQuad && form != FormTriangle))
        return;
    const TMatrix& node = pEmitter->GetNodeOrRoot()->worldMatrix;
    TMatrix frame(1.0f);
    const bool perParticle = !ParticleAppearance::SystemFrame(mode, camera.world, node, frame);
    TFacing facing(frame);

    TShader* shader = shaders.Get(data->blendMode);
    if (!shader)
        return;
    if (shader != batch.GetShader() || pTexture != batch.GetTexture())
    {
        if (batch.GetPending() > 0 && batch.GetShader())
            batch.Flush();
        batch.SetTexture(pTexture);
        batch.SetShader(shader);
    }

    float half = 0.0f;
    if (pTexture)
    {
        pTexture->Request();
        if (pTexture->width > 0)
            half = 0.5f / static_cast<float>(pTexture->width);
    }
    const TRectangle rectangle = {data->textureRect[0] + half, data->textureRect[1] + half,
                                  data->textureRect[2] + half, data->textureRect[3] + half};
    const int level = ParticleAppearance::LodLevel(distance);

    for (int32_t i = 0; i < particles.Count(); ++i)
    {
        const TParticle& p = particles[i];
        if (p.lodClass < level || p.age < 0.0f)
            continue;
        TSprite sprite;
        sprite.position = p.Position();
        sprite.extent = ParticleAppearance::Size(p) * p.sizeFactor * 0.5f;
        sprite.angle = p.angle;
        sprite.color = ParticleAppearance::Color(*data, p.age).ToARGB();
        if (perParticle)
            facing = TFacing(ParticleAppearance::ParticleFrame(mode, camera.world, node, p));
        if (form == FormTriangle)
        {
            Triangle(batch, sprite, facing, rectangle);
            continue;
        }
        if (form == FormDiamond)
            sprite.angle += 45.0f;
        Quad(batch, sprite, facing, data->widthFactor.base, data->sizeFactor.base, rectangle);
    }
}
