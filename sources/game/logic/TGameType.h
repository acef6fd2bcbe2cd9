#pragma once
// TGameType: what a level's game type (TGameParameters::gametype) means:
// its localisation key, its rules, the machine the level starts in and the
// machines the player may take, which felled trees count, how the trees and
// logs start, and which machine's tutorial hints run. Every rule that
// depends on the game type asks its row here rather than comparing numbers;
// a value outside the table gets the row of a free game without rules.

#include <cstdint>

struct TGameType
{
    // The values a level's parameters carry.
    enum TValue : int32_t
    {
        Quantity = 0,
        Timed = 1,
        Free = 2,
        TimedCutter = 3,
        TimedLifter = 4,
        QuantityCutter = 5,
        QuantityPuller = 6,
        QuantityLifter = 7,
        QuantityFeller = 8,
        TimedFeller = 9,
        QuantityTrees = 10,
        Count = 11,
    };

    // What ends the level: the counts reaching their targets (quantity),
    // the same before the time limit (timed), or nothing (free, none).
    enum class TRules
    {
        None,
        Quantity,
        Timed,
        Free,
    };

    // Which trees add to the tree count.
    enum class TTreeCount
    {
        None,
        Felled,    // felled by the cutter or the chainsaw
        PutDown,   // put down by the feller
        Delivered, // delivered at the sawmill's entrance
    };

    // Whether a felled tree shows the "TreeChopped" notice.
    enum class TChoppedNotice
    {
        Every,
        NotTheLast, // not the tree that reaches the target
        None,
    };

    // No machine: the starting machine is the first the level has, the
    // tutorial hints run for none.
    static constexpr int AnyMachine = -1;

    const char* key;
    TRules rules;
    int startingMachine;
    // A bit per machine index the player may take; 0 allows every machine.
    uint32_t machines;
    // The machine training types keep the tutorial page they show.
    bool keepsTutorialPages;
    TTreeCount treeCount;
    TChoppedNotice choppedNotice;
    // Every log released from the sawmill's pool when the level starts.
    bool startsWithLogsOut;
    // Every cuttable tree felled and lying when the level starts.
    bool startsWithTreesDown;
    int hintedMachine;

    static bool IsKnown(int32_t value) { return value >= 0 && value < Count; }
    // The row of a value; values outside the table share one row.
    static const TGameType& Of(int32_t value);

    bool IsTimed() const { return rules == TRules::Timed; }
    // The counts are shown against their targets.
    bool HasTargets() const { return rules == TRules::Quantity || rules == TRules::Timed; }
    bool AllowsMachine(int machine) const;
};
