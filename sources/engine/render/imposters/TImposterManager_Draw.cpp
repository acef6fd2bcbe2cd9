// Drawing the imposter batch: the queued quads and the listed holders' quads
// are copied into the dynamic vertex buffer and drawn with one call per run.
#include "engine/render/imposters/TImposterManager.h"

#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/imposters/TImposterRenderObject.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/variables/TVariable.h"

#include <algorithm>
#include <cstring>

namespace {

// Read each time a batch is drawn.
TVariable s_ImposterShow("imposter_show", "show imposters", TVariable::FlagNeverSaved, TVariableValue::Int(1));

// The shadow flag of the batch being drawn, for TImposterDataParameters.
int s_CurrentShadowFlag = 0;

int ImposterShow()
{
    const TVariableValue& value = s_ImposterShow.GetValue();
    switch (value.type)
    {
    case TVariableValue::TypeInt:
    case TVariableValue::TypeHex:
    case TVariableValue::TypeFloat:
        return value.ToInt();
    default:
        return 1;
    }
}

} // namespace

int TImposterManager::GetCurrentShadowFlag()
{
    return s_CurrentShadowFlag;
}

void TImposterManager::DrawImposters(TShader* shader, int flag)
{
    // The first data record's textures serve every imposter; without data
    // (or without a shader) there is nothing to draw with.
    if (imposterData.Count() == 0 || !shader)
    {
        _EmptyBatch();
        return;
    }
    TImposterData& first = imposterData[0];
    shader->SetTexture(ColorSlot, first.pTextureColor);
    shader->SetTexture(NormalSlot, first.pTextureNormal);
    if (pVertexBuffer && (shader != pVertexBuffer->pShader || first.pTextureColor != pLastTexture))
    {
        if (writtenVertices > 0 && pVertexBuffer->pShader)
            _Flush();
        pLastTexture = first.pTextureColor;
        pVertexBuffer->pShader = shader;
    }
    if (first.pTextureColor)
        first.pTextureColor->Request();
    if (first.pTextureNormal)
        first.pTextureNormal->Request();
    s_CurrentShadowFlag = flag;

    if (queuedCount == 0 && renderObjectCount == 0)
        return;
    if (ImposterShow() == 0 || !pPendingShader || !pVertexBuffer)
    {
        _EmptyBatch();
        return;
    }
    _CopyQuads(aQuad, queuedCount);
    for (int i = 0; i < renderObjectCount; ++i)
    {
        TImposterRenderObject* object = aRenderObject[i];
        const int count = object->GetImposterCount();
        const TImposterQuad* quads = object->GetImposterQuads();
        if (quads && count > 0)
            _CopyQuads(quads, count);
    }
    _Flush();
    _EmptyBatch();
    pPendingShader = shader;
}

void TImposterManager::_CopyQuads(const TImposterQuad* quads, int count)
{
    while (count > 0)
    {
        // Fill the current lock to its end before the next run starts.
        const int room = pWrite ? (BufferVertices - writtenVertices) / TImposterQuad::VertexCount : RunQuads;
        const int run = std::min(count, room > 0 ? room : RunQuads);
        uint8_t* target = _AllocVertices(run * TImposterQuad::VertexCount);
        if (!target)
            return;
        memcpy(target, quads, static_cast<size_t>(run) * sizeof(TImposterQuad));
        quads += run;
        count -= run;
    }
}

uint8_t* TImposterManager::_AllocVertices(int count)
{
    if (pWrite && writtenVertices + count > BufferVertices)
        _Flush();
    if (!pWrite)
    {
        pWrite = static_cast<uint8_t*>(pVertexBuffer->LockVertices(BufferVertices));
        writtenVertices = 0;
        if (!pWrite)
            return nullptr;
    }
    uint8_t* position = pWrite + static_cast<size_t>(writtenVertices) * sizeof(TImposterVertex);
    writtenVertices += count;
    return position;
}

void TImposterManager::_Flush()
{
    if (writtenVertices == 0 || !pVertexBuffer)
        return;
    TShader* shader = pVertexBuffer->pShader;
    TTexture* previous = shader ? shader->aTexture[ColorSlot] : nullptr;
    if (shader && pLastTexture)
        shader->SetTexture(ColorSlot, pLastTexture);
    pVertexBuffer->Draw(writtenVertices, 0, 1);
    pWrite = nullptr;
    writtenVertices = 0;
    if (shader)
        shader->SetTexture(ColorSlot, previous);
}
