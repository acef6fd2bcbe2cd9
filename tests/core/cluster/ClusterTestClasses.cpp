/*
 * Defines the class descriptions that go with the test classes. Each one ties a name and type to a
 * size, an optional prototype and the fields that hold pointers or virtual tables, located by
 * offsetof. Together they cover typed and untyped pointers, an embedded object and classes without
 * listed fields.
 */
#include "ClusterTestClasses.h"

#include <cstddef>

namespace {

// Must stay above the descriptions, which keep to this file's order of construction and take the
// prototypes' addresses.
const TTestLeaf LeafPrototype;
const TTestTwin TwinPrototype;

} // namespace

TClassDescription g_TestNodeDescription(
    "TTestNode", TestNodeType, sizeof(TTestNode), nullptr, 0,
    {
        TFieldDescription(TFieldDescription::Pointer, "TTestNode::pParent", offsetof(TTestNode, pParent), TestNodeType),
        TFieldDescription(TFieldDescription::Pointer, "TTestNode::pAny", offsetof(TTestNode, pAny), 0),
        TFieldDescription(TFieldDescription::Pointer, "TTestNode::pLeaves", offsetof(TTestNode, pLeaves), TestLeafType,
                          2),
        TFieldDescription(TFieldDescription::Pointer, "TTestNode::pScript", offsetof(TTestNode, pScript),
                          UndescribedType),
    });

TClassDescription g_TestLeafDescription(
    "TTestLeaf", TestLeafType, sizeof(TTestLeaf), &LeafPrototype, 1,
    {
        TFieldDescription(TFieldDescription::Pointer, "TTestLeaf::pOwner", offsetof(TTestLeaf, pOwner), TestNodeType),
    });

// The embedded leaf is described flat: its virtual table and its pOwner each get an entry with an
// offset from the holder's start.
TClassDescription g_TestHolderDescription(
    "TTestHolder", TestHolderType, sizeof(TTestHolder), nullptr, 0,
    {
        TFieldDescription(TFieldDescription::VirtualTable, "TTestHolder::leaf", offsetof(TTestHolder, leaf),
                          TestLeafType),
        TFieldDescription(TFieldDescription::Embedded, "TTestHolder::leaf.pOwner",
                          offsetof(TTestHolder, leaf.pOwner), TestNodeType),
    });

TClassDescription g_TestPlainDescription =
    TClassDescription::Init("TTestPlain", TestPlainType, sizeof(TTestPlain), nullptr, 0);

TClassDescription g_TestTwinDescription =
    TClassDescription::Init("TTestTwin", TestTwinType, sizeof(TTestTwin), &TwinPrototype, 2);

// Takes its size from TTestPlain and passes NoArray where the others pass a type.
TClassDescription g_TestTemplateDescription =
    TClassDescription::Init("TTestTemplate", TClassDescription::NoArray, sizeof(TTestPlain), nullptr, 0);
