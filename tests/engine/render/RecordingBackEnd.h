#pragma once
// The recording back end's resources, managers and renderer: each journals
// its calls as "<Owner>.<operation>" and keeps plain state, so the engine's
// own code can be driven through the interfaces. Extend it with the
// operations later code calls.
#include "RenderJournal.h"
#include "engine/render/TMaterial.h"
#include "engine/render/TMaterialManager.h"
#include "engine/render/TRenderer.h"
#include "engine/render/TShader.h"
#include "engine/render/TTexture.h"
#include "engine/render/TTextureManager.h"

#include <memory>
#include <string>
#include <vector>

class TRecordingTexture : public TTexture
{
public:
    explicit TRecordingTexture(const char* textName) { name = TName(textName); }
};

class TRecordingShader : public TShader
{
public:
    TRecordingShader(TRenderJournal& journal, const char* label) : journal(journal), label(label) {}

    int Begin(TRenderObject* object, void* context, TMaterial* material) override
    {
        journal.Add(label, "Begin", object, context, material);
        return 0;
    }
    void End() override { journal.Add(label, "End"); }

    TRenderJournal& journal;
    std::string label;
};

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
        materials.push_back(std::make_unique<TMaterial>());
        materials.back()->name = materialName;
        return materials.back().get();
    }

    TRenderJournal& journal;
    std::vector<std::unique_ptr<TMaterial>> materials;
};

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

    void CheckSupport(const TRendererCapabilities* capabilities) override
    {
        journal.Add("Renderer", "CheckSupport", capabilities->maxRenderTargets);
        supported = capabilities->maxRenderTargets >= 4;
    }
    void CreateResources() override { journal.Add("Renderer", "CreateResources"); }
    void ReleaseResources() override { journal.Add("Renderer", "ReleaseResources"); }

    TRenderJournal& journal;
};
