#pragma once
// TImposter: one placed imposter (class type 45), a render object that does
// not draw itself: Render and RenderInstanced queue one packed quad with the
// imposter manager, which draws the whole queue in one buffer. Props decide
// when it shows (SetFade) and cross-fade their meshes against it
// (SetMeshFade, LinkMeshes). An imposter without data queues nothing and has
// an empty box.

#include "engine/render/scene/TRenderObject.h"

#include <cstdint>

class TBox;
class TImposterData;
class TNode;

class TImposter : public TRenderObject
{
public:
    static constexpr uint16_t TypeId = 45;
    static constexpr int MaxLinks = 12;
    // The fade given to SetFade is raised by this factor, then clamped.
    static constexpr float FadeBoost = 1.3f;
    // Object-settings values written by SetMeshFade.
    static constexpr float MeshFadeMarker = 0.01f;

    TImposter();

    void OnTransform(TName cause) override { (void)cause; }
    void Render(TShader* shader) override;
    void RenderInstanced() override;
    // The data's bounds; an empty box without data.
    const TBox* GetBoundingBox() override;
    int CastsShadow() override { return 1; }

    // Above 0: fade = clamp(1.3 x fade), second fade = clamp(second), and the
    // imposter joins the manager's queue unless queued. 0 or below: leaves
    // the queue when queued.
    void SetFade(float fade, float second);
    // Writes the fade into each linked mesh's settings (vector 3 w = 0,
    // vector 4 w = fade, vector 5 y = 0.01); nothing when it is unchanged.
    void SetMeshFade(float fade);
    // Resolves the link offsets against a prop's node block of nodeCount
    // nodes: each link becomes the first "TRenderObject" of the node at that
    // byte offset, or null when the offset names no whole node of the block.
    // At most MaxLinks links.
    void LinkMeshes(TNode* nodes, int nodeCount);

    static TClassDescription& GetDescription();

    TImposterData* pImposterData = nullptr;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float fade = 0.0f;
    float secondFade = 0.0f;
    int32_t queued = 0;
    int32_t linkCount = 0;
    int32_t aLinkOffset[MaxLinks] = {};
    float meshFade = -1.0f;
    int32_t linkedCount = 0;
    TRenderObject* aLinked[MaxLinks] = {};

private:
    void _Queue();
};
