/*
 * Sets up the canvas, keeps its aperture, finds its shaders and feeds its vertex batches.
 * BeginManager formats the batch meshes, OnClusterLoad binds the colour parameter and the shaders,
 * and OnClusterUnload lets go of them until the next load. The Alloc methods pass through _Alloc,
 * which draws a batch before its shader or texture changes. Batches read the aperture from a
 * screen-matrix vector only when they draw, so held vertices must go out before the aperture
 * changes.
 */
#include "directx/render/text/TDxCanvasManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/scene/DxScreenMatrix.h"
#include "directx/render/device/DxState.h"
#include "directx/render/renderers/TDxRenderTarget.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/meshes/DynamicBatch.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"

namespace {

TDxCanvasManager s_CanvasManager;

// Runs during static construction; the manager object stands above it in this file and is
// therefore constructed first.
const int s_CanvasRegistered = g_ManagerManager->RegisterManager("Canvas", "Dx", &g_CanvasManager, &s_CanvasManager);

// Capacity, primitive kind and shader kind of each batch.
struct TBatchSetup
{
    int capacity;
    int primitive;
    int shaderKind;
};
// Rows follow the Batch enum, since aBatch and this table share an index. At two vertices a line
// and three a triangle they hold 1024 and 4096 lines, then 384 and 256 triangles. The last number
// indexes s_ShaderNames: 6 is "Shader_canvas2dline".
constexpr TBatchSetup s_BatchSetup[TDxCanvasManager::BatchCount] = {
    {2048, TDynamicMeshData::LineList, 6},
    {8192, TDynamicMeshData::LineList, 9},
    {1152, TDynamicMeshData::TriangleList, 5},
    {768, TDynamicMeshData::TriangleList, 7},
};

// Shader names by kind; kind 2 has none.
constexpr const char* s_ShaderNames[TDxCanvasManager::KindCount] = {
    "Shader_canvas",         "Shader_canvasalpha",   nullptr,                "Shader_canvasadd",
    "Shader_canvasmul",      "Shader_canvas2d",      "Shader_canvas2dline",  "Shader_canvas3d",
    "Shader_canvas3dAlpha",  "Shader_canvas3dline",  "Shader_canvas3dAdd",   "Shader_canvas3dMul",
};

// The references of the shaders by kind, made on first use (names cannot be
// interned while the program is still constructed) and kept for the
// program's life, so that no cache word is unregistered after the cluster
// registry has gone.
TClusterReference* s_ShaderReferences[TDxCanvasManager::KindCount] = {};
// Shaders the shader manager holds by name when no cluster object has it.
TShader* s_FoundShaders[TDxCanvasManager::KindCount] = {};

const TColor s_White(1.0f, 1.0f, 1.0f, 1.0f);

} // namespace

int __DxCanvasManagerLinkAnchor()
{
    // A call from another unit makes the linker take this object file from a static library, and
    // the registration with it.
    return s_CanvasRegistered;
}

TDxCanvasManager::TDxCanvasManager() = default;

TDxCanvasManager::~TDxCanvasManager()
{
    // Another manager may have been put in the global, which then stays.
    if (g_CanvasManager == this)
        g_CanvasManager = nullptr;
}

const TVertexFormat& TDxCanvasManager::GetVertexFormat()
{
    // Made on the first call, because the names in it cannot be interned during static
    // construction.
    static const TVertexFormat format = [] {
        const TVertexElement elements[3] = {
            {TName("__Pos"), 1, 3, 0},
            {TName("__TexCoord"), 6, 2, 0},
            {TName("__Color"), 11, 5, 0},
        };
        TVertexFormat made;
        TVertexFormat::Set(&made, 3, elements);
        return made;
    }();
    return format;
}

int TDxCanvasManager::_SceneOpen() const
{
    // Without a render manager the scene counts as closed, so Flush drops vertices instead of
    // drawing them.
    return g_RenderManager && g_RenderManager->sceneOpen;
}

