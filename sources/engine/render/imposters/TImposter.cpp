/*
 * Turns a placed imposter into a queue request: both render entry points hand its data, colour,
 * node matrix and fade to the imposter manager. SetFade decides whether the object is linked into
 * the manager's render queue. LinkMeshes turns stored byte offsets into object pointers, and
 * SetMeshFade then writes a fade into those that are meshes, so links must be resolved before a
 * mesh fade can reach them.
 */
#include "engine/render/imposters/TImposter.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "core/math/TBox.h"
#include "engine/render/imposters/TImposterData.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cstddef>

namespace {

// Has static storage because GetBoundingBox returns its address.
const TBox s_EmptyBox{};

} // namespace

TClassDescription& TImposter::GetDescription()
{
    // Declared before the description, which is given its address and so needs it constructed
    // first.
    static const TImposter prototype;
    static TClassDescription description(
        "TImposter", TypeId, sizeof(TImposter), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TImposter, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pRenderQueue",
                              offsetof(TImposter, pRenderQueue), TRenderQueue::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pPrev", offsetof(TImposter, pPrev), 0),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pNext", offsetof(TImposter, pNext), 0),
            TFieldDescription(TFieldDescription::Pointer, "TImposter::pImposterData",
                              offsetof(TImposter, pImposterData), TImposterData::TypeId),
        });
    return description;
}

TImposter::TImposter() : TRenderObject(ClassNames::TImposter)
{
}

void TImposter::_Queue()
{
    if (!pImposterData || !g_ImposterManager)
        return;
    const TMatrix& world = GetNodeOrRoot()->worldMatrix;
    g_ImposterManager->_QueueImposter(pImposterData, color, world, fade);
}

void TImposter::Render(TShader* shader)
{
    (void)shader;
    _Queue();
}

void TImposter::RenderInstanced()
{
    _Queue();
}

const TBox* TImposter::GetBoundingBox()
{
    return pImposterData ? &pImposterData->bounds : &s_EmptyBox;
}

void TImposter::SetFade(float value, float second)
{
    // The boost reaches full fade early: 0.5 becomes 0.65, and anything from about 0.77 up becomes
    // 1. The queued flag limits linking and unlinking to the changes between shown and hidden, so
    // repeated calls only update the fades. Hiding leaves both fade values as they were.
    if (value > 0.0f)
    {
        fade = std::clamp(value * FadeBoost, 0.0f, 1.0f);
        secondFade = std::clamp(second, 0.0f, 1.0f);
        if (!queued)
        {
            SetRenderQueue(g_ImposterManager ? g_ImposterManager->GetRenderQueue() : nullptr);
            queued = 1;
        }
    }
    else if (queued)
    {
        Unlink();
        queued = 0;
    }
}

void TImposter::SetMeshFade(float value)
{
    if (value == meshFade)
        return;
    meshFade = value;
    // Bounds the loop to the array whatever the stored count holds.
    const int count = std::clamp(linkedCount, 0, MaxLinks);
    for (int i = 0; i < count; ++i)
    {
        TRenderObject* object = aLinked[i];
        // Only meshes carry an object-settings block.
        if (!object || object->kindName != ClassNames::TMesh)
            continue;
        TMeshSettings& settings = static_cast<TMesh*>(object)->settings;
        settings.vectors[3].w = 0.0f;
        settings.vectors[4].w = value;
        settings.vectors[5].y = MeshFadeMarker;
    }
}

void TImposter::LinkMeshes(TNode* nodes, int nodeCount)
{
    // No fade from 0 to 1 equals -1, so the next SetMeshFade call writes to the new links instead
    // of returning early.
    meshFade = -1.0f;
    linkedCount = std::clamp(linkCount, 0, MaxLinks);
    for (int i = 0; i < MaxLinks; ++i)
        aLinked[i] = nullptr;
    const int64_t nodeSize = static_cast<int64_t>(sizeof(TNode));
    for (int i = 0; i < linkedCount; ++i)
    {
        const int64_t offset = aLinkOffset[i];
        // Rejects negative offsets, offsets inside a node and those past the block. With three
        // nodes, 2 x sizeof(TNode) selects the last node and 3 x sizeof(TNode) is refused. A
        // refused link keeps its null slot, which SetMeshFade skips, so slot i still matches
        // offset i.
        if (!nodes || offset < 0 || offset % nodeSize != 0 || offset / nodeSize >= nodeCount)
            continue;
        TNodeObject* object = nodes[offset / nodeSize].FindObject(ClassNames::TRenderObject);
        aLinked[i] = static_cast<TRenderObject*>(object);
    }
}
