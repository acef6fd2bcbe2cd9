#pragma once
// The engine repository's shaders on the mesh fixture's device, without the
// lit scene's box, canvas and shadows: the shipped global effect and table,
// shipped shaders compiled as the content writer builds them (variants,
// samplers, shared slots) and published in the cluster under their names,
// so that the engine's cluster references find them; a device manager over
// the fixture's device and the program's state filter, mesh managers and
// render manager the engine's drawing code calls.
#include "DxMeshFixture.h"

#include "tools/content/ShaderContent.h"

#include "core/cluster/TCluster.h"

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterHandle.h"
#include "core/cluster/TClusterManager.h"
#include "directx/render/materials/DxNativeTexture.h"
#include "directx/render/device/DxState.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "directx/render/materials/TDxTexture.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNodeManager.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The device manager the engine's managers ask: the fixture's device, and a
// depth-stencil target once the fixture gives it one.
class TLitSceneDevice : public TDeviceManager
{
public:
    TLitSceneDevice(IDirect3DDevice9* device, int width, int height) : device(device), width(width), height(height) {}
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int IsInitialized() override { return 1; }
    void* GetDirect3DDevice() override { return device; }
    TRenderTarget* GetDepthStencil() override { return depthStencil; }
    int BeginScene() override { return device->BeginScene() == D3D_OK ? 0 : 1; }
    int EndScene() override { return device->EndScene() == D3D_OK ? 0 : 1; }
    int Clear(int flags, const uint32_t* color, float depth, int stencil) override
    {
        const DWORD which = ((flags & ClearColor) ? D3DCLEAR_TARGET : 0) | ((flags & ClearDepth) ? D3DCLEAR_ZBUFFER : 0) |
                            ((flags & ClearStencil) ? D3DCLEAR_STENCIL : 0);
        return device->Clear(0, nullptr, which, color ? *color : 0, depth, static_cast<DWORD>(stencil)) == D3D_OK ? 0
                                                                                                                   : 1;
    }
    IDirect3DDevice9* device;
    int width;
    int height;
    TRenderTarget* depthStencil = nullptr;
};

// Shaders as one-object cluster arrays, found by user id.
class TClusterShaders : public TClusterManager
{
public:
    static constexpr uint16_t FirstType = 911;
    static constexpr int MaxShaders = 24;
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override
    {
        if (typeId < FirstType || typeId >= FirstType + static_cast<uint32_t>(shaderCount))
            return 1;
        *base = shaders[typeId - FirstType];
        *count = 1;
        *description = Description(static_cast<int>(typeId - FirstType));
        return 0;
    }
    static TClassDescription* Description(int index)
    {
        static std::string names[MaxShaders];
        static std::unique_ptr<TClassDescription> made[MaxShaders];
        if (names[index].empty())
            names[index] = "TClusterShader" + std::to_string(index);
        if (!made[index])
            made[index] = std::make_unique<TClassDescription>(names[index].c_str(), static_cast<uint16_t>(FirstType + index),
                                                              static_cast<int32_t>(sizeof(TDxShader)), nullptr, 0,
                                                              std::initializer_list<TFieldDescription>{});
        return made[index].get();
    }
    TShader* shaders[MaxShaders] = {};
    int shaderCount = 0;
};

// A device manager whose back buffer stays bound: the forward renderer
// and the render manager's chain bind it.
class TShippedShaderDevice : public TLitSceneDevice
{
public:
    using TLitSceneDevice::TLitSceneDevice;
    int ActivateBackBuffer(int) override { return 0; }
    TRenderTarget* GetBackBuffer() override { return nullptr; }
};

// A texture of one colour, answered as its own device texture.
class TShippedTestTexture : public TTexture
{
public:
    IDirect3DTexture9* native = nullptr;
};

