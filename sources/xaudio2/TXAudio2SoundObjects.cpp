/*
 * Describes the reverb zone and sound geometry types for cluster images and gives them their small
 * share of behaviour. Each description is built once, on the first call, from a static default
 * object, and the references at namespace scope make those calls during static initialisation. The
 * geometry only requests its data from its node hooks, while a zone reports the position that
 * _UpdateReverbZone measures the listener's distance from.
 */
#include "xaudio2/TXAudio2SoundObjects.h"

#include "core/cluster/TClassDescription.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

TClassDescription& TXAudio2SoundGeometryData::Description()
{
    static const TXAudio2SoundGeometryData prototype;
    // The description keeps to a prototype with static lifetime, declared first so that it exists
    // when its address is passed.
    static TClassDescription description("TSoundGeometryData", TypeId, sizeof(TXAudio2SoundGeometryData), &prototype,
                                         1, {TResource::DependenciesField(), TResource::DependentsField()});
    return description;
}

TClassDescription& TXAudio2SoundGeometry::Description()
{
    using F = TFieldDescription;
    static const TXAudio2SoundGeometry prototype;
    static TClassDescription description(
        "TSoundGeometry", TypeId, sizeof(TXAudio2SoundGeometry), &prototype, 1,
        {
            F(F::Pointer, "TSoundGeometry::pGeometryData", offsetof(TXAudio2SoundGeometry, pGeometryData),
              TXAudio2SoundGeometryData::TypeId),
            F(F::Pointer, "TNodeObject::pNode", offsetof(TXAudio2SoundGeometry, pNode), TNode::TypeId),
        });
    return description;
}

TClassDescription& TXAudio2SoundReverb::Description()
{
    using F = TFieldDescription;
    static const TXAudio2SoundReverb prototype;
    static TClassDescription description(
        "TSoundReverb", TypeId, sizeof(TXAudio2SoundReverb), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TXAudio2SoundReverb, pNode), TNode::TypeId),
        });
    return description;
}

namespace {

// Binding these references runs each Description() at program start, so no other code has to ask
// for the types first.
[[maybe_unused]] TClassDescription& s_GeometryData = TXAudio2SoundGeometryData::Description();
[[maybe_unused]] TClassDescription& s_Geometry = TXAudio2SoundGeometry::Description();
[[maybe_unused]] TClassDescription& s_Reverb = TXAudio2SoundReverb::Description();

} // namespace

// Geometry without data is valid and requests nothing.
void TXAudio2SoundGeometry::OnEnable(int)
{
    if (pGeometryData)
        pGeometryData->Request();
}

void TXAudio2SoundGeometry::OnTransform(TName)
{
    if (pGeometryData)
        pGeometryData->Request();
}

TVector TXAudio2SoundReverb::GetPosition() const
{
    // Row 3 of the world matrix is the translation, the same row CreateDynamicSound reads for a
    // sound's position.
    return GetNodeOrRoot()->worldMatrix.GetRow(3);
}