// Each manager is optional: a null one is skipped, so those the canvas is to use must exist before
// this call. The font and the batches come before the last two calls, which select the font and
// set the aperture.
void TDxCanvasManager::BeginManager()
{
    TManagerManager::CheckUnlocked("TDxCanvasManager::BeginManager");
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_FontManager)
        pDefaultFont = g_FontManager->CreateFont(TName("Arial"), 16);
    else
        LOG_PRINT("TDxCanvasManager::BeginManager(): ", "no font manager: the canvas draws no text");
    if (g_DynamicMeshManager)
    {
        for (int i = 0; i < BatchCount; ++i)
        {
            TDxCanvasBatch& batch = aBatch[i];
            batch.capacity = s_BatchSetup[i].capacity;
            // A mesh left from an earlier begin is kept and only formatted again.
            if (!batch.pMesh)
                batch.pMesh = CreateDynamicBatch();
            if (!batch.pMesh)
                continue;
            FormatDynamicBatch(batch.pMesh, batch.capacity, 0, &GetVertexFormat(), nullptr, s_BatchSetup[i].primitive);
        }
    }
    else
    {
        // The capacity is set even without meshes: Add tests it first, and at zero it would log an
        // error for each request instead of quietly returning null.
        for (int i = 0; i < BatchCount; ++i)
            aBatch[i].capacity = s_BatchSetup[i].capacity;
        LOG_PRINT("TDxCanvasManager::BeginManager(): ", "no dynamic mesh manager: the canvas draws no lines");
    }
    SetDefaultFont();
    SetFixedAperture(0);
}

void TDxCanvasManager::EndManager()
{
    if (g_DeviceManager)
        g_DeviceManager->RemoveMethod(this);
    // The batches' buffers go before the device does.
    for (TDxCanvasBatch& batch : aBatch)
    {
        if (!batch.pMesh)
            continue;
        // Discard comes first, as it resets the mesh and clears the vertex pointer into the buffer
        // that is about to go.
        batch.Discard();
        if (g_DynamicMeshManager)
            g_DynamicMeshManager->DeleteMeshData(batch.pMesh);
        batch.pMesh = nullptr;
    }
}

// The meshes themselves stay, so the next Add locks a buffer again.
void TDxCanvasManager::OnDeviceLost()
{
    for (TDxCanvasBatch& batch : aBatch)
        batch.Discard();
}

void TDxCanvasManager::OnDeviceReset()
{
    if (!fixedAperture && g_DeviceManager)
        _SetApertureSize(static_cast<float>(g_DeviceManager->GetWidth()),
                         static_cast<float>(g_DeviceManager->GetHeight()), 1.0f, 1.0f);
}

void TDxCanvasManager::SetColor(const TColor& color)
{
    // The parameter is null before the first cluster load and after an unload; the colour is then
    // ignored.
    if (pCanvasColor)
        pCanvasColor->SetVector(&color.r);
}

void TDxCanvasManager::_SetWhite()
{
    SetColor(s_White);
}

// Zero returns to the device size at once. Any other value keeps the present size and stops
// OnDeviceReset from replacing it; SetApertureSize still works.
void TDxCanvasManager::SetFixedAperture(int flag)
{
    fixedAperture = flag;
    if (!flag && g_DeviceManager)
        _SetApertureSize(static_cast<float>(g_DeviceManager->GetWidth()),
                         static_cast<float>(g_DeviceManager->GetHeight()), 1.0f, 1.0f);
}

// With fit set, one side is enlarged until the aperture has the screen's shape, so the whole
// requested area stays visible. For 800 by 600 on a 1920 by 1080 screen the width becomes 600 *
// 1920 / 1080 = 1066.67, and both scales are 1.8. A wider request, 1000 by 400, gets its height
// raised to 562.5 instead.
void TDxCanvasManager::SetApertureSize(float width, float height, int fit)
{
    if (!fit || !g_DeviceManager)
    {
        _SetApertureSize(width, height, 1.0f, 1.0f);
        return;
    }
    const float screenWidth = static_cast<float>(g_DeviceManager->GetWidth());
    const float screenHeight = static_cast<float>(g_DeviceManager->GetHeight());
    if (screenWidth / screenHeight < width / height)
        height = width * screenHeight / screenWidth;
    else
        width = height * screenWidth / screenHeight;
    _SetApertureSize(width, height, screenWidth / width, screenHeight / height);
}

