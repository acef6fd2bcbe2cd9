// Drawing one system: the frustum test, the distance level of detail, the
// facing frame, the switch of shader or texture and the sprites of the live
// particles.
//
// Sprites are made in runs of up to 64: first the size, colour and level of
// detail of four particles at a time, then the sines and cosines of the turns
// (calls, around which every register would otherwise be saved and
// restored), then the corners, four quads at a time where the whole system
// shares one facing frame. Every lane does what the one-sprite arithmetic
// does, operation for operation, so the vertices have the same bits either
// way.
#include "core/math/TBox.h"
#include "core/math/MathFunctions.h"
#include "core/math/TMatrix.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qfx/ParticleAppearance.h"
#include "qfx/TQParticleBatch.h"
#include "qfx/TQParticleBlendShaders.h"
#include "qfx/TQParticleEmitter.h"
#include "qfx/TQParticleEmitterData.h"
#include "qfx/TQParticleSystem.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include <emmintrin.h>

namespace {

// Sprite forms.
constexpr int32_t FormDiamond = 0;
constexpr int32_t FormQuad = 1;
constexpr int32_t FormTriangle = 3;

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

static_assert(offsetof(TParticle, angularSpeed) == offsetof(TParticle, angle) + 4 &&
                  offsetof(TParticle, sizeFactor) == offsetof(TParticle, angle) + 8 &&
                  offsetof(TParticle, sizeMiddleTime) == offsetof(TParticle, angle) + 12,
              "the angle, turn speed, size factor and middle time are four floats in a row");
static_assert(offsetof(TParticle, middleSize) == offsetof(TParticle, startSize) + 4 &&
                  offsetof(TParticle, endSize) == offsetof(TParticle, startSize) + 8 &&
                  offsetof(TParticle, cameraDistance) == offsetof(TParticle, startSize) + 12,
              "the three sizes and the camera distance are four floats in a row");

// u-start, u-end, v-start, v-end.
struct TRectangle
{
    float u0, u1, v0, v1;
};

// What every sprite of one system shares.
struct TSpriteRules
{
    TSpriteRules(const TQParticleEmitterData& data, int level, const TRectangle& rectangle)
        : level(level), diamond(data.spriteForm == FormDiamond), turned(data.spriteForm != FormTriangle),
          colors(data), width(data.widthFactor.base),
          height(data.sizeFactor.base), rectangle(rectangle)
    {
    }

    int level;
    bool diamond;
    // Quads and diamonds: their sprites need the cosine and sine of the turn.
    bool turned;
    ParticleAppearance::TColorCurve colors;
    float width;
    float height;
    TRectangle rectangle;
};

// A run of sprites, one array per field.
struct TRun
{
    // A multiple of four: groups of four are read whole.
    static constexpr int Length = 64;

    const TParticle* particle[Length];
    float extent[Length];
    // Degrees; a quad's turn as cosine and sine.
    float angle[Length];
    float cosine[Length];
    float sine[Length];
    uint32_t color[Length];
    int count = 0;

