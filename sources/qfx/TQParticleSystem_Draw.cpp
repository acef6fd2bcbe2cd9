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
#include <cstring>

#include <emmintrin.h>

namespace {

// Sprite forms.
constexpr int32_t FormDiamond = 0;
constexpr int32_t FormQuad = 1;
constexpr int32_t FormTriangle = 3;

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

struct TSprite
{
    const TParticle* particle;
    float extent;
    // Degrees; a quad's turn as cosine and sine.
    float angle;
    float cos;
    float sin;
    uint32_t color;
};

// u-start, u-end, v-start, v-end.
struct TRectangle
{
    float u0, u1, v0, v1;
};

// A facing frame taken apart once per system (or per particle in the
// per-particle modes). A quad's axes are rows 0 and 1 of rotation-about-z by
// its angle times the frame, as TMatrix::MultiplyAffine forms them: each sum
// keeps row 2's share (0 times row 2), so the corners stay the same to the
// bit while the rotation matrix and the product are never built. The rows are
// kept as lanes too: a quad's arithmetic runs on x, y and z side by side, with
// each lane doing what the one-component sums do, in the same order.
struct TFacing
{
    explicit TFacing(const TMatrix& frame)
        : axis0(frame.GetRow(0)), axis1(frame.GetRow(1)),
          none(0.0f * frame.m[8], 0.0f * frame.m[9], 0.0f * frame.m[10], 0.0f), lanes0(Lanes(axis0)),
          lanes1(Lanes(axis1)), lanesNone(Lanes(none))
    {
    }

    static __m128 Lanes(const TVector& v) { return _mm_setr_ps(v.x, v.y, v.z, v.w); }

    // Row 0 (x = c, y = s) or row 1 (x = -s, y = c) of the turned frame,
    // scaled as TVector::Multiply scales.
    __m128 Turned(float x, float y, float scale) const
    {
        const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(x), lanes0), _mm_mul_ps(_mm_set1_ps(y), lanes1));
        return _mm_mul_ps(_mm_add_ps(sum, lanesNone), _mm_set1_ps(scale));
    }

    TVector axis0;
    TVector axis1;
    TVector none;
    __m128 lanes0;
    __m128 lanes1;
    __m128 lanesNone;
};

// p + a fa + b fb, summed in that order.
__m128 Along(__m128 p, __m128 a, float fa, __m128 b, float fb)
{
    return _mm_add_ps(_mm_add_ps(p, _mm_mul_ps(a, _mm_set1_ps(fa))), _mm_mul_ps(b, _mm_set1_ps(fb)));
}

// A vertex at the corner's x, y and z: the four lanes go in at once, the
// fourth landing where u goes, which the texture coordinates then overwrite.
void Put(TPosTexColorVertex* v, __m128 corner, const float (&uv)[2], uint32_t color)
{
    _mm_storeu_ps(&v->x, corner);
    std::memcpy(&v->u, uv, sizeof(uv));
    v->color = color;
}

void Quad(TQParticleBatch& batch, const TSprite& sprite, const TFacing& facing, float width, float height,
          const TRectangle& r)
{
    TPosTexColorVertex* v = batch.Reserve(6);
    if (!v)
        return;
    const float c = sprite.cos;
    const float s = sprite.sin;
    const __m128 a = facing.Turned(c, s, sprite.extent * width);
    const __m128 b = facing.Turned(-s, c, sprite.extent * height);
    // The fourth lane holds the next field of the particle; it only ever
    // reaches the u that is overwritten.
    const __m128 p = _mm_loadu_ps(sprite.particle->position);
    const __m128 c0 = Along(p, a, -1.0f, b, -1.0f);
    const __m128 c1 = Along(p, a, -1.0f, b, 1.0f);
    const __m128 c2 = Along(p, a, 1.0f, b, 1.0f);
    const __m128 c3 = Along(p, a, 1.0f, b, -1.0f);
    const float start[2] = {r.u0, r.v0};
    const float across[2] = {r.u1, r.v0};
    const float far[2] = {r.u1, r.v1};
    const float down[2] = {r.u0, r.v1};
    Put(v + 0, c0, start, sprite.color);
    Put(v + 1, c1, across, sprite.color);
    Put(v + 2, c2, far, sprite.color);
    Put(v + 3, c0, start, sprite.color);
    Put(v + 4, c2, far, sprite.color);
    Put(v + 5, c3, down, sprite.color);
}

TVector Along(const TVector& p, const TVector& a, float fa, const TVector& b, float fb)
{
    return TVector(p.x + a.x * fa + b.x * fb, p.y + a.y * fa + b.y * fb, p.z + a.z * fa + b.z * fb);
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
        const TVector corner = Along(sprite.particle->Position(), facing.axis0, sprite.extent * std::cos(t), facing.axis1,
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
    const ParticleAppearance::TColorCurve colors(*data);
    const float width = data->widthFactor.base;
    const float height = data->sizeFactor.base;

    // Sprites are made in runs: first each one's size, colour and turn, then
    // the sines and cosines of the turns (calls, around which every register
    // would otherwise be saved and restored), then the corners of the run.
    constexpr int RunLength = 64;
    TSprite run[RunLength];
    const bool turned = form != FormTriangle;
    const TParticle* const end = particles.Data() + particles.Count();
    for (const TParticle* p = particles.Data(); p != end;)
    {
        int made = 0;
        for (; p != end && made < RunLength; ++p)
        {
            if (p->lodClass < level || p->age < 0.0f)
                continue;
            TSprite& sprite = run[made++];
            sprite.particle = p;
            sprite.extent = ParticleAppearance::Size(*p) * p->sizeFactor * 0.5f;
            sprite.angle = p->angle;
            sprite.color = colors.ARGBAt(p->age);
        }
        if (turned)
        {
            for (int k = 0; k < made; ++k)
            {
                TSprite& sprite = run[k];
                // Only the diamond adds its eighth of a turn (adding 0 would
                // make -0 of a quad's angle +0).
                const float degrees = form == FormDiamond ? sprite.angle + 45.0f : sprite.angle;
                const float radians = degrees * g_DegreesToRadians;
                sprite.cos = __Cos(radians);
                sprite.sin = __Sin(radians);
            }
        }
        for (int k = 0; k < made; ++k)
        {
            const TSprite& sprite = run[k];
            if (perParticle)
                facing = TFacing(ParticleAppearance::ParticleFrame(mode, camera.world, node, *sprite.particle));
            if (form == FormTriangle)
                Triangle(batch, sprite, facing, rectangle);
            else
                Quad(batch, sprite, facing, width, height, rectangle);
        }
    }
}
