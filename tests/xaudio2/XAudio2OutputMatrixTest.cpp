/*
 * Compares the default output matrix with exact expected levels for seven pairs of source and
 * destination channel counts.
 */
#include "xaudio2/XAudio2OutputMatrix.h"

#include <gtest/gtest.h>

#include <vector>

TEST(OutputMatrixTest, SourcesReachTheOutputsTheyShouldAndNoOthers)
{
    struct TCase
    {
        int sources;
        int destinations;
        // levels[d x S + s]
        std::vector<float> levels;
    };
    // A table holds one row a destination: in the 3 on 2 case, destination 0 takes source 0 at 1.0
    // and source 2 at 0.5, and destination 1 takes source 1 at 1.0 and source 2 at 0.5.
    const TCase cases[] = {
        {1, 2, {1.0f, 1.0f}},
        {1, 6, {1.0f, 1.0f, 0.75f, 0.0f, 0.8f, 0.8f}},
        {2, 6, {1.0f, 0.0f, 0.0f, 1.0f, 0.375f, 0.375f, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f, 0.8f}},
        {3, 2, {1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.5f}},
        {3, 6, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {6, 2, {1.0f, 0.0f, 0.5f, 0.0f, 0.4f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.4f}},
        {6, 6, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0,
                0, 0, 0, 0, 0, 1}},
    };
    for (const TCase& test : cases)
    {
        float levels[MaxMatrixChannels * MaxMatrixChannels];
        DefaultOutputMatrix(test.sources, test.destinations, levels);
        // Only the first sources x destinations floats are compared, 12 for 2 on 6, as the buffer
        // is sized for the largest matrix and starts uninitialised.
        const std::vector<float> used(levels, levels + test.sources * test.destinations);
        EXPECT_EQ(used, test.levels) << test.sources << " on " << test.destinations;
    }
}
