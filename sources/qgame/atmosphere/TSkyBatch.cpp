/*
 * Gathers sky sprites into one locked vertex buffer, transforming each pool vertex on the CPU, and
 * draws them together. SetUp has to run before sprites are written, and SetShader selects the
 * shader for those that follow. WriteSprite takes room through _Reserve, which draws the current
 * batch when it is full. The caller must end with Flush, or the last sprites stay undrawn.
 */
#include "qgame/atmosphere/TSkyBatch.h"

#include "core/math/HalfFloat.h"
#include "core/math/TMatrix.h"
#include "engine/render/meshes/DynamicBatch.h"
#include "qgame/atmosphere/TAtmosphereVertexPool.h"

#include <cstring>

namespace {

float HalfToFloat(uint16_t half)
{
    // The conversion works on bit patterns; memcpy reinterprets them without breaking the aliasing
    // rules.
    const uint32_t bits = __HalfToFloat(half);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return __FloatToHalf(bits);
}

} // namespace

void TSkyBatch::SetUp()
{
    if (!mesh)
    {
        mesh = CreateDynamicBatch("Atmosphere");
        if (!mesh)
            return;
        const TVertexElement elements[] = {
            {TName("__Pos", 1), TVertexElement::UsagePosition, TVertexElement::TypeFloat3, 0},
            {TName("__Normal", 1), TVertexElement::UsageNormal, TVertexElement::TypeHalf4, 0},
            {TName("__TexCoord", 1), TVertexElement::UsageTexCoord, TVertexElement::TypeFloat2, 0},
        };
        TVertexFormat::Set(&format, 3, elements);
    }
    // Repeated on each call, while the mesh and its format are made once. Vertices still pending
    // from before are dropped, not drawn.
    FormatDynamicBatch(mesh, Capacity, 0, &format, nullptr);
    mesh->Reset();
    buffer = nullptr;
    pending = 0;
    shader = nullptr;
}

void TSkyBatch::SetShader(TShader* newShader)
{
    if (newShader == shader)
        return;
    // Flush before the switch, because the pending vertices belong to the old shader.
    Flush();
    shader = newShader;
}

// Returns room for n vertices, or null when the lock fails. n must not exceed Capacity, which
// WriteSprite ensures by passing Capacity to GetTemplate. With 5,990 pending, 12 more would make
// 6,002, so the batch is drawn and a new buffer locked.
TSkyVertex* TSkyBatch::_Reserve(int n)
{
    if (buffer && pending + n <= Capacity)
    {
        TSkyVertex* room = buffer + pending;
        pending += n;
        return room;
    }
    Flush();
    buffer = static_cast<TSkyVertex*>(mesh->LockVertices(Capacity));
    if (!buffer)
        return nullptr;
    pending = n;
    return buffer;
}

void TSkyBatch::WriteSprite(const TAtmosphereVertexPool* pool, const TSkyElement& element, const TMatrix& matrix)
{
    if (!mesh || !pool)
        return;
    const TSkyElementTemplate* sprite = pool->GetTemplate(element.templateIndex, Capacity);
    // An empty template must stop here: reserving 0 vertices could leave a locked buffer with
    // nothing pending, which Flush skips.
    if (!sprite || sprite->vertexCount == 0)
        return;
    TSkyVertex* out = _Reserve(sprite->vertexCount);
    if (!out)
        return;
    const TSkyVertex* in = pool->pVertices + sprite->firstVertex;
    for (int i = 0; i < sprite->vertexCount; ++i)
    {
        const TVector position =
            matrix.TransformPoint(TVector(in[i].position[0], in[i].position[1], in[i].position[2]));
        out[i].position[0] = position.x;
        out[i].position[1] = position.y;
        out[i].position[2] = position.z;
        // Directions are only rotated, without the translation, and are not normalised again
        // before being packed to half floats.
        const TVector direction = matrix.RotateVector(TVector(
            HalfToFloat(in[i].direction[0]), HalfToFloat(in[i].direction[1]), HalfToFloat(in[i].direction[2])));
        out[i].direction[0] = FloatToHalf(direction.x);
        out[i].direction[1] = FloatToHalf(direction.y);
        out[i].direction[2] = FloatToHalf(direction.z);
        out[i].direction[3] = 0;
        out[i].texCoord[0] = in[i].texCoord[0];
        out[i].texCoord[1] = in[i].texCoord[1];
    }
}

void TSkyBatch::Flush()
{
    if (!mesh || pending == 0)
        return;
    mesh->pShader = shader;
    if (shader)
        mesh->Draw(pending, 0, 1);
    else
        mesh->Reset(); // nothing may be drawn without a shader
    // Forgetting the buffer forces the next _Reserve to lock a new one.
    buffer = nullptr;
    pending = 0;
}