void TDxCanvasManager::ResetAperture()
{
    // Takes the device size without fitting, so both scales return to 1; the fixed flag is left
    // alone.
    if (g_DeviceManager)
        SetApertureSize(static_cast<float>(g_DeviceManager->GetWidth()),
                        static_cast<float>(g_DeviceManager->GetHeight()), 0);
}

void TDxCanvasManager::SetApertureFromRenderTarget()
{
    auto* target = g_RenderTargetManager
                       ? static_cast<TDxRenderTarget*>(g_RenderTargetManager->GetActiveRenderTarget(0))
                       : nullptr;
    // With no active target in slot 0 the aperture stays as it was.
    if (target)
        SetApertureSize(static_cast<float>(target->width), static_cast<float>(target->height), 0);
}

// Width and height must not be zero, since their reciprocals are stored.
void TDxCanvasManager::_SetApertureSize(float width, float height, float newScaleX, float newScaleY)
{
    if (_SceneOpen())
    {
        // Held vertices are in units of the old aperture, so they are drawn while its mapping is
        // still set.
        Flush();
    }
    else
    {
        bool held = false;
        // The error is logged only when vertices would really be lost.
        for (const TDxCanvasBatch& batch : aBatch)
            held = held || batch.count > 0;
        if (held)
        {
            LOG_ERROR("TDxCanvasManager::_SetApertureSize(): error: ", "render data but not in render begin");
            for (TDxCanvasBatch& batch : aBatch)
                batch.Discard();
        }
    }
    apertureWidth = width;
    apertureHeight = height;
    inverseWidth = 1.0f / width;
    inverseHeight = 1.0f / height;
    scaleX = newScaleX;
    scaleY = newScaleY;
    // Scale and offset for x, then for y. At 800 by 600, x from 0 to 800 becomes -0.5 to 0.5 and y
    // from 0 to 600 becomes 0.5 to -0.5, so y runs down the screen.
    DxScreenMatrix::Set(DxScreenMatrix::ApertureMapping, inverseWidth, -0.5f, -inverseHeight, 0.5f);
}

TMeshData* TDxCanvasManager::GetUnitRect()
{
    // A failed search leaves the pointer null and is repeated on the next call. The registered
    // address must be removed again, which OnClusterUnload does.
    if (!pUnitRect && g_MeshManager)
    {
        pUnitRect = g_MeshManager->FindMeshData(TName("MeshData__canvas_unit_rect"));
        if (pUnitRect && g_Cluster)
            g_Cluster->AddPointer(&pUnitRect);
    }
    return pUnitRect;
}

// Looks for a cluster object by name first and asks the shader manager only when there is none.
// Kinds outside the table fall back to kind 0, while kind 2 is fatal. The result is null when
// neither source has the shader.
TShader* TDxCanvasManager::GetShader(int kind)
{
    if (kind == 2)
        ABORT("TDxCanvasManager::GetShader", "unimplemented");
    if (kind < 0 || kind >= KindCount)
        kind = 0;
    TClusterReference*& reference = s_ShaderReferences[kind];
    if (!reference)
        reference = new TClusterReference(TName(s_ShaderNames[kind]));
    // Asked on each call, so a cluster object takes precedence over a shader cached below.
    if (auto* shader = reference->GetAs<TShader>())
        return shader;
    if (!s_FoundShaders[kind] && g_ShaderManager)
    {
        s_FoundShaders[kind] = g_ShaderManager->FindShader(reference->GetUserId());
        if (s_FoundShaders[kind] && g_Cluster)
            g_Cluster->AddPointer(&s_FoundShaders[kind]);
    }
    return s_FoundShaders[kind];
}

TShader* TDxCanvasManager::GetTextureShader(TTexture* texture, int kind)
{
    if (texture)
        texture->Request();
    TShader* shader = GetShader(kind);
    // A null texture empties the slot. The shader is shared within its kind, so the slot holds
    // only until the next caller sets it; batches remember their own texture for that reason.
    if (shader)
        shader->SetTexture(0, texture);
    return shader;
}