    // Fills the last group of four with copies of the last sprite, so that
    // every lane of it holds numbers.
    void Pad()
    {
        for (int k = count; k % 4 != 0; ++k)
        {
            particle[k] = particle[count - 1];
            extent[k] = extent[count - 1];
            angle[k] = angle[count - 1];
            cosine[k] = cosine[count - 1];
            sine[k] = sine[count - 1];
            color[k] = color[count - 1];
        }
    }
};

// Adds the sprites of four particles (those of the draw's level of detail
// that are not unborn) to the run: their extents, colours and angles. The
// particles are read from four, and the sprites point at real, which is four
// itself except for the last few of an array, which are read from a copy.
void AddFour(TRun& run, const TParticle* four, const TParticle* real, const TSpriteRules& rules)
{
    const __m128 age = _mm_setr_ps(four[0].age, four[1].age, four[2].age, four[3].age);
    const __m128i lodClass = _mm_setr_epi32(four[0].lodClass, four[1].lodClass, four[2].lodClass, four[3].lodClass);
    const __m128 skipped = _mm_or_ps(_mm_castsi128_ps(_mm_cmplt_epi32(lodClass, _mm_set1_epi32(rules.level))),
                                     _mm_cmplt_ps(age, _mm_setzero_ps()));
    const int drawn = ~_mm_movemask_ps(skipped) & 15;
    if (drawn == 0)
        return;

    __m128 angle = _mm_loadu_ps(&four[0].angle), turnSpeed = _mm_loadu_ps(&four[1].angle);
    __m128 sizeFactor = _mm_loadu_ps(&four[2].angle), middleTime = _mm_loadu_ps(&four[3].angle);
    _MM_TRANSPOSE4_PS(angle, turnSpeed, sizeFactor, middleTime);
    __m128 start = _mm_loadu_ps(&four[0].startSize), middle = _mm_loadu_ps(&four[1].startSize);
    __m128 end = _mm_loadu_ps(&four[2].startSize), distance = _mm_loadu_ps(&four[3].startSize);
    _MM_TRANSPOSE4_PS(start, middle, end, distance);
    const __m128 size = ParticleAppearance::Sizes(age, middleTime, start, middle, end);
    const __m128 extent = _mm_mul_ps(_mm_mul_ps(size, sizeFactor), _mm_set1_ps(0.5f));
    const __m128i color = rules.colors.ARGBAt(age);

    const int at = run.count;
    if (drawn == 15)
    {
        for (int k = 0; k < 4; ++k)
            run.particle[at + k] = real + k;
        _mm_storeu_ps(run.extent + at, extent);
        _mm_storeu_ps(run.angle + at, angle);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(run.color + at), color);
        run.count = at + 4;
        return;
    }
    float extents[4], angles[4];
    uint32_t colors[4];
    _mm_storeu_ps(extents, extent);
    _mm_storeu_ps(angles, angle);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colors), color);
    int made = at;
    for (int k = 0; k < 4; ++k)
    {
        if (!(drawn & (1 << k)))
            continue;
        run.particle[made] = real + k;
        run.extent[made] = extents[k];
        run.angle[made] = angles[k];
        run.color[made] = colors[k];
        ++made;
    }
    run.count = made;
}

// The cosine and sine of the turns of sprites from on. A turn of exactly 0
// has cosine 1 and sine 0 of its sign, which is what the library gives; a
// sprite turned by the same angle as the one before it takes its numbers.
void Turn(TRun& run, int from, bool diamond)
{
    for (int k = from; k < run.count; ++k)
    {
        if (k > 0 && std::memcmp(&run.angle[k], &run.angle[k - 1], sizeof(float)) == 0)
        {
            run.cosine[k] = run.cosine[k - 1];
            run.sine[k] = run.sine[k - 1];
            continue;
        }
        // Only the diamond adds its eighth of a turn (adding 0 would make -0
        // of a quad's angle +0).
        const float degrees = diamond ? run.angle[k] + 45.0f : run.angle[k];
        const float radians = degrees * g_DegreesToRadians;
        if (radians == 0.0f)
        {
            run.cosine[k] = 1.0f;
            run.sine[k] = radians;
            continue;
        }
        // Both at once, as the compiler pairs __Sin and __Cos of one angle,
        // written where they are kept: nothing waits for them here.
        sincosf(radians, &run.sine[k], &run.cosine[k]);
    }
}

// How many particles ahead of the ones being read the next ones are fetched.
constexpr int PrefetchDistance = 64;

// Fills the run from the particles at p on, up to the end of the array or
// until a group of four might no longer fit; returns where it stopped. The
// turns of quads are worked out as each group is added, so that the library
// calls overlap the reading of the next particles.
const TParticle* FillRun(TRun& run, const TParticle* p, const TParticle* end, const TSpriteRules& rules)
{
    run.count = 0;
    for (; p != end && run.count <= TRun::Length - 4;)
    {
        const int before = run.count;
        if (end - p >= 4)
        {
            // The particles a few groups on are fetched while these are
            // worked on (a fetch past the end of the array is harmless).
            const char* ahead = reinterpret_cast<const char*>(p + PrefetchDistance);
            for (size_t line = 0; line < 4 * sizeof(TParticle); line += 64)
                _mm_prefetch(ahead + line, _MM_HINT_T0);
            AddFour(run, p, p, rules);
            p += 4;
        }
        else
        {
            // The last one to three particles, with unborn ones after them.
            TParticle rest[4] = {};
            for (int k = 0; k < 4; ++k)
                rest[k].age = TParticle::Dead;
            std::memcpy(static_cast<void*>(rest), p, sizeof(TParticle) * static_cast<size_t>(end - p));
            AddFour(run, rest, p, rules);
            p = end;
        }
        if (rules.turned)
            Turn(run, before, rules.diamond);
    }
    return p;
}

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

