#pragma once
// TRenderObject: everything drawable in the scene, a node object that
// belongs to one render queue. While its node is enabled (or when it has no
// node) the object stands in its queue's intrusive list, so a queue's list
// holds exactly the enabled objects of that queue (class type 57).
//
// Concrete classes draw themselves (Render), queue themselves for instanced
// drawing (RenderInstanced) and give their bounding box in the node's space,
// which the visibility tests place with the node's world matrix.

#include "core/system/TName.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TBox;
class TClassDescription;
class TShader;
struct TRenderQueue;

class TRenderObject : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 57;

    // The type name "TRenderObject"; kindName names the concrete class.
    explicit TRenderObject(TName kindName);

    // Links the object into its queue (flag 1) or unlinks it (flag 0);
    // nothing without a queue.
    void OnEnable(int flag) override;
    virtual void Render(TShader* shader) = 0;
    virtual void RenderInstanced() = 0;
    // The box in the node's space, or null when the object has none (it then
    // passes every visibility test).
    virtual const TBox* GetBoundingBox() = 0;
    virtual int CastsShadow() { return 0; }

    // Appends the object at the end of its queue's list unless it stands in
    // it already.
    void Link();
    // Takes the object out of its queue's list and clears its links.
    void Unlink();
    // Leaves the current queue for the new one (or none); links at once when
    // the object has no node or its node is enabled, else at OnEnable (1).
    void SetRenderQueue(TRenderQueue* queue);
    // In its queue's list (an only element counts).
    bool IsLinked() const;

    static TClassDescription& GetDescription();

    TRenderQueue* pRenderQueue = nullptr;
    TRenderObject* pPrev = nullptr;
    TRenderObject* pNext = nullptr;
    TName kindName;
};
