#pragma once
// TNodeObject: the base of every object that hangs on a scene node (meshes,
// cameras, lights, triggers, bodies ...). The node tells its objects when its
// enabled state or its world matrix changes; both hooks do nothing here. The
// type name is what TNode::FindObject compares. Node objects live in their
// managers' cluster arrays (this base is class type 16) and are attached to
// their nodes after a load with TNode::AddObject.

#include "core/system/TName.h"

#include <cstdint>

class TClassDescription;
class TNode;

class TNodeObject
{
public:
    static constexpr uint16_t TypeId = 16;

    TNodeObject() = default;
    explicit TNodeObject(TName typeName) : typeName(typeName) {}
    virtual ~TNodeObject() = default;

    // The node's enabled state changed to flag (0 or 1).
    virtual void OnEnable(int flag) { (void)flag; }
    // The node's world matrix changed; cause is the name the change carries.
    virtual void OnTransform(TName cause) { (void)cause; }

    // The node, or one shared empty node when the object has none.
    TNode* GetNodeOrRoot() const;

    static TClassDescription& GetDescription();

    TNode* pNode = nullptr;
    TName typeName;
};
