/*
 * Replaces the rendering back end with objects that write each call into a shared journal and hold
 * just enough state for engine code to carry on. The managers own the materials and textures they
 * create, while meshes are only listed. Shaders and mesh data log the arguments of a draw, and the
 * mesh data also keeps global state that is valid only during it. The journal is held by reference
 * everywhere and must outlive these objects. Lookups are logged as well, so a test that compares
 * the whole journal sees the engine's searches along with its draws.
 */
#pragma once
// The recording back end's resources, managers and renderer: each journals
// its calls as "<Owner>.<operation>" and keeps plain state, so the engine's
// own code can be driven through the interfaces. Extend it with the
// operations later code calls.
#include "RenderJournal.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TMaterialManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"

#include <memory>
#include <string>
#include <vector>

// Only the name is set here; the texture manager below fills in the size and format of those it
// creates.
class TRecordingTexture : public TTexture
{
public:
    explicit TRecordingTexture(const char* textName) { name = TName(textName); }
};

// Keeps its defines in the array inherited from TShader, packed from index 0 with no gaps.
// SetDefine, RemoveDefine, GetVariantKey and FindDefine all rely on that.
class TRecordingShader : public TShader
{
public:
    TRecordingShader(TRenderJournal& journal, const char* label) : journal(journal), label(label) {}

    int Begin(TRenderObject* object, void* context, TMaterial* material) override
    {
        journal.Add(label, "Begin", object, context, material);
        // Zero is the result that lets a material's Begin report success.
        return 0;
    }
    void End() override { journal.Add(label, "End"); }
    // Keeps the defines in set order, as the back end does.
    void SetDefine(TName defineName, TName value) override
    {
        journal.Add(label, "SetDefine", defineName.asChar(), value.asChar());
        for (int i = 0; i < defineCount; ++i)
        {
            // A define that is already set gets its new value in place, so it keeps its position
            // and the key's order does not change.
            if (aDefine[i].name == defineName)
            {
                aDefine[i].value = value;
                return;
            }
        }
        aDefine[defineCount++] = TShaderDefine{defineName, value};
    }
    void RemoveDefine(TName defineName) override
    {
        // Logged before the search, so removing a define that is not set still shows in the
        // journal.
        journal.Add(label, "RemoveDefine", defineName.asChar());
        for (int i = 0; i < defineCount; ++i)
        {
            if (aDefine[i].name == defineName)
            {
                // The later defines move down one place instead of the last one filling the gap,
                // which keeps the set order: removing A from A, B, C leaves B, C.
                for (int j = i + 1; j < defineCount; ++j)
                    aDefine[j - 1] = aDefine[j];
                --defineCount;
                return;
            }
        }
    }
    // "name=value|" for every define in set order.
    TName GetVariantKey() override
    {
        // Setting A to 1 and then B to 2 gives "A=1|B=2|". The same defines set in the other order
        // give a different key.
        std::string key;
        for (int i = 0; i < defineCount; ++i)
            key += std::string(aDefine[i].name.asChar()) + "=" + aDefine[i].value.asChar() + "|";
        // With no defines the result is the default name, not a name made from empty text.
        return key.empty() ? TName() : TName(key.c_str());
    }
    // The value of a define, or null when it is not set.
    const TShaderDefine* FindDefine(const char* defineName) const
    {
        // The pointer leads into the live array, so a later RemoveDefine can shift a different
        // define under it.
        for (int i = 0; i < defineCount; ++i)
        {
            if (aDefine[i].name == TName(defineName, 0))
                return &aDefine[i];
        }
        return nullptr;
    }

    TRenderJournal& journal;
    std::string label;
};

// Journals the two draw slots with the translation of the world matrix and
// keeps what the plug-ins would read at that moment.
class TRecordingMeshData : public TMeshData
{
public:
    TRecordingMeshData(TRenderJournal& journal, const char* label) : journal(journal), label(label) {}

    void Draw(const TMatrix* world, TRenderObject* object) override
    {
        // Elements 12 to 14 are the first three of the matrix's fourth row, the translation. The
        // matrix must not be null, whereas a null object is logged as "null".
        journal.Add(label, "Draw", world->m[12], world->m[13], world->m[14], KindOf(object));
        _Keep(object);
    }
    void DrawWithShader(const TMatrix* world, TShader* shader, TRenderObject* object) override
    {
        journal.Add(label, "DrawWithShader", world->m[12], world->m[13], world->m[14], shader, KindOf(object));
        _Keep(object);
    }

