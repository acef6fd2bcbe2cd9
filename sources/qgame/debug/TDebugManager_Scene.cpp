// The overlays drawn into the scene or from render targets: the grid,
// skeletons, the G-buffer and shadow-map thumbnails, the prop pools and the
// mesh list.
#include "core/math/TMatrix.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/shadows/TShadowManager.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/debug/DebugText.h"
#include "qgame/debug/TDebugManager.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace DebugColor;

constexpr TColor Grey(160.0f / 255.0f, 160.0f / 255.0f, 160.0f / 255.0f, 1.0f);
constexpr TColor GridGrey(240.0f / 255.0f, 240.0f / 255.0f, 240.0f / 255.0f, 1.0f);

// A missing target or texture draws nothing, so callers can pass their slots on without testing
// them.
void DrawThumbnail(TRenderTarget* target, float left, float top, float right, float bottom)
{
    TTexture* texture = target ? target->GetTexture() : nullptr;
    if (!texture)
        return;
    TShader* shader = g_CanvasManager->GetTextureShader(texture, TRenderManager::CanvasDefaultKind);
    g_CanvasManager->DrawImage(left, top, right, bottom, 0.0f, 0.0f, 1.0f, 1.0f, shader, White);
}

void DrawNumber(float x, float y, const TColor& color, int value)
{
    // Large enough for the longest int, -2147483648, which takes 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    g_CanvasManager->DrawText(x, y, color, text, 0);
}

// Counts by walking the linked list. The limit ends the walk on a list that loops back on itself,
// in which case the result is MaxInstances + 1.
int PoolPropCount(const TPropDataPool& pool)
{
    int count = 0;
    for (const TProp* prop = pool.lProp.pFirst; prop && count <= TPropDataPool::MaxInstances; prop = prop->pNext)
        ++count;
    return count;
}

// Decides which meshes are listed and where the selection may come to rest. A true result also
// promises a node and mesh data, and DrawMeshes reads both names on the strength of it.
bool IsMeshShown(TMesh* mesh)
{
    return mesh && mesh->pNode && mesh->pNode->IsEnabled() && mesh->pMeshData;
}

} // namespace

void TDebugManager::DrawGrid()
{
    // Seven lines each way on the plane y = 0. Counting in whole numbers makes sure that the last
    // line, at 30, is reached.
    for (int v = -30; v <= 30; v += 10)
    {
        const float f = static_cast<float>(v);
        g_CanvasManager->DrawLine3D(TVector(f, 0.0f, -30.0f), TVector(f, 0.0f, 30.0f), GridGrey);
        g_CanvasManager->DrawLine3D(TVector(-30.0f, 0.0f, f), TVector(30.0f, 0.0f, f), GridGrey);
    }
    const TVector origin(0.0f, 0.0f, 0.0f);
    // The axes are one grid cell long. Mind the colours: x is blue and z is red.
    g_CanvasManager->DrawLine3D(origin, TVector(10.0f, 0.0f, 0.0f), Blue);
    g_CanvasManager->DrawLine3D(origin, TVector(0.0f, 10.0f, 0.0f), Green);
    g_CanvasManager->DrawLine3D(origin, TVector(0.0f, 0.0f, 10.0f), Red);
}

