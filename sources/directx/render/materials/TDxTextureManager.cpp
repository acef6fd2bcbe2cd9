/*
 * Keeps textures and texture animations in two arrays and serves name lookups, creation calls and
 * cluster array exchanges from them. One static instance registers itself during static
 * initialization, and its constructor gives shaders the function that reads a texture's Direct3D
 * object. An animation made here is paired with a placeholder texture of the same name, and the
 * two refer to each other by index and by pointer. Pointers handed out address elements inside the
 * arrays.
 */
#include "directx/render/materials/TDxTextureManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "directx/render/materials/DxNativeTexture.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariableValue.h"

namespace {

TDxTextureManager s_TextureManager;

// Statics of one file are initialized in order, so the manager above is fully constructed before
// its address is registered here.
const int s_TextureRegistered = g_ManagerManager->RegisterManager("Texture", "Dx", &g_TextureManager, &s_TextureManager);

TVariable s_MipmapSkip("device_texture_mipmap_skip", "Device skip texture mipmap levels.", TVariable::FlagStartup,
                       TVariableValue::Int(0));
TVariable s_MipmapTest("texture_mipmap_test", "Test texture mipmap levels.", TVariable::FlagStartup,
                       TVariableValue::Int(0));

} // namespace

namespace TextureVariables {
TVariable& mipmapSkip = s_MipmapSkip;
TVariable& mipmapTest = s_MipmapTest;
} // namespace TextureVariables

int __DxTextureManagerLinkAnchor()
{
    // A call to this function makes a linker take this object file out of a static library, and
    // the registration above comes with it.
    return s_TextureRegistered;
}

namespace {

IDirect3DBaseTexture9* NativeTextureOf(TTexture* texture)
{
    // The cast is unchecked, so each texture passed in must be a TDxTexture.
    return static_cast<TDxTexture*>(texture)->pTexture;
}

} // namespace

TDxTextureManager::TDxTextureManager()
{
    // Shaders bind the Direct3D texture of the textures made here.
    DxSetNativeTextureFunction(NativeTextureOf);
    if (g_Cluster)
    {
        // Without a cluster the manager is still built, but is not tied to its two classes here.
        g_Cluster->AddManager(this, &TDxTexture::GetDescription());
        g_Cluster->AddManager(this, &TDxTextureAnimation::GetDescription());
    }
}

TDxTextureManager::~TDxTextureManager()
{
    // Animations point at placeholders inside the texture array, so they go first.
    animations.Clear();
    textures.Clear();
    // The global is cleared only while it still names this object, so another manager set there
    // stays in use.
    if (g_TextureManager == this)
        g_TextureManager = nullptr;
}

int TDxTextureManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    // One row per class held; a further class needs a row here and a branch in SetArray.
    const TClusterArray arrays[] = {
        ClusterArray(TTexture::TypeId, textures, TDxTexture::GetDescription()),
        ClusterArray(TTextureAnimation::TypeId, animations, TDxTextureAnimation::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TDxTextureManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data is attached with a count of 0 whatever count says, so an array never claims
    // elements without memory. A type that is not held returns 1.
    if (typeId == TTexture::TypeId)
        textures.Attach(static_cast<TDxTexture*>(data), data ? count : 0);
    else if (typeId == TTextureAnimation::TypeId)
        animations.Attach(static_cast<TDxTextureAnimation*>(data), data ? count : 0);
    else
        return 1;
    return 0;
}

void TDxTextureManager::UpdateManager(float dt)
{
    for (int i = 0; i < animations.Count(); ++i)
        animations[i].Update(dt);
}

void TDxTextureManager::EndManager()
{
    // No read may land in a texture's level once the texture is released.
    if (g_ResourceManager)
        g_ResourceManager->GetLoader().CancelJobs();
    for (int i = 0; i < animations.Count(); ++i)
        animations[i].Release();
    for (int i = 0; i < textures.Count(); ++i)
        textures[i].Release();
}

TTexture* TDxTextureManager::FindTexture(TName name)
{
    TManagerManager::CheckUnlocked("TDxTextureManager::FindTexture");
    // The first match wins, so a later texture with the same name stays hidden. A placeholder from
    // CreateTextureAnimation is already found in this loop, as it bears the animation's name.
    for (int i = 0; i < textures.Count(); ++i)
        if (textures[i].name == name)
            return &textures[i];
    if (TTextureAnimation* animation = FindTextureAnimation(name))
        return animation->GetTexture();
    return nullptr;
}

TTexture* TDxTextureManager::CreateTextureSized(TName name, int width, int height, int depth, int levels, int type,
                                                int format, int flags)
{
    TManagerManager::CheckUnlocked("TDxTextureManager::CreateTextureSized");
    // Appends a record without looking for an existing one of that name. No Direct3D texture is
    // made here.
    textures.Add(TDxTexture());
    TDxTexture& texture = textures[textures.Count() - 1];
    texture.name = name;
    texture.width = width;
    texture.height = height;
    texture.depth = depth;
    texture.levels = levels;
    texture.type = type;
    texture.format = format;
    texture.flags = flags;
    return &texture;
}

TTexture* TDxTextureManager::CreateTexture(TName name)
{
    return CreateTextureSized(name, 0, 0, 0, 0, 0, 0, 0);
}

TTextureAnimation* TDxTextureManager::FindTextureAnimation(TName name)
{
    TManagerManager::CheckUnlocked("TDxTextureManager::FindTextureAnimation");
    for (int i = 0; i < animations.Count(); ++i)
        if (animations[i].name == name)
            return &animations[i];
    return nullptr;
}

TTextureAnimation* TDxTextureManager::CreateTextureAnimation(TName name)
{
    TManagerManager::CheckUnlocked("TDxTextureManager::CreateTextureAnimation");
    animations.Add(TDxTextureAnimation());
    // Kept as a number because the placeholder stores it to find its animation again.
    const int index = animations.Count() - 1;
    animations[index].name = name;
    auto* placeholder = static_cast<TDxTexture*>(CreateTexture(name));
    // FlagNoDeviceTexture makes the placeholder's load finish at once without creating a Direct3D
    // texture.
    placeholder->flags |= TDxTexture::FlagNoDeviceTexture | TDxTexture::FlagPlaceholder;
    placeholder->animationIndex = index;
    animations[index].pTexture = placeholder;
    return &animations[index];
}