    TRenderJournal& journal;
    std::string label;
    // Holds the object of the latest draw only and does not own it; the two fields below are
    // overwritten by each draw as well.
    TRenderObject* lastObject = nullptr;
    TMatrix textureMatrix{1.0f};
    const TMeshSettings* settings = nullptr;

private:
    static const char* KindOf(const TRenderObject* object) { return object ? object->kindName.asChar() : "null"; }
    // The texture matrix is copied because the global value may change before the test looks. The
    // settings are kept as a pointer, so they can be read only while the settings object lives.
    void _Keep(TRenderObject* object)
    {
        lastObject = object;
        textureMatrix = TMesh::GetTextureMatrixValue();
        // A test may draw without a mesh manager installed, in which case there are no settings to
        // keep.
        settings = g_MeshManager ? g_MeshManager->pCurrentSettings : nullptr;
    }
};

// The meshes of a plain list; journals the instancing flush.
class TRecordingMeshManager : public TMeshManager
{
public:
    explicit TRecordingMeshManager(TRenderJournal& journal) : journal(journal) {}

    int GetMeshCount() override { return static_cast<int>(meshes.size()); }
    // The index is not checked; it must lie between 0 and GetMeshCount() - 1. The list does not
    // own its meshes.
    TMesh* GetMesh(int index) override { return meshes[index]; }
    void FlushInstancing() override { journal.Add("Mesh", "FlushInstancing"); }

    TRenderJournal& journal;
    std::vector<TMesh*> meshes;
};

// FindMaterial is not overridden, so the engine's own search runs and shows up in the journal as
// calls of the two getters.
class TRecordingMaterialManager : public TMaterialManager
{
public:
    explicit TRecordingMaterialManager(TRenderJournal& journal) : journal(journal) {}

    int GetMaterialCount() override
    {
        journal.Add("Material", "GetMaterialCount");
        return static_cast<int>(materials.size());
    }
    TMaterial* GetMaterial(int index) override
    {
        journal.Add("Material", "GetMaterial", index);
        return materials[index].get();
    }
    TMaterial* CreateMaterial(TName materialName) override
    {
        journal.Add("Material", "CreateMaterial", materialName.asChar());
        // Each material has its own allocation, so pointers returned earlier stay valid when the
        // list grows. The name is not checked for duplicates, and each call adds a material.
        materials.push_back(std::make_unique<TMaterial>());
        materials.back()->name = materialName;
        return materials.back().get();
    }

    TRenderJournal& journal;
    std::vector<std::unique_ptr<TMaterial>> materials;
};

// Overrides just the lookup and the creation, which the engine's FindOrCreateTexture calls in
// turn.
class TRecordingTextureManager : public TTextureManager
{
public:
    explicit TRecordingTextureManager(TRenderJournal& journal) : journal(journal) {}

    TTexture* FindTexture(TName textureName) override
    {
        journal.Add("Texture", "FindTexture", textureName.asChar());
        for (const auto& texture : textures)
        {
            if (texture->name == textureName)
                return texture.get();
        }
        return nullptr;
    }
    TTexture* CreateTextureSized(TName textureName, int width, int height, int depth, int levels, int type,
                                 int format, int flags) override
    {
        journal.Add("Texture", "CreateTextureSized", textureName.asChar(), width, height, depth, levels, type, format,
                    flags);
        // Creates a new texture even if the name is taken; avoiding duplicates is up to the
        // caller, which looks the name up first.
        textures.push_back(std::make_unique<TRecordingTexture>(textureName.asChar()));
        TTexture* made = textures.back().get();
        made->width = width, made->height = height, made->depth = depth, made->levels = levels;
        made->type = type, made->format = format, made->flags = flags;
        return made;
    }

    TRenderJournal& journal;
    std::vector<std::unique_ptr<TTexture>> textures;
};

class TRecordingRenderer : public TRenderer
{
public:
    TRecordingRenderer(TRenderJournal& journal, const char* rendererName) : journal(journal)
    {
        name = TName(rendererName);
    }

    // The outcome depends on the number of render targets alone: with 1 the renderer is
    // unsupported, with 4 it is supported. The inherited flag is what TRenderer::Enable acts on.
    void CheckSupport(const TRendererCapabilities* capabilities) override
    {
        journal.Add("Renderer", "CheckSupport", capabilities->maxRenderTargets);
        supported = capabilities->maxRenderTargets >= 4;
    }
    void CreateResources() override { journal.Add("Renderer", "CreateResources"); }
    void ReleaseResources() override { journal.Add("Renderer", "ReleaseResources"); }

    TRenderJournal& journal;
};