// The quad's corners in drawing order with their texture coordinates:
// c0 c1 c2, c0 c2 c3. Corner k lies at p + a fa + b fb.
constexpr int CornerOfVertex[6] = {0, 1, 2, 0, 2, 3};
constexpr float CornerA[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
constexpr float CornerB[4] = {-1.0f, 1.0f, 1.0f, -1.0f};

float CornerU(const TRectangle& r, int corner)
{
    return corner == 0 || corner == 3 ? r.u0 : r.u1;
}

float CornerV(const TRectangle& r, int corner)
{
    return corner < 2 ? r.v0 : r.v1;
}

// A vertex: x, y, z and u in one store, v and the colour in another.
void Put(TPosTexColorVertex* v, __m128 xyzu, float texV, uint32_t color)
{
    _mm_storeu_ps(&v->x, xyzu);
    v->v = texV;
    v->color = color;
}

// A vertex at the corner's x, y and z: the four lanes go in at once, the
// fourth landing where u goes, which the texture coordinates then overwrite.
void Put(TPosTexColorVertex* v, __m128 corner, float texU, float texV, uint32_t color)
{
    _mm_storeu_ps(&v->x, corner);
    v->u = texU;
    v->v = texV;
    v->color = color;
}

// One quad with its own facing frame (the per-particle facing modes).
void Quad(TPosTexColorVertex* v, const TRun& run, int k, const TFacing& facing, const TSpriteRules& rules)
{
    const float c = run.cosine[k];
    const float s = run.sine[k];
    const __m128 a = facing.Turned(c, s, run.extent[k] * rules.width);
    const __m128 b = facing.Turned(-s, c, run.extent[k] * rules.height);
    // The fourth lane holds the next field of the particle; it only ever
    // reaches the u that is overwritten.
    const __m128 p = _mm_loadu_ps(run.particle[k]->position);
    __m128 corners[4];
    for (int corner = 0; corner < 4; ++corner)
        corners[corner] = Along(p, a, CornerA[corner], b, CornerB[corner]);
    const TRectangle& r = rules.rectangle;
    for (int i = 0; i < 6; ++i)
    {
        const int corner = CornerOfVertex[i];
        Put(v + i, corners[corner], CornerU(r, corner), CornerV(r, corner), run.color[k]);
    }
}

// A system's facing frame spread over the lanes, a component per vector, for
// four quads side by side.
struct TFacingLanes
{
    explicit TFacingLanes(const TFacing& facing, const TSpriteRules& rules)
        : width(_mm_set1_ps(rules.width)), height(_mm_set1_ps(rules.height))
    {
        const auto spread = [](__m128(&lanes)[3], const TVector& v) {
            lanes[0] = _mm_set1_ps(v.x);
            lanes[1] = _mm_set1_ps(v.y);
            lanes[2] = _mm_set1_ps(v.z);
        };
        spread(axis0, facing.axis0);
        spread(axis1, facing.axis1);
        spread(none, facing.none);
        for (int corner = 0; corner < 4; ++corner)
            u[corner] = _mm_set1_ps(CornerU(rules.rectangle, corner));
    }

    // Component i of row 0 (x = c, y = s) or row 1 (x = -s, y = c) of each
    // lane's turned frame, scaled: TFacing::Turned's lane i.
    __m128 Turned(int i, __m128 x, __m128 y, __m128 scale) const
    {
        const __m128 sum = _mm_add_ps(_mm_mul_ps(x, axis0[i]), _mm_mul_ps(y, axis1[i]));
        return _mm_mul_ps(_mm_add_ps(sum, none[i]), scale);
    }

    __m128 axis0[3];
    __m128 axis1[3];
    __m128 none[3];
    __m128 width;
    __m128 height;
    // Each corner's u.
    __m128 u[4];
};

// The corners of the four quads from sprite k on, for the system's frame:
// corners[corner][j] holds x, y, z and u of that corner of sprite k + j.
void FourQuadCorners(__m128 (&corners)[4][4], const TRun& run, int k, const TFacingLanes& lanes)
{
    const __m128 c = _mm_loadu_ps(run.cosine + k);
    const __m128 s = _mm_loadu_ps(run.sine + k);
    const __m128 minusS = _mm_xor_ps(s, _mm_set1_ps(-0.0f));
    const __m128 extent = _mm_loadu_ps(run.extent + k);
    const __m128 scaleA = _mm_mul_ps(extent, lanes.width);
    const __m128 scaleB = _mm_mul_ps(extent, lanes.height);
    __m128 p[4];
    for (int j = 0; j < 4; ++j)
        p[j] = _mm_loadu_ps(run.particle[k + j]->position);
    _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);
    __m128 a[3], b[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = lanes.Turned(i, c, s, scaleA);
        b[i] = lanes.Turned(i, minusS, c, scaleB);
    }
    for (int corner = 0; corner < 4; ++corner)
    {
        __m128 x = Along(p[0], a[0], CornerA[corner], b[0], CornerB[corner]);
        __m128 y = Along(p[1], a[1], CornerA[corner], b[1], CornerB[corner]);
        __m128 z = Along(p[2], a[2], CornerA[corner], b[2], CornerB[corner]);
        __m128 u = lanes.u[corner];
        _MM_TRANSPOSE4_PS(x, y, z, u);
        corners[corner][0] = x;
        corners[corner][1] = y;
        corners[corner][2] = z;
        corners[corner][3] = u;
    }
}