TCanvasVertex* TDxCanvasManager::_Alloc(int index, int count, TShader* shader, TTexture* texture)
{
    TDxCanvasBatch& batch = aBatch[index];
    TShader* current = batch.pMesh ? batch.pMesh->pShader : nullptr;
    // A null texture does not count as a change: such vertices join the batch under the texture it
    // already has.
    if (batch.pMesh && (shader != current || (texture && texture != batch.pTexture)))
    {
        // Must precede the two assignments, because Draw reads the mesh's shader and the batch's
        // texture.
        if (batch.count > 0 && current)
            batch.Draw();
        batch.pMesh->pShader = shader;
        batch.pTexture = texture;
    }
    return batch.Add(count);
}

TCanvasVertex* TDxCanvasManager::AllocLineVertices2D(int count, TShader* shader, TTexture* texture)
{
    return _Alloc(BatchLines2D, count, shader, texture);
}

TCanvasVertex* TDxCanvasManager::AllocLineVertices3D(int count, TShader* shader, TTexture* texture)
{
    return _Alloc(BatchLines3D, count, shader, texture);
}

TCanvasVertex* TDxCanvasManager::AllocTriangleVertices2D(int count, TShader* shader, TTexture* texture)
{
    return _Alloc(BatchTriangles2D, count, shader, texture);
}

TCanvasVertex* TDxCanvasManager::AllocTriangleVertices3D(int count, TShader* shader, TTexture* texture)
{
    return _Alloc(BatchTriangles3D, count, shader, texture);
}

void TDxCanvasManager::Flush()
{
    if (!_SceneOpen())
    {
        for (TDxCanvasBatch& batch : aBatch)
            batch.Discard();
        return;
    }
    // Set even when the batches are empty, so the vector does not keep the rectangle of the last
    // image.
    DxScreenMatrix::Set(DxScreenMatrix::RectangleMapping, inverseWidth, -0.5f, -inverseHeight, 0.5f);
    _SetWhite();
    // Order follows the enum, not the order of the drawing calls: 2D lines go first and 3D
    // triangles last.
    for (TDxCanvasBatch& batch : aBatch)
        batch.Draw();
}

void TDxCanvasManager::EnsureBound()
{
    // The colour parameter serves as the mark of a finished binding, as OnClusterUnload clears it.
    if (!pCanvasColor)
        OnClusterLoad();
}

void TDxCanvasManager::OnClusterLoad()
{
    pCanvasColor = g_ShaderManager ? g_ShaderManager->FindGlobalParameter(TName("CanvasColor")) : nullptr;
    if (!pCanvasColor)
        ABORT("TDxCanvasManager::OnClusterLoad", "'CanvasColor' undeclared shared shader manager parameter");
    for (int i = 0; i < BatchCount; ++i)
    {
        TDxCanvasBatch& batch = aBatch[i];
        if (!batch.pMesh)
            continue;
        TShader* shader = GetShader(s_BatchSetup[i].shaderKind);
        // With its shader unchanged this batch keeps its vertices and its texture.
        if (i == BatchTriangles3D && shader == batch.pMesh->pShader)
            continue;
        // Vertices collected under the old shader are drawn before it is replaced.
        if (batch.count > 0)
            batch.Draw();
        batch.pMesh->pShader = shader;
        if (i == BatchTriangles3D)
            batch.pTexture = nullptr;
    }
}

void TDxCanvasManager::OnClusterUnload()
{
    for (int kind = 0; kind < KindCount; ++kind)
    {
        // The reference objects are released but not deleted; GetShader uses them again after the
        // next load.
        if (s_ShaderReferences[kind])
            s_ShaderReferences[kind]->Release();
        // The address is unregistered while the pointer is still set, since a null pointer is
        // taken to mean that nothing was registered.
        if (s_FoundShaders[kind] && g_Cluster)
            g_Cluster->RemovePointer(&s_FoundShaders[kind]);
        s_FoundShaders[kind] = nullptr;
    }
    if (pUnitRect && g_Cluster)
        g_Cluster->RemovePointer(&pUnitRect);
    pUnitRect = nullptr;
    for (TDxCanvasBatch& batch : aBatch)
    {
        // Without a shader pointer the mesh no longer refers to the old cluster's shader, and the
        // next OnClusterLoad binds each batch anew.
        if (batch.pMesh)
            batch.pMesh->pShader = nullptr;
        batch.Discard();
    }
    pCanvasColor = nullptr;
}
