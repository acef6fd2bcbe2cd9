#pragma once
// TClosestObject: the nearest cuttable tree a cutting machine (the cutter,
// the feller, the player's chainsaw) has found, which its HUD guides aim
// at. The block stands in each machine's record as its four fields did, so
// records and saved games keep their bytes.

#include "core/math/TVector.h"
#include "game/logic/SaveFields.h"

#include <cstdint>

struct TClosestObject
{
    // No tree: the distance stands at this.
    static constexpr float NoDistance = 10000.0f;

    // The four fields in their saved order; Load reads them as they stand
    // (the caller checks the tree index against its tree count).
    void Save(SaveFields::TWriter& out) const
    {
        out.Int(shown, "showclosestobjectinfo");
        out.Float(distance, "closestobjectdist");
        out.Vector(position, "closestobject");
        out.Int(tree, "closestobjectid");
    }
    void Load(SaveFields::TReader& in)
    {
        in.Int(shown, "showclosestobjectinfo");
        in.Float(distance, "closestobjectdist");
        in.Vector(position, "closestobject");
        in.Int(tree, "closestobjectid");
    }

    // A target tree is in reach: the HUD shows the guide.
    int32_t shown = 0;
    // From the machine's locator to the tree; NoDistance when none.
    float distance = NoDistance;
    TVector position{};
    // Index in the game logic's tree array.
    int32_t tree = 0;
};
