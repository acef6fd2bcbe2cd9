#include "engine/render/materials/TMaterial.h"

#include "core/system/TSystemLog.h"

void TMaterial::UpdateTextureMask()
{
    textureMask = 0;
    for (int slot = 0; slot < MaxTextures; ++slot)
    {
        if (aTexture[slot])
            textureMask |= 1u << slot;
    }
}

// A material made empty at run time has no shader until one is given: it
// draws nothing.
int TMaterial::Begin(TRenderObject* object, void* context)
{
    if (!pShader)
    {
        LOG_ERROR("TMaterial::Begin(): error: ", "material '%s' has no shader", name.asChar());
        return 1;
    }
    return pShader->Begin(object, context, this);
}

void TMaterial::End()
{
    if (pShader)
        pShader->End();
}
