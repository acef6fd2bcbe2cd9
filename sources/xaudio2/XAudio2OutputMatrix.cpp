#include "xaudio2/XAudio2OutputMatrix.h"

namespace {

// Writes level(s, d) when both channels exist.
struct TLevelMatrix
{
    int sources;
    int destinations;
    float* levels;

    void Set(int source, int destination, float level)
    {
        if (source < sources && destination < destinations)
            levels[destination * sources + source] = level;
    }
};

} // namespace

void DefaultOutputMatrix(int sourceChannels, int destinationChannels, float* levels)
{
    TLevelMatrix matrix = {sourceChannels, destinationChannels, levels};
    for (int i = 0; i < MaxMatrixChannels * MaxMatrixChannels; ++i)
        levels[i] = 0.0f;
    // Three or more source channels keep their channels on the outputs that
    // exist (and on two outputs take the stereo downmix below as well).
    if (sourceChannels == destinationChannels || sourceChannels >= 3)
    {
        for (int i = 0; i < sourceChannels && i < destinationChannels; ++i)
            matrix.Set(i, i, 1.0f);
    }
    else if (sourceChannels == 1)
    {
        matrix.Set(0, 0, 1.0f), matrix.Set(0, 1, 1.0f), matrix.Set(0, 2, 0.75f);
        matrix.Set(0, 4, 0.8f), matrix.Set(0, 5, 0.8f), matrix.Set(0, 6, 0.2f), matrix.Set(0, 7, 0.2f);
    }
    else if (sourceChannels == 2)
    {
        matrix.Set(0, 0, 1.0f), matrix.Set(1, 1, 1.0f), matrix.Set(0, 2, 0.375f), matrix.Set(1, 2, 0.375f);
        matrix.Set(0, 4, 0.8f), matrix.Set(1, 5, 0.8f), matrix.Set(0, 6, 0.2f), matrix.Set(1, 7, 0.2f);
    }
    // The stereo downmix of the channels past the front pair.
    if (destinationChannels == 2)
    {
        matrix.Set(2, 0, 0.5f), matrix.Set(2, 1, 0.5f);
        matrix.Set(4, 0, 0.4f), matrix.Set(5, 1, 0.4f), matrix.Set(6, 0, 0.1f), matrix.Set(7, 1, 0.1f);
    }
}
