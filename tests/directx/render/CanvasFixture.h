#pragma once
// The canvas over neighbours that keep what it asked (CanvasFakes.h) on the
// recording device of 320 x 200, begun, with a render manager whose scene
// is open unless a test closes it; the canvas shaders the batches take are known by name.
#include "CanvasFakes.h"
#include "engine/render/RenderFixture.h"

#include "directx/render/text/TDxCanvasManager.h"
#include "engine/render/renderers/TRenderManager.h"

#include <vector>

class TDxCanvasManagerTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        device->width = 320;
        device->height = 200;
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = &meshes;
        previousFonts = g_FontManager;
        g_FontManager = &fonts;
        previousShaders = g_ShaderManager;
        g_ShaderManager = &shaders;
        render.sceneOpen = 1;
        previousRender = g_RenderManager;
        g_RenderManager = &render;
        for (const char* name : {"Shader_canvas", "Shader_canvas2d", "Shader_canvas2dline", "Shader_canvas3d",
                                 "Shader_canvas3dline"})
            shaders.Add(name);
        canvas.BeginManager();
    }
    void TearDown() override
    {
        canvas.OnClusterUnload();
        canvas.EndManager();
        g_RenderManager = previousRender;
        g_ShaderManager = previousShaders;
        g_FontManager = previousFonts;
        g_DynamicMeshManager = previousMeshes;
        RenderTest::TearDown();
    }

    TFakeDynamicMesh* Mesh(int batch) { return meshes.Mesh(batch); }
    // The vertices the batch holds now.
    std::vector<TCanvasVertex> Held(int batch)
    {
        const TDxCanvasBatch& held = canvas.GetBatch(batch);
        return std::vector<TCanvasVertex>(held.pVertices, held.pVertices + held.count);
    }

    TFakeDynamicMeshManager meshes;
    TFakeFontManager fonts;
    TFakeShaderManager shaders;
    TRenderManager render;
    TDxCanvasManager canvas;
    TRenderManager* previousRender = nullptr;
    TDynamicMeshManager* previousMeshes = nullptr;
    TFontManager* previousFonts = nullptr;
    TShaderManager* previousShaders = nullptr;
};