class DxShippedShaderTest : public DxMeshTest
{
protected:
    void SetUp() override
    {
        DxMeshTest::SetUp();
        if (HasFatalFailure())
            return;
        previousNodes = g_NodeManager;
        g_NodeManager = &nodeManager;
        previousDx = g_Dx.device;
        g_Dx.device = device;
        previous = {g_DynamicMeshManager, g_MeshManager, g_ShaderManager, g_FontManager, g_RenderManager,
                    g_DeviceManager, g_RenderTargetManager};
        g_FontManager = nullptr;
        // The program's render-target manager may remember targets of tests
        // gone before (the render-target size plug-in asks it): a fixture
        // that draws into targets brings its own.
        g_RenderTargetManager = nullptr;
        // One state filter for the device: the render targets' own.
        DxFreeEffectStateFilter();
        TDxEffectStateFilter* shared = DxEffectStateFilter();
        manager->SetDevice(device, shared);
        deviceManager = MakeDeviceManager();
        g_DeviceManager = deviceManager.get();
        dynamicMeshes = std::make_unique<TDxDynamicMeshManager>();
        dynamicMeshes->SetDevice(device, shared, &drawCounters);
        g_DynamicMeshManager = dynamicMeshes.get();
        meshes = std::make_unique<TDxMeshManager>();
        meshes->SetDevice(device, shared, &drawCounters);
        g_MeshManager = meshes.get();
        g_ShaderManager = manager.get();
        DxSetNativeTextureFunction(NativeTexture);
        g_RenderManager = &render;
        render.sceneOpen = 1;
        LoadGlobalEffect();
        TContentError error;
        ASSERT_TRUE(ReadVertexFormats(ContentPath("vertex-formats.txt"), formats, error)) << error.Format();
    }

    virtual std::unique_ptr<TLitSceneDevice> MakeDeviceManager()
    {
        return std::make_unique<TShippedShaderDevice>(device, Width, Height);
    }

    // Derived fixtures free what they drew with first.
    void TearDown() override
    {
        if (device)
        {
            DxSetNativeTextureFunction(nullptr);
            g_DynamicMeshManager = previous.dynamicMeshes;
            g_MeshManager = previous.meshes;
            g_ShaderManager = previous.shaders;
            g_FontManager = previous.fonts;
            g_RenderManager = previous.render;
            g_DeviceManager = previous.device;
            g_RenderTargetManager = previous.targets;
            meshes.reset();
            dynamicMeshes.reset();
            manager->SetDevice(device, filter.get());
            DxFreeEffectStateFilter();
            g_Dx.device = previousDx;
            g_NodeManager = previousNodes;
        }
        DxMeshTest::TearDown();
    }

    // The engine repository's content folder holds the shaders' folder.
    static std::string ContentPath(const std::string& name)
    {
        return std::string(QUELLARY_CANVAS_SHADERS) + "/../" + name;
    }

    // Engine textures and the fixture's one-colour textures.
    static IDirect3DBaseTexture9* NativeTexture(TTexture* texture)
    {
        if (auto* test = dynamic_cast<TShippedTestTexture*>(texture))
            return test->native;
        return static_cast<TDxTexture*>(texture)->pTexture;
    }

    void LoadGlobalEffect()
    {
        TGlobalEffect global;
        TContentError error;
        ASSERT_TRUE(CompileGlobalEffect(ContentPath("global.fx"), global, error)) << error.Format();
        manager->SetGlobalParameters(global.table.data(), static_cast<int>(global.table.size()));
        globalBytes = global.effect;
        manager->SetGlobalEffect(globalBytes.data(), static_cast<uint32_t>(globalBytes.size()));
    }

    // A shipped vertex format by its name in vertex-formats.txt.
    TVertexFormat ShippedFormat(const std::string& name)
    {
        EXPECT_EQ(formats.count(name), 1u) << name;
        return formats[name];
    }

