#pragma once
// TShader: an effect with its texture slots, local parameters and defines
// (cluster record type 35). The texture mask has bit k set while slot k holds
// a texture; Begin binds the slots to the effect's samplers (a slot the
// material supplies wins). The defines select the compiled variant.
//
// The operations are the implementation's; those it does not offer are fatal
// "unimplemented" (it never offers the three technique operations). They are
// defined in the header, so the class has no key function.

#include "core/system/TName.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TMaterial;
class TRenderObject;
class TShaderParameter;
class TTexture;

// One define: a name and its value.
struct TShaderDefine
{
    TName name;
    TName value;
};

class TShader : public TResource
{
public:
    static constexpr uint16_t TypeId = 35;
    static constexpr int MaxTextures = 14;
    static constexpr int MaxParameters = 16;
    static constexpr int MaxDefines = 8;

    TShader() { kind = KindShader; }

    virtual int GetParameterCount() { UNIMPLEMENTED("TShader::GetParameterCount"); }
    virtual TShaderParameter* GetParameter(int /*index*/) { UNIMPLEMENTED("TShader::GetParameter"); }
    // The local parameter of that name, or null; marks the shader used.
    virtual TShaderParameter* FindParameter(TName /*name*/) { UNIMPLEMENTED("TShader::FindParameter"); }
    // Adds, changes or removes a define; the variant is selected again.
    virtual void SetDefine(TName /*name*/, TName /*value*/) { UNIMPLEMENTED("TShader::SetDefine"); }
    virtual void RemoveDefine(TName /*name*/) { UNIMPLEMENTED("TShader::RemoveDefine"); }
    // The name of "name=value|" for every define in set order.
    virtual TName GetVariantKey() { UNIMPLEMENTED("TShader::GetVariantKey"); }
    virtual int ValidateTechnique() { UNIMPLEMENTED("TShader::ValidateTechnique"); }
    virtual int SetTechnique() { UNIMPLEMENTED("TShader::SetTechnique"); }
    virtual int GetTechnique() { UNIMPLEMENTED("TShader::GetTechnique"); }
    // Selects the variant, lets the bound plug-ins write their values for the
    // object, binds the textures and starts the effect.
    virtual int Begin(TRenderObject* /*object*/, void* /*context*/, TMaterial* /*material*/)
    {
        UNIMPLEMENTED("TShader::Begin");
    }
    // Ends the effect; slots bound only for this draw are cleared again.
    virtual void End() { UNIMPLEMENTED("TShader::End"); }

    // Stores the texture (or null) in a slot and sets or clears its mask bit;
    // returns the shader.
    TShader* SetTexture(int slot, TTexture* texture);
    // As SetTexture, moving the resource dependency from the old texture to
    // the new one; nothing when the slot holds that texture already. Returns
    // the slot.
    int SetTextureLinked(int slot, TTexture* texture);
    // Bit k for every slot k that holds a texture.
    void UpdateTextureMask();

    uint32_t textureMask = 0;
    TTexture* aTexture[MaxTextures] = {};
    // The local parameter records are the implementation's; this is their
    // count.
    int32_t parameterCount = 0;
    int32_t defineCount = 0;
    TShaderDefine aDefine[MaxDefines] = {};
};