// Two vertices, a and b, as three 16-byte stores: a's x, y, z and u; a's v
// and colour with b's x and y; b's z and u with b's v and colour. A vertex's v
// and colour are lanes Half * 2 and Half * 2 + 1 of its texture vector.
template <int Half>
void PutPair(float* out, __m128 a, __m128 aTexture, __m128 b, __m128 bTexture)
{
    constexpr int Low = Half * 2;
    constexpr int High = Half * 2 + 1;
    _mm_storeu_ps(out, a);
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(aTexture, b, _MM_SHUFFLE(1, 0, High, Low)));
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(b, bTexture, _MM_SHUFFLE(High, Low, 3, 2)));
}

// Sprite J of four: its six vertices (three pairs) as nine 16-byte stores.
// texture[0] and texture[1] hold v-start and v-end with the colours of
// sprites 0 and 1 (lanes 0 to 3), texture[2] and texture[3] the same for
// sprites 2 and 3.
template <int J>
void PutQuadOfFour(TPosTexColorVertex* v, const __m128 (&corners)[4][4], const __m128 (&texture)[4])
{
    static_assert(sizeof(TPosTexColorVertex) == 6 * sizeof(float), "a vertex is six 4-byte fields");
    constexpr int Half = J & 1;
    const __m128 start = texture[(J >> 1) * 2];
    const __m128 end = texture[(J >> 1) * 2 + 1];
    float* out = reinterpret_cast<float*>(v);
    PutPair<Half>(out, corners[0][J], start, corners[1][J], start);
    PutPair<Half>(out + 12, corners[2][J], end, corners[0][J], start);
    PutPair<Half>(out + 24, corners[2][J], end, corners[3][J], end);
}

// Four whole quads into room for 24 vertices.
void PutFourQuads(TPosTexColorVertex* v, const __m128 (&corners)[4][4], const TRun& run, int k,
                  const TRectangle& r)
{
    const __m128 colors = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run.color + k)));
    const __m128 start = _mm_set1_ps(r.v0);
    const __m128 end = _mm_set1_ps(r.v1);
    const __m128 texture[4] = {_mm_unpacklo_ps(start, colors), _mm_unpacklo_ps(end, colors),
                               _mm_unpackhi_ps(start, colors), _mm_unpackhi_ps(end, colors)};
    PutQuadOfFour<0>(v, corners, texture);
    PutQuadOfFour<1>(v + 6, corners, texture);
    PutQuadOfFour<2>(v + 12, corners, texture);
    PutQuadOfFour<3>(v + 18, corners, texture);
}

