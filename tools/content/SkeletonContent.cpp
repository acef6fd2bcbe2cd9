/*
 * Turns bone lists and keyed tracks into the engine's fixed-size skeleton and animation records.
 * FillSkeletonData walks the bones once, building each bone's matrix in the skeleton's space from
 * its parent's. FillAnimationData joins the tracks into one key list, has AnimationKeyBytes lay it
 * out as bytes and stores in the record where the repository put them. Both return false with a
 * reason in fault when the input does not fit.
 */
#include "tools/content/SkeletonContent.h"

#include "core/math/TQuaternion.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TSkeletonData.h"

#include <cstring>

bool FillSkeletonData(const std::string& name, const std::vector<TBoneSource>& bones, TSkeletonData& data,
                      std::string& fault)
{
    // Bounds every later index into data.bones, so it stands before the first write.
    if (bones.size() > static_cast<size_t>(TSkeletonData::MaxBones))
    {
        fault = std::to_string(bones.size()) + " bones (at most 60)";
        return false;
    }
    data.name = TName(name.c_str(), 1);
    data.boneCount = static_cast<int32_t>(bones.size());
    // The bind matrices in the skeleton's space, parents first.
    std::vector<TMatrix> model(bones.size());
    for (size_t b = 0; b < bones.size(); ++b)
    {
        const TBoneSource& bone = bones[b];
        // A parent must come earlier because its model matrix is read below; bone 0 can therefore
        // only be a root (-1). A failure here leaves the name, the count and the earlier bones
        // already written in data.
        if (bone.parent >= static_cast<int>(b) || bone.parent < -1)
        {
            fault = "bone '" + bone.name + "' names a parent that is not an earlier bone";
            return false;
        }
        // The local matrix is the left operand: for a chain 0, 1, 2 the last one is local2 x
        // local1 x local0.
        model[b] = bone.parent < 0 ? bone.bindLocal : TMatrix::Multiply(bone.bindLocal, model[bone.parent]);
        TSkeletonBone& record = data.bones[b];
        record.name = TName(bone.name.c_str(), 1);
        record.parent = static_cast<int16_t>(bone.parent);
        record.reserved = 0;
        record.bindLocal = bone.bindLocal;
        // Inverts the accumulated matrix, not bindLocal, so it leads from the skeleton's space
        // straight into the bone's.
        record.inverseBind = TMatrix::Inverse(model[b]);
    }
    return true;
}

TAnimationKey RotationKey(float x, float y, float z, const TVector& position)
{
    TMatrix rotation;
    rotation.SetRotationXYZ(x, y, z);
    TQuaternion q;
    q.SetMatrix(rotation);
    TAnimationKey key = TAnimationKey::Zero();
    key.SetRotation(q);
    // The w of the given position is ignored; a key's position has w 1.
    key.position = TVector(position.x, position.y, position.z, 1.0f);
    key.scale = TVector(1.0f, 1.0f, 1.0f, 1.0f);
    return key;
}

std::vector<uint8_t> AnimationKeyBytes(const std::vector<TAnimationKey>& keys)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(keys.size() * sizeof(TAnimationKey));
    // Shifting the bytes out low end first keeps the layout the same whatever the host's byte
    // order. A key comes to 4 x 2 + 8 x 4 = 40 bytes.
    const auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    for (const TAnimationKey& key : keys)
    {
        for (int16_t component : key.rotation)
            put(static_cast<uint16_t>(component), 2);
        for (const TVector* v : {&key.position, &key.scale})
            for (float f : {v->x, v->y, v->z, v->w})
            {
                // Copies the float's bits without converting the value: 1.0f is 0x3F800000 and is
                // written as 00 00 80 3F.
                uint32_t word;
                std::memcpy(&word, &f, 4);
                put(word, 4);
            }
    }
    return bytes;
}

bool FillAnimationData(const std::string& name, int length, const std::vector<std::string>& trackNames,
                       const std::vector<std::vector<TAnimationKey>>& tracks, RepositoryBuilder& repository,
                       TAnimationData& data, std::string& fault)
{
    // Both checks, this one and the key counts below, run before data or the repository is
    // touched, so a refused animation leaves them as they were.
    if (tracks.size() > static_cast<size_t>(TAnimationData::MaxTracks) || trackNames.size() != tracks.size())
    {
        fault = std::to_string(tracks.size()) + " tracks (at most 60, each named)";
        return false;
    }
    std::vector<TAnimationKey> keys;
    for (const std::vector<TAnimationKey>& track : tracks)
    {
        // The sign is tested first: a length of -1 cast to size_t and raised by 1 wraps to 0,
        // which an empty track would match.
        if (length < 0 || track.size() != static_cast<size_t>(length) + 1)
        {
            fault = "a track of " + std::to_string(track.size()) + " keys for " + std::to_string(length) + " frames";
            return false;
        }
        // With length 10 a track has 11 keys, so frame 3 of track 2 lands at key 3 + 2 x 11 = 25.
        keys.insert(keys.end(), track.begin(), track.end());
    }
    data.name = TName(name.c_str(), 1);
    data.length = length;
    data.trackCount = static_cast<int32_t>(tracks.size());
    for (size_t t = 0; t < trackNames.size(); ++t)
        data.trackNames[t] = TName(trackNames[t].c_str(), 1);
    // The root key is a resting one, without turn or offset; it lives in the record and is not
    // among the repository's keys.
    data.rootKey = RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<uint8_t> bytes = AnimationKeyBytes(keys);
    data.repositoryId = repository.header.id;
    data.offset = repository.AddBytes(bytes);
    data.size = static_cast<uint32_t>(bytes.size());
    return true;
}
