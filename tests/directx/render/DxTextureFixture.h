#pragma once
// A device on the headless driver, plain or Ex, with a texture manager of
// its own and a repository of texture levels written with the test-side
// builder. Textures are added before Load; Load writes and maps the
// repository and starts the loader thread.
#include "DxDeviceFixture.h"
#include "RepositoryBuilder.h"
#include "WaitUntil.h"
#include "directx/render/materials/TDxTextureManager.h"

class DxTextureTest : public DxDeviceTest
{
protected:
    static constexpr int32_t RepositoryId = 0x61;

    void SetUp() override
    {
        DxDeviceTest::SetUp();
        previousTextures = g_TextureManager;
        textures = std::make_unique<TDxTextureManager>();
        g_TextureManager = textures.get();
        builder = std::make_unique<RepositoryBuilder>(RepositoryId, TRepositoryHeader::FlagMapped);
        TextureVariables::mipmapSkip.value = TVariableValue::Int(0);
    }

    void TearDown() override
    {
        resources->FinalizeManager();
        textures.reset();
        g_TextureManager = previousTextures;
        TextureVariables::mipmapSkip.value = TVariableValue::Int(0);
        DxDeviceTest::TearDown();
    }

    // Makes the device, through the Ex interfaces or the plain ones.
    void StartDevice(bool ex)
    {
        D3D9Control::HideExEntry(!ex);
        InitializeDirectX();
        ASSERT_EQ(g_Dx.ex, ex ? 1 : 0);
        Start();
    }

    // A repository texture whose level table points at the given runs of
    // bytes, in order. The pointer holds until the next texture is made.
    TDxTexture* AddTexture(const char* name, int width, int height, int depth, int levels, int type, int format,
                           const std::vector<std::vector<uint8_t>>& levelBytes)
    {
        auto* texture = static_cast<TDxTexture*>(
            textures->CreateTextureSized(TName(name), width, height, depth, levels, type, format, 0));
        std::vector<uint8_t> all;
        texture->levelCount = static_cast<int32_t>(levelBytes.size());
        for (size_t i = 0; i < levelBytes.size() && i < TDxTexture::MaxLevelEntries; ++i)
        {
            texture->aLevel[i] = {static_cast<uint32_t>(all.size()), static_cast<uint32_t>(levelBytes[i].size())};
            all.insert(all.end(), levelBytes[i].begin(), levelBytes[i].end());
        }
        texture->repositoryId = RepositoryId;
        texture->offset = builder->AddBytes(all);
        texture->size = static_cast<uint32_t>(all.size());
        return texture;
    }

    // Every texture, once all are made.
    std::vector<TDxTexture*> All() const
    {
        std::vector<TDxTexture*> all;
        for (int i = 0; i < textures->GetTextureCount(); ++i)
            all.push_back(static_cast<TDxTexture*>(textures->GetTexture(i)));
        return all;
    }

    void Load()
    {
        builder->Write("textures.data");
        ASSERT_EQ(resources->LoadRepository("textures.data", TResourceManager::LoadAdditive |
                                                                  TResourceManager::LoadSilent),
                  0);
        resources->BeginManager();
    }

    // Requests until loaded, delivering the loader's reads; false only
    // after a hang.
    bool LoadTexture(TResource* texture)
    {
        return WaitUntil([&] {
            if (texture->Request() == 0)
                return true;
            resources->UpdateManager(0.0f);
            return false;
        });
    }

    // The bytes a Lock of the level reads.
    static std::vector<uint8_t> LockedBytes(TTexture* texture, int level, int count)
    {
        int pitch = 0;
        int total = 0;
        const auto* bits = static_cast<const uint8_t*>(texture->Lock(level, 0, &pitch, &total));
        if (!bits)
            return {};
        std::vector<uint8_t> bytes(bits, bits + count);
        texture->Unlock(level);
        return bytes;
    }

    std::unique_ptr<TDxTextureManager> textures;
    std::unique_ptr<RepositoryBuilder> builder;

private:
    TTextureManager* previousTextures = nullptr;
};