void TDebugManager::DrawSkeletons()
{
    if (!g_SkeletonManager)
        return;
    for (int i = 0; i < g_SkeletonManager->GetSkeletonCount(); ++i)
    {
        TSkeleton* skeleton = g_SkeletonManager->GetSkeleton(i);
        if (!skeleton->pNode || !skeleton->pNode->IsEnabled())
            continue;
        // Data and pose are requested before they are tested. A skeleton whose pose has no
        // matrices yet is skipped and gets another chance at the next draw.
        if (skeleton->pSkeletonData)
            skeleton->pSkeletonData->Request();
        if (skeleton->pSkeletonPose)
            skeleton->pSkeletonPose->Request();
        const TSkeletonPose* pose = skeleton->pSkeletonPose;
        if (!pose || !pose->frontModel || !skeleton->pSkeletonData)
            continue;
        const TMatrix& nodeWorld = skeleton->pNode->worldMatrix;
        const int bones = skeleton->__GetBoneCount();
        for (int bone = 0; bone < bones; ++bone)
        {
            // A root bone has a negative parent. Using the bone itself avoids indexing before the
            // array and gives a line of no length, while its axes are still drawn.
            int parent = skeleton->pSkeletonData->GetParent(bone);
            if (parent < 0)
                parent = bone;
            // The pose matrices are relative to the node, so the node's world matrix is applied
            // after them. Row 3 of the result is the joint's position.
            const TMatrix world = TMatrix::MultiplyAffine(pose->frontModel[bone], nodeWorld);
            const TMatrix parentWorld = TMatrix::MultiplyAffine(pose->frontModel[parent], nodeWorld);
            g_CanvasManager->DrawLine3D(parentWorld.GetRow(3), world.GetRow(3), Blue);
            g_CanvasManager->DrawAxes(world, 0.5f);
        }
    }
}

// Shows slots 1 to 6 of the pipeline, leaving out slot 0, as a row along the bottom edge. Each
// tile is a tenth of the canvas in size: the third spans 0.2 to 0.3 of the width.
void TDebugManager::DrawGBuffer()
{
    if (!g_RenderManager)
        return;
    const float width = g_CanvasManager->GetApertureWidth();
    const float height = g_CanvasManager->GetApertureHeight();
    for (int i = 0; i < 6; ++i)
        DrawThumbnail(g_RenderManager->aPipeline[i + 1], i * 0.1f * width, 0.9f * height, (i + 1) * 0.1f * width,
                      height);
}

void TDebugManager::DrawShadowMaps()
{
    // Without the target of index -1 none of the three is drawn, even if the others exist.
    if (!g_ShadowManager || !g_ShadowManager->GetTarget(-1))
        return;
    const float width = g_CanvasManager->GetApertureWidth();
    const float height = g_CanvasManager->GetApertureHeight();
    const int maps[3] = {-1, 0, 1};
    // Tiles are 0.3 of the canvas in both directions and end at the bottom edge, so they cover the
    // G-buffer row if both overlays are on.
    for (int i = 0; i < 3; ++i)
        DrawThumbnail(g_ShadowManager->GetTarget(maps[i]), i * 0.3f * width, 0.7f * height, (i + 1) * 0.3f * width,
                      height);
}

void TDebugManager::DrawProps()
{
    if (!g_PropManager)
        return;
    g_CanvasManager->SetFont(TName("Arial"), 10.0f);
    const float bottom = g_CanvasManager->GetApertureHeight() - 50.0f;
    float x = 10.0f;
    float y = 75.0f;
    for (int i = 0; i < g_PropManager->GetPoolCount(); ++i)
    {
        // Tested before drawing, so a row exactly at the limit still fits. On a canvas 1080 high
        // the limit is 1030: the row at 1029 is drawn and the next, at 1038, starts a new column
        // at 75.
        if (y > bottom)
        {
            x += 250.0f;
            y = 75.0f;
        }
        const TPropDataPool& pool = *g_PropManager->GetPool(i);
        // Later tests override earlier ones. An empty pool, with 0 of 0 in view, first turns blue
        // and then black, so the order matters.
        TColor color = i % 2 == 0 ? Grey : White;
        if (pool.inView >= pool.instanceCount)
            color = Blue;
        if (pool.inView == 0)
            color = Black;
        char text[160];
        snprintf(text, sizeof(text), "%d %s", i, pool.name.asChar());
        g_CanvasManager->DrawText(x, y, color, text, 0);
        // The first figure is the number of instances less the props found on the pool's list.
        DrawNumber(x + 150.0f, y, color, pool.instanceCount - PoolPropCount(pool));
        DrawNumber(x + 175.0f, y, color, pool.instanceCount);
        DrawNumber(x + 200.0f, y, color, pool.inView);
        y += 9.0f;
    }
}