    // A shipped shader as the content writer builds it (variants, shared
    // effects, samplers, shared slots), loaded on the device; from the
    // engine's shaders or from another content folder.
    TDxShader* Shader(const char* name, const std::string& folder = ContentPath("shaders"))
    {
        TContentError error;
        TShaderSource compiled;
        EXPECT_TRUE(CompileShaderSource(folder + "/" + name + ".fx", formats, compiled, error)) << error.Format();
        const uint32_t offset = static_cast<uint32_t>(data.size());
        data.insert(data.end(), compiled.effect.begin(), compiled.effect.end());
        std::vector<TDxShaderProgramData> variants;
        for (TDxShaderProgramData variant : compiled.variants)
        {
            // Offsets move with the shader's bytes; shared indices stay.
            if (variant.size > 0)
                variant.effect += offset;
            variants.push_back(variant);
        }
        keptVariants.push_back(variants);
        auto* shader = static_cast<TDxShader*>(manager->CreateShader(TName(name, 1)));
        shader->globalTextureMask = compiled.globalTextureMask;
        shader->SetVariants(keptVariants.back().data(), static_cast<int>(keptVariants.back().size()));
        shader->SetResourceBytes(data.data(), static_cast<uint32_t>(data.size()));
        shader->OnResourceLoad();
        return shader;
    }

    // The shipped shader, published under its name as its repository
    // publishes it.
    TDxShader* Published(const char* name, const std::string& folder = ContentPath("shaders"))
    {
        Shader(name, folder);
        const int index = arrays.shaderCount;
        EXPECT_LT(index, TClusterShaders::MaxShaders);
        published.push_back(TName(name, 1));
        // The manager's array moves as it grows: every published shader is
        // found again.
        for (size_t i = 0; i < published.size(); ++i)
            arrays.shaders[i] = manager->FindShader(published[i]);
        arrays.shaderCount = index + 1;
        g_Cluster->AddManager(&arrays, TClusterShaders::Description(index));
        g_Cluster->__BuildTypeTable();
        g_Cluster->AddUserId(TName(name, 1),
                             TClusterHandle::Make(static_cast<uint16_t>(TClusterShaders::FirstType + index), 0));
        return static_cast<TDxShader*>(arrays.shaders[index]);
    }

    // A texture of one colour on the device.
    TShippedTestTexture* Texture(D3DCOLOR colour)
    {
        auto texture = std::make_unique<TShippedTestTexture>();
        device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture->native, nullptr);
        Keep(texture->native);
        D3DLOCKED_RECT locked{};
        texture->native->LockRect(0, &locked, nullptr, 0);
        std::memcpy(locked.pBits, &colour, 4);
        texture->native->UnlockRect(0);
        texture->width = texture->height = 1;
        texture->state = TResource::StateLoaded;
        textures.push_back(std::move(texture));
        return textures.back().get();
    }

    // Every pixel of the back buffer, colour bits only.
    std::vector<uint32_t> Pixels()
    {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
        EXPECT_EQ(width, Width);
        EXPECT_EQ(height, Height);
        return pixels;
    }

    struct
    {
        TDynamicMeshManager* dynamicMeshes;
        TMeshManager* meshes;
        TShaderManager* shaders;
        TFontManager* fonts;
        TRenderManager* render;
        TDeviceManager* device;
        TRenderTargetManager* targets;
    } previous{};
    IDirect3DDevice9* previousDx = nullptr;
    TNodeManager* previousNodes = nullptr;
    TNodeManager nodeManager;
    TManagerStatistics drawCounters{};
    std::unique_ptr<TLitSceneDevice> deviceManager;
    std::unique_ptr<TDxDynamicMeshManager> dynamicMeshes;
    std::unique_ptr<TDxMeshManager> meshes;
    std::vector<uint8_t> globalBytes;
    // The shipped vertex formats, read once.
    TVertexFormats formats;
    TRenderManager render;
    TClusterShaders arrays;
    std::vector<TName> published;
    std::vector<std::unique_ptr<TShippedTestTexture>> textures;
};
