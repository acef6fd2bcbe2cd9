#pragma once
// Skeletons and their animations for the data tools. A skeleton data record
// stands whole in the cluster image: its bones, parents before children,
// each with its bind matrix relative to the parent and the inverse of its
// bind matrix in the skeleton's space. An animation data record names its
// tracks and stays in the image while its keys go into the repository as
// the engine reads them (TAnimationData.h): track t, frame f is key
// f + t x (length + 1), each key four little-endian 16-bit rotation
// components, then the position and the scale as little-endian floats.
#include "core/math/TMatrix.h"
#include "engine/render/animation/TAnimationKey.h"
#include "tools/content/RepositoryBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

class TAnimationData;
class TSkeletonData;

struct TBoneSource
{
    std::string name;
    // An earlier bone, or -1 for a root.
    int parent = -1;
    // Relative to the parent.
    TMatrix bindLocal{1.0f};
};

// Fills the skeleton data of the name with the bones; false with the
// reason when there are more than the record holds or a parent is not an
// earlier bone.
bool FillSkeletonData(const std::string& name, const std::vector<TBoneSource>& bones, TSkeletonData& data,
                      std::string& fault);

// A key turning by the degrees about the x axis (then y, then z) at the
// position, at scale 1.
TAnimationKey RotationKey(float x, float y, float z, const TVector& position);

// The keys as the repository holds them.
std::vector<uint8_t> AnimationKeyBytes(const std::vector<TAnimationKey>& keys);

// Fills the animation data of the name: one track per entry of tracks (its
// name and length + 1 keys), the keys' bytes in the repository; false with
// the reason when the tracks are more than the record holds or a track's
// key count is not length + 1.
bool FillAnimationData(const std::string& name, int length, const std::vector<std::string>& trackNames,
                       const std::vector<std::vector<TAnimationKey>>& tracks, RepositoryBuilder& repository,
                       TAnimationData& data, std::string& fault);
