#pragma once
// TTractorGear: what the two tractors, the lifter and the puller, carry
// alike at the end of their records: the exhaust's particles, the steering
// auto-centre, the last move of the tool at the front (the lifter's grab,
// the puller's jaws) and the driver's controls. The block stands in each
// record as its fields did, so records and saved games keep their bytes.

#include "game/logic/SaveFields.h"
#include "game/logic/TMachineControls.h"

#include <cstdint>

class TNode;

struct TTractorGear
{
    // The tool's two fields, last in the tractor's saved payload.
    void Save(SaveFields::TWriter& out) const
    {
        out.Int(open, "open");
        out.Int(close, "close");
    }
    void Load(SaveFields::TReader& in)
    {
        in.Int(open, "open");
        in.Int(close, "close");
    }

    TNode* pExhaustParticle = nullptr;
    int32_t autocenter = 0;
    // The tool was last opened, or closed.
    int32_t open = 0;
    int32_t close = 0;
    TMachineControls controls;
};
