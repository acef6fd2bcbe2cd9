/*
 * Describes the environment class with its two pointer fields, and copies environments so that the
 * values derived from the bounds are computed afresh.
 */
#include "engine/render/scene/TEnvironment.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

TClassDescription& TEnvironment::GetDescription()
{
    static const TEnvironment prototype;
    static TClassDescription description(
        "TEnvironment", TypeId, sizeof(TEnvironment), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TEnvironment, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TEnvironment::pTexture", offsetof(TEnvironment, pTexture),
                              TTexture::TypeId),
        });
    return description;
}

TEnvironment::TEnvironment() : TNodeObject(ClassNames::TEnvironment)
{
}

// Leaves the work to the assignment, so both ways of copying treat the bounds alike.
TEnvironment::TEnvironment(const TEnvironment& other) : TNodeObject(other)
{
    *this = other;
}

TEnvironment& TEnvironment::operator=(const TEnvironment& other)
{
    pNode = other.pNode;
    typeName = other.typeName;
    // Starts from an empty box, so nothing but the two corners comes from the other environment.
    // Their w must be 1 before Update runs, which renews the radius that GetRadius reads.
    bounds = TBox{};
    bounds.minimum = other.bounds.minimum;
    bounds.maximum = other.bounds.maximum;
    bounds.minimum.w = 1.0f;
    bounds.maximum.w = 1.0f;
    bounds.Update();
    reach = other.reach;
    pTexture = other.pTexture;
    return *this;
}
