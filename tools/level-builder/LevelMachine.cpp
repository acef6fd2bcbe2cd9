// The parts every machine of a level is made of: placements, the orbit
// camera's presets, the particle emitters, and the body's words that name
// this process's records.
#include "tools/level-builder/LevelMachine.h"

#include "platform/physx/NxWheelShape.h"
#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "ageia/TNxDynamicsJoint.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"
#include "tools/content/SkeletonContent.h"
#include "engine/render/materials/TTextureManager.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <utility>

namespace LevelMachine {

TMatrix At(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

TMatrix TurnedAt(float x, float y, float z)
{
    TMatrix m;
    m.SetRotationY(180.0f);
    // Row 3, the translation, is written after the rotation, so the place stands whatever
    // SetRotationY leaves there.
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

TMatrix RotatedXAt(float degrees, float x, float y, float z)
{
    TMatrix m;
    m.SetRotationX(degrees);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

// Reads words of the form x,y,z parted by white space: "10,20,5 0,45,8" is two presets. They are
// appended, so pass an empty vector: the closing test looks at the whole of it, and after a fault
// the presets already read stay in it.
bool ParsePresets(const std::string& text, std::vector<TVector>& presets)
{
    std::istringstream words(text);
    for (std::string word; words >> word;)
    {
        float v[3];
        char* end = nullptr;
        const char* at = word.c_str();
        for (int k = 0; k < 3; ++k)
        {
            v[k] = std::strtof(at, &end);
            // A number must be present, finite (strtof also takes "inf" and "nan") and followed by
            // a comma, or by the word's end after the third. "10,20" fails at k = 1; "1, 2, 3"
            // fails because its first word is just "1,".
            if (end == at || !std::isfinite(v[k]) || (k < 2 ? *end != ',' : *end != '\0'))
                return false;
            at = end + 1;
        }
        presets.push_back(TVector(v[0], v[1], v[2], 0.0f));
    }
    return !presets.empty();
}

// chips picks one of two looks: quick, short-lived tan flecks that stay small, or slow grey puffs
// that live longer and grow from 0.15 to 0.8.
TParticleEmitterData* MakeEmitter(const char* name, const char* texture, bool chips)
{
    TParticleEmitterData* data = g_ParticleManager->CreateEmitterData(TName(name, 1));
    data->pTexture = g_TextureManager->FindTexture(TName(texture));
    data->spriteForm = 1;
    data->blendMode = 0;
    data->lifetime = chips ? TParticlePair{0.6f, 0.3f} : TParticlePair{1.6f, 0.6f};
    data->speed = chips ? TParticlePair{3.0f, 1.5f} : TParticlePair{0.6f, 0.3f};
    data->startSize = chips ? TParticlePair{0.06f, 0.04f} : TParticlePair{0.15f, 0.05f};
    data->middleSize = chips ? TParticlePair{0.06f, 0.02f} : TParticlePair{0.4f, 0.1f};
    data->endSize = chips ? TParticlePair{0.04f, 0.02f} : TParticlePair{0.8f, 0.2f};
    data->sizeMiddleTime = TParticlePair{0.5f, 0.0f};
    // The emitter's clock runs at this share of the game's, a particle's
    // colour is its key's times the tint, and a sprite's height and width
    // are its size times these: left at 0, the level's machines threw no
    // particle, and would have drawn each as nothing.
    data->timeScale = TParticlePair{1.0f, 0.0f};
    data->tint = TVector(1.0f, 1.0f, 1.0f, 1.0f);
    data->sizeFactor = TParticlePair{1.0f, 0.0f};
    data->widthFactor = TParticlePair{1.0f, 0.0f};
    data->spread = chips ? TParticlePair{60.0f, 20.0f} : TParticlePair{10.0f, 5.0f};
    data->rate = chips ? TParticlePair{60.0f, 20.0f} : TParticlePair{12.0f, 4.0f};
    data->particleCount = chips ? 60 : 40;
    data->gravity = chips ? 0.5f : 0.0f;
    data->constantVelocity = chips ? TVector(0.0f, 0.5f, 0.0f, 1.0f) : TVector(0.0f, 1.2f, 0.0f, 1.0f);
    const TVector colour = chips ? TVector(0.85f, 0.7f, 0.45f, 1.0f) : TVector(0.3f, 0.3f, 0.3f, 0.6f);
    for (TVector& key : data->colorKeys)
        key = colour;
    // Has to follow the loop, which sets w in every key. Key 3 keeps the colour but has alpha 0,
    // so a particle fades out.
    data->colorKeys[3].w = 0.0f;
    data->keyTime1 = 0.3f;
    data->keyTime2 = 0.7f;
    data->textureRect[1] = data->textureRect[3] = 1.0f;
    return data;
}

// Both joints must be revolute, as their descriptors are read as that type. The targets are
// opposite: 0.5 sends the first hinge to 0.5 and the second to -0.5. Flags already set are kept.
void SpringHinges(TNxDynamicsJoint& first, TNxDynamicsJoint& second, float spring, float damper, float target)
{
    for (auto [hinge, towards] : {std::pair{&first, target}, std::pair{&second, -target}})
    {
        NxRevoluteJointDesc& revolute = hinge->Descriptor<NxRevoluteJointDesc>();
        revolute.flags |= NX_RJF_SPRING_ENABLED;
        revolute.spring.spring = spring;
        revolute.spring.damper = damper;
        revolute.spring.targetValue = towards;
    }
}

// These pointers are addresses in this process and mean nothing in a saved image. Only the base
// descriptor is touched, so the kind of joint doesn't matter; whatever needs the actors has to run
// before this.
void ClearJointAddresses(TNxDynamicsJoint& joint)
{
    NxJointDesc& desc = joint.Descriptor<NxJointDesc>();
    desc.actor[0] = desc.actor[1] = nullptr;
    desc.userData = nullptr;
}

// Zeroes the words of a body and its shapes that hold addresses, which would differ from run to
// run. Call it when the body needs no more work here, since the tags are lost.
void ClearAddresses(TDynamicsBody& body)
{
    // Padding and all.
    std::memset(static_cast<void*>(&static_cast<TNxDynamicsBody&>(body).tag), 0, sizeof(TNxUserTag));
    for (int i = 0; i < body.GetGeometryCount(); ++i)
    {
        auto* geometry = static_cast<TNxDynamicsGeometry*>(body.GetGeometry(i));
        std::memset(static_cast<void*>(&geometry->tag), 0, sizeof(TNxUserTag));
        auto* bytes = geometry->description;
        if (geometry->GetKind() == TDynamicsGeometry::KindWheel)
        {
            auto* wheel = std::launder(reinterpret_cast<NxWheelShapeDesc*>(bytes));
            std::memset(static_cast<void*>(&wheel->longitudalTireForceFunction), 0, sizeof(void*));
            std::memset(static_cast<void*>(&wheel->lateralTireForceFunction), 0, sizeof(void*));
        }
        // Comes last, after the wheel's fields were reached through the typed object. An object
        // with virtual functions commonly keeps its table's address in this first word, so from
        // here on the description is just bytes to save.
        std::memset(bytes, 0, sizeof(void*));
    }
}

// The bytes past the counts, and any between a key and its value, belong to no entry, so leftovers
// there would reach the saved image. A 4-byte key before an 8-byte pointer leaves a gap of 4, for
// example.
void ClearUnusedSlots(TSkeleton& skeleton)
{
    using TPair = TSkeleton::TNodePair;
    TSkeleton::TNodeMap& map = skeleton.nodeMap;
    constexpr size_t gap = offsetof(TPair, value) - sizeof(TPair::key);
    for (int i = 0; i < map.Count(); ++i)
        if constexpr (gap > 0)
            std::memset(reinterpret_cast<char*>(&map[i]) + sizeof(TPair::key), 0, gap);
    std::memset(static_cast<void*>(map.Data() + map.Count()), 0,
                sizeof(TPair) * static_cast<size_t>(TSkeleton::TNodeMap::Capacity - map.Count()));
    auto& keys = skeleton.boneKeys;
    std::memset(static_cast<void*>(keys.Data() + keys.Count()), 0,
                sizeof(TAnimationKey) * static_cast<size_t>(TSkeleton::MaxBones - keys.Count()));
}

// Links the rig's records to one another by plain pointers, so they must live as long as the
// skeleton is used. The skeleton, animation, pose and node are dereferenced here and can't be
// null.
void WireTwoBoneRig(const TTwoBoneRig& rig, float rate)
{
    TSkeleton& skeleton = *rig.skeleton;
    TAnimation& animation = *rig.animation;
    rig.pose->boneCount = 2;
    rig.pose->pSkeleton = &skeleton;
    skeleton.pNode = rig.node;
    rig.node->AddObject(&skeleton);
    skeleton.pSkeletonData = rig.skeletonData;
    skeleton.pSkeletonPose = rig.pose;
    skeleton.rootKey = RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f));
    skeleton.nodeMap.Insert({1, rig.moved});
    // Follows the insertion, since a new entry can bring padding of its own.
    ClearUnusedSlots(skeleton);
    // The one layer: animation slot 0 into the result register, stopped at
    // its start.
    skeleton.function.aAnimation[0] = &animation;
    skeleton.AddAnimationBlend(TSkeleton::RegisterBase, 0);
    animation.pSkeleton = &skeleton;
    animation.pAnimationData = rig.animationData;
    animation.rate = rate;
    // Called once the animation has its skeleton, data and rate.
    animation.SetTime(0.0f);
    // Both bones sample their own track: a bone past the map's count has
    // none, and the skeleton would hold its bind pose whatever the time.
    animation.boneMap.SetCount(2);
    animation.boneMap[0] = 0;
    animation.boneMap[1] = 1;
}

} // namespace LevelMachine
