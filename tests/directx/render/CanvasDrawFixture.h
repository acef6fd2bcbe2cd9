/*
 * Puts a working canvas manager behind the engine's global managers and lets a test compare the
 * pixels it draws. SetUp swaps in the mesh, shader and render managers, loads the effects and the
 * unit rectangle, then starts the canvas and opens a device scene on a black target. A test draws
 * through canvas, with textures from Texture if needed, and reads the result with Pixels. TearDown
 * closes the scene and unloads the canvas before the globals are restored and the managers
 * destroyed.
 */
#pragma once
// The canvas drawing on the mesh fixture's device: its batches are dynamic
// meshes of the back end, its shaders are the shipped canvas effect sources
// compiled in the test, the unit rectangle is mesh data made here, and
// "CanvasColor" comes through the global effect. The render manager's scene is
// open unless a test closes it.
#include "CanvasShippedContent.h"
#include "DxMeshFixture.h"

#include "directx/render/materials/DxNativeTexture.h"
#include "directx/render/text/TDxCanvasManager.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TTexture.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Carries the Direct3D texture next to the engine's texture, where the function set in SetUp picks
// it up.
class TCanvasTestTexture : public TTexture
{
public:
    IDirect3DTexture9* native = nullptr;
};

class CanvasDrawTest : public DxMeshTest
{
public:
    static constexpr int TargetWidth = Width;

protected:
    void SetUp() override
    {
        DxMeshTest::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp. Without this check the code
        // below would run on without a usable device.
        if (HasFatalFailure())
            return;
        // The values are matched by position, so their order must be that of the fields of
        // previous.
        previous = {g_DynamicMeshManager, g_MeshManager, g_ShaderManager, g_FontManager};
        g_FontManager = nullptr;
        dynamicMeshes = std::make_unique<TDxDynamicMeshManager>();
        // Both mesh managers get the same drawCounters, so their draws add up in one set of
        // statistics.
        dynamicMeshes->SetDevice(device, filter.get(), &drawCounters);
        g_DynamicMeshManager = dynamicMeshes.get();
        meshes = std::make_unique<TDxMeshManager>();
        meshes->SetDevice(device, filter.get(), &drawCounters);
        g_MeshManager = meshes.get();
        g_ShaderManager = manager.get();
        // The cast is unchecked: every texture drawn in these tests has to be a
        // TCanvasTestTexture. The lambda captures nothing and so needs nothing from the fixture to
        // stay alive.
        DxSetNativeTextureFunction(
            [](TTexture* texture) -> IDirect3DBaseTexture9* { return static_cast<TCanvasTestTexture*>(texture)->native; });
        render.sceneOpen = 1;
        previousRender = g_RenderManager;
        g_RenderManager = &render;

        GlobalEffect();
        for (const char* name : CanvasShaderNames)
            CanvasShader(name);
        MakeCanvasUnitRect(*meshes);
        canvas = std::make_unique<TDxCanvasManager>();
        canvas->BeginManager();
        // The aperture has the size of the render target.
        canvas->SetApertureSize(static_cast<float>(Width), static_cast<float>(Height), 0);
        canvas->OnClusterLoad();
        // Colour and depth start from a known state; after the mask in Pixels an untouched pixel
        // reads 0.
        Clear(0xFF000000u);
        device->BeginScene();
    }

    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, so the device and the canvas may be missing.
        if (device)
            device->EndScene();
        if (canvas)
        {
            // The canvas unloads while the global managers it was loaded with are still in place.
            canvas->OnClusterUnload();
            canvas->EndManager();
        }
        canvas.reset();
        g_RenderManager = previousRender;
        DxSetNativeTextureFunction(nullptr);
        // The globals get their old values before the managers are destroyed, so none of them
        // points at a deleted object. The base, which set up the device, is torn down last.
        g_DynamicMeshManager = previous.dynamicMeshes;
        g_MeshManager = previous.meshes;
        g_ShaderManager = previous.shaders;
        g_FontManager = previous.fonts;
        meshes.reset();
        dynamicMeshes.reset();
        DxMeshTest::TearDown();
    }

    // A file that can't be opened gives an empty string and no error here, so a wrong path shows
    // up only when the source is compiled.
    static std::string ShaderSource(const char* name)
    {
        std::ifstream file(std::string(QUELLARY_CANVAS_SHADERS) + "/" + name + ".fx");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // "CanvasColor", the slot-0 texture and the camera's view-projection as
    // the engine repository's global table declares them.
    void GlobalEffect()
    {
        // The keys must match the shared parameters declared in the effect below, by name. The
        // remaining fields of each record are zero.
        TDxGlobalParameter records[3] = {};
        records[0].key = TName("CanvasColor", 1);
        records[1].key = TName("Color0", 1);
        records[2].key = TName("TFinalMatrix", 1);
        manager->SetGlobalParameters(records, 3);
        // The bytes are held in a member because SetGlobalEffect takes a bare pointer and size; a
        // local would end with this function.
        globalBytes = Compiled(R"(
parameter shared float4 CanvasColor = 1, 1, 1, 1
parameter shared texture Color0
parameter shared float4x4 TFinalMatrix
technique defaultshader
{
    pass p0
    {
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = POSITION0; }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = CanvasColor + texture(Color0, vec2(0.5)); }
        >>>
    }
}
)");
        manager->SetGlobalEffect(globalBytes.data(), static_cast<uint32_t>(globalBytes.size()));
    }

    // A canvas shader with its variants for the canvas vertex, with and
    // without a slot-0 texture.
    TDxShader* CanvasShader(const char* name)
    {
        const std::vector<uint8_t> effect = Compiled(ShaderSource(name));
        const TName key = TDxCanvasManager::GetVertexFormat().key;
        // The third argument tells the two variants apart: 0 without the texture, 1 with it. They
        // are stored in keptVariants because SetVariants below is given a pointer to them.
        keptVariants.push_back({Variant(key, TName(), 0, effect), Variant(key, TName(), 1, effect)});
        auto* shader = static_cast<TDxShader*>(manager->CreateShader(TName(name, 1)));
        // The slot-0 texture reaches the effect through the shared "Color0".
        shader->globalTextureMask = 1;
        shader->SetVariants(keptVariants.back().data(), 2);
        shader->SetResourceBytes(data.data(), static_cast<uint32_t>(data.size()));
        // Loading comes last, after the variants and the resource bytes have been set.
        shader->OnResourceLoad();
        return shader;
    }

    // A texture of width x height A8R8G8B8 texels, row by row.
    TCanvasTestTexture* Texture(int width, int height, const std::vector<uint32_t>& texels)
    {
        auto texture = std::make_unique<TCanvasTestTexture>();
        device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture->native, nullptr);
        Keep(texture->native);
        D3DLOCKED_RECT locked{};
        texture->native->LockRect(0, &locked, nullptr, 0);
        // Copied by rows because the locked rows lie Pitch bytes apart, which may be more than
        // width * 4. A 3-texel row fills 12 bytes, and the next one still starts at Pitch. The
        // caller must supply at least width * height texels.
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width], width * 4);
        texture->native->UnlockRect(0);
        texture->width = width;
        texture->height = height;
        // No resource load runs for this texture, so its size and loaded state are set by hand.
        texture->state = TResource::StateLoaded;
        // The fixture owns the texture. Growth of the vector moves only the unique_ptr, so
        // pointers returned earlier stay valid for the whole test.
        textures.push_back(std::move(texture));
        return textures.back().get();
    }

    void Clear(uint32_t color) { device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0); }

    // The target's pixels, X8R8G8B8 without the top byte.
    std::vector<uint32_t> Pixels()
    {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
        // The top byte carries no colour in X8R8G8B8. With it cleared, a test can compare with
        // plain RGB values: 0xFFFF0000 becomes 0xFF0000.
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFFu;
        return pixels;
    }

    // The global managers found by SetUp, kept so that TearDown can put them back.
    struct
    {
        TDynamicMeshManager* dynamicMeshes;
        TMeshManager* meshes;
        TShaderManager* shaders;
        TFontManager* fonts;
    } previous{};
    TManagerStatistics drawCounters{};
    std::unique_ptr<TDxDynamicMeshManager> dynamicMeshes;
    std::unique_ptr<TDxMeshManager> meshes;
    std::unique_ptr<TDxCanvasManager> canvas;
    TRenderManager render;
    TRenderManager* previousRender = nullptr;
    std::vector<uint8_t> globalBytes;
    std::vector<std::unique_ptr<TCanvasTestTexture>> textures;
};