// Updates the selection, the search direction and the first index of the window from this frame's
// keys. DrawMeshes calls it before drawing, so the rows match the new state.
void TDebugManager::_MoveMeshSelection(int count)
{
    TMeshList& list = meshList;
    const int last = count - 1;
    // The lookup happens once. Without an input manager it is tried again at the next call, but a
    // key not found then stays null and counts as not pressed.
    if (!list.keysLooked && g_InputManager)
    {
        // The positions are used as key numbers below: 0 and 1 step, 2 and 3 move by a page, 4
        // toggles.
        const char* names[5] = {"Up", "Down", "PgUp", "PgDn", "Space"};
        for (int i = 0; i < 5; ++i)
        {
            const int index = g_InputManager->FindInputIndex(TName(names[i]));
            list.aKey[i] = index >= 0 ? g_InputManager->GetInput(index) : nullptr;
        }
        list.keysLooked = true;
    }
    auto pressed = [&](int key) { return list.aKey[key] && list.aKey[key]->WasPressed(); };
    // Later keys override earlier ones: with Up and Down in the same frame Up wins, and PgUp wins
    // over the other three.
    int move = 0;
    if (pressed(1))
        move = 1;
    if (pressed(0))
        move = -1;
    if (pressed(3))
        move = TDebugManager::MeshRows;
    if (pressed(2))
        move = -TDebugManager::MeshRows;
    if (move != 0)
    {
        // An empty list has last = -1, and the inner max keeps the bounds of the clamp in order.
        // The direction is remembered because the target may be hidden: with 5 and 6 hidden, Down
        // from 4 lands on 5, then 6 and 7 follow in the next two frames and the search ends.
        list.selected = std::clamp(list.selected + move, 0, std::max(last, 0));
        list.direction = move > 0 ? 1 : -1;
    }
    else if (list.direction != 0)
    {
        // One step a frame until the selection rests on a shown entry.
        const int next = list.selected + list.direction;
        // At either end of the list the search gives up and the selection stays where it is, even
        // on a hidden entry.
        if (next < 0 || next > last)
            list.direction = 0;
        else
            list.selected = next;
    }
    // Needed even without a key press, since the list may have become shorter since the last
    // frame.
    list.selected = std::clamp(list.selected, 0, std::max(last, 0));
    // The count is tested first so that no mesh is fetched from an empty list.
    if (list.direction != 0 && (count == 0 || IsMeshShown(g_MeshManager->GetMesh(list.selected))))
        list.direction = 0;

    // The selection is 0 for an empty list, so the comparison with count is what stops the key
    // from acting there.
    if (pressed(4) && list.selected < count)
    {
        TMesh* mesh = g_MeshManager->GetMesh(list.selected);
        if (mesh && mesh->pNode)
        {
            mesh->pNode->Enable(!mesh->pNode->IsEnabled(), TNode::Own);
            // A hidden entry leaves the list: move on to the next shown one.
            if (!IsMeshShown(mesh))
                list.direction = 1;
        }
    }
    // Moves the window just far enough that the selection lies within MeshRows indices of its
    // start.
    if (list.selected < list.first)
        list.first = list.selected;
    if (list.selected >= list.first + TDebugManager::MeshRows)
        list.first = list.selected - TDebugManager::MeshRows + 1;
}

void TDebugManager::DrawMeshes()
{
    if (!g_MeshManager)
        return;
    const int count = g_MeshManager->GetMeshCount();
    _MoveMeshSelection(count);
    int row = 0;
    // The index runs over all meshes but the row advances just for shown ones. As the selection is
    // less than MeshRows indices past the start, a shown selection always finds a row.
    for (int i = meshList.first; i < count && row < MeshRows; ++i)
    {
        TMesh* mesh = g_MeshManager->GetMesh(i);
        if (!IsMeshShown(mesh))
            continue;
        char text[256];
        snprintf(text, sizeof(text), "%d %s (%s)", i, mesh->pNode->name.asChar(), mesh->pMeshData->name.asChar());
        g_CanvasManager->DrawText(100.0f, 50.0f + 20.0f * row, i == meshList.selected ? Blue : White, text, 0);
        ++row;
    }
}