// The quads of a run in the system's frame, four at a time. Four quads that
// fit in the batch's region go in with one reservation; otherwise each quad
// reserves its own room, as a single quad does, so the batch is drawn at the
// same points.
void SystemFrameQuads(TQParticleBatch& batch, TRun& run, const TFacing& facing, const TSpriteRules& rules)
{
    const TFacingLanes lanes(facing, rules);
    const TRectangle& r = rules.rectangle;
    run.Pad();
    for (int k = 0; k < run.count; k += 4)
    {
        const int n = run.count - k < 4 ? run.count - k : 4;
        __m128 corners[4][4];
        FourQuadCorners(corners, run, k, lanes);
        if (n == 4 && batch.GetRoom() >= 24)
        {
            PutFourQuads(batch.Reserve(24), corners, run, k, r);
            continue;
        }
        TPosTexColorVertex* room = batch.GetRoom() >= 6 * n ? batch.Reserve(6 * n) : nullptr;
        for (int j = 0; j < n; ++j)
        {
            TPosTexColorVertex* v = room ? room + 6 * j : batch.Reserve(6);
            if (!v)
                continue;
            const uint32_t color = run.color[k + j];
            for (int i = 0; i < 6; ++i)
            {
                const int corner = CornerOfVertex[i];
                Put(v + i, corners[corner][j], CornerV(r, corner), color);
            }
        }
    }
}

TVector Along(const TVector& p, const TVector& a, float fa, const TVector& b, float fb)
{
    return TVector(p.x + a.x * fa + b.x * fb, p.y + a.y * fa + b.y * fb, p.z + a.z * fa + b.z * fb);
}

void Triangle(TPosTexColorVertex* v, const TRun& run, int k, const TFacing& facing, const TRectangle& r)
{
    const float u[3] = {r.u0, r.u1, (r.u0 + r.u1) * 0.5f};
    const float w[3] = {r.v0, r.v0, r.v1};
    const TVector p = run.particle[k]->Position();
    for (int i = 0; i < 3; ++i)
    {
        const float t = (run.angle[k] + 120.0f * static_cast<float>(i)) * DegreesToRadians;
        const TVector corner =
            Along(p, facing.axis0, run.extent[k] * std::cos(t), facing.axis1, run.extent[k] * std::sin(t));
        v[i].Set(corner, u[i], w[i], run.color[k]);
    }
}

// The sprites of a run one at a time: triangles, and quads in the
// per-particle facing modes.
void EachSprite(TQParticleBatch& batch, const TRun& run, int32_t form, int32_t mode, const TMatrix& camera,
                const TMatrix& node, TFacing& facing, bool perParticle, const TSpriteRules& rules)
{
    for (int k = 0; k < run.count; ++k)
    {
        if (perParticle)
            facing = TFacing(ParticleAppearance::ParticleFrame(mode, camera, node, *run.particle[k]));
        if (form == FormTriangle)
        {
            if (TPosTexColorVertex* v = batch.Reserve(3))
                Triangle(v, run, k, facing, rules.rectangle);
        }
        else if (TPosTexColorVertex* v = batch.Reserve(6))
        {
            Quad(v, run, k, facing, rules);
        }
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
    const TSpriteRules rules(*data, ParticleAppearance::LodLevel(distance), rectangle);

    TRun run;
    const TParticle* const end = particles.Data() + particles.Count();
    for (const TParticle* p = particles.Data(); p != end;)
    {
        p = FillRun(run, p, end, rules);
        if (run.count == 0)
            continue;
        if (form == FormTriangle || perParticle)
            EachSprite(batch, run, form, mode, camera.world, node, facing, perParticle, rules);
        else
            SystemFrameQuads(batch, run, facing, rules);
    }
}
