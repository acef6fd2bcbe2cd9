#pragma once
// What the canvas needs from the engine's content, made in a test: the names
// of the shipped canvas shaders and the unit rectangle mesh data.

#include "directx/render/text/TDxCanvasManager.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "engine/renderinterfaces/CanvasRecords.h"
#include "engine/render/meshes/TMeshManager.h"

#include <cstring>

inline constexpr const char* CanvasShaderNames[] = {
    "Shader_canvas",       "Shader_canvasalpha", "Shader_canvasadd", "Shader_canvasmul",
    "Shader_canvas2d",     "Shader_canvas2dline", "Shader_canvas3d",  "Shader_canvas3dAlpha",
    "Shader_canvas3dline", "Shader_canvas3dAdd", "Shader_canvas3dMul"};

// The unit rectangle as the engine repository holds it.
inline void MakeCanvasUnitRect(TMeshManager& meshes)
{
    auto* rect = static_cast<TDxMeshData*>(meshes.CreateMeshData(TName("MeshData__canvas_unit_rect", 1)));
    rect->SetVertexFormat(&TDxCanvasManager::GetVertexFormat());
    const TMeshSurface surface{0, 0, 4, 0, 2, nullptr};
    rect->SetGeometry(4, 6, &surface, 1);
    std::memcpy(rect->LockVertices(), CanvasUnitRect::Vertices, sizeof(CanvasUnitRect::Vertices));
    rect->UnlockVertices();
    std::memcpy(rect->LockIndices(), CanvasUnitRect::Indices, sizeof(CanvasUnitRect::Indices));
    rect->UnlockIndices();
}
