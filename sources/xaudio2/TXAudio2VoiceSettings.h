#pragma once
// TXAudio2VoiceSettings: what a pool sound last handed its voice (volume,
// frequency ratio, the matrices and filters of both sends), so that an
// update hands the voice only what changed. Every call the mixer takes is
// queued in its operation set under the mixer's lock and run on the mixing
// thread; a sound that plays on unchanged would otherwise queue the same
// five or seven calls every update. The mixer runs a set's calls in order,
// so leaving out a call that repeats the last value given leaves the voice
// exactly as it was. A new voice starts with nothing given (Forget).
//
// Threads: used under the sound manager's pool lock, as the sound's update.

#include "platform/xaudio2/XAudio2.h"
#include "xaudio2/XAudio2OutputMatrix.h"

#include <cstdint>
#include <cstring>

class TXAudio2VoiceSettings
{
public:
    static constexpr int MatrixSize = MaxMatrixChannels * MaxMatrixChannels;

    // What a voice's settings are kept for.
    enum TSetting : uint32_t
    {
        Volume = 0x01,
        Ratio = 0x02,
        DirectMatrix = 0x04,
        ReverbMatrix = 0x08,
        DirectFilter = 0x10,
        ReverbFilter = 0x20,
    };

    // Nothing given yet: the next update gives the voice everything.
    void Forget() { given = 0; }

    HRESULT SetVolume(IXAudio2SourceVoice* voice, float value, UINT32 operationSet)
    {
        if (Same(Volume, volume, value))
            return S_OK;
        return Keep(Volume, volume, value, voice->SetVolume(value, operationSet));
    }

    HRESULT SetFrequencyRatio(IXAudio2SourceVoice* voice, float value, UINT32 operationSet)
    {
        if (Same(Ratio, ratio, value))
            return S_OK;
        return Keep(Ratio, ratio, value, voice->SetFrequencyRatio(value, operationSet));
    }

    // The send is DirectMatrix (the mastering voice) or ReverbMatrix.
    HRESULT SetOutputMatrix(IXAudio2SourceVoice* voice, TSetting send, IXAudio2Voice* destination,
                            UINT32 sourceChannels, UINT32 destinationChannels, const float* levels,
                            UINT32 operationSet)
    {
        TMatrix& kept = send == DirectMatrix ? direct : reverb;
        const TMatrix value = MakeMatrix(sourceChannels, destinationChannels, levels);
        if (Same(send, kept, value))
            return S_OK;
        return Keep(send, kept, value,
                    voice->SetOutputMatrix(destination, sourceChannels, destinationChannels, levels, operationSet));
    }

    // The send is DirectFilter (the mastering voice) or ReverbFilter.
    HRESULT SetOutputFilterParameters(IXAudio2SourceVoice* voice, TSetting send, IXAudio2Voice* destination,
                                      const XAUDIO2_FILTER_PARAMETERS& value, UINT32 operationSet)
    {
        XAUDIO2_FILTER_PARAMETERS& kept = send == DirectFilter ? directFilter : reverbFilter;
        if (Same(send, kept, value))
            return S_OK;
        return Keep(send, kept, value, voice->SetOutputFilterParameters(destination, &value, operationSet));
    }

private:
    struct TMatrix
    {
        UINT32 sourceChannels;
        UINT32 destinationChannels;
        float levels[MatrixSize];
    };

    static TMatrix MakeMatrix(UINT32 sourceChannels, UINT32 destinationChannels, const float* levels)
    {
        TMatrix matrix = {};
        matrix.sourceChannels = sourceChannels;
        matrix.destinationChannels = destinationChannels;
        const UINT32 count = sourceChannels * destinationChannels;
        memcpy(matrix.levels, levels, sizeof(float) * (count < MatrixSize ? count : MatrixSize));
        return matrix;
    }

    // Compared bit for bit: a value that only compares equal (0 and -0)
    // still goes to the voice.
    template <class T>
    bool Same(uint32_t setting, const T& kept, const T& value) const
    {
        return (given & setting) != 0 && memcmp(&kept, &value, sizeof(T)) == 0;
    }

    // Keeps a value the voice took; a refused one is given again next time.
    template <class T>
    HRESULT Keep(uint32_t setting, T& kept, const T& value, HRESULT result)
    {
        if (SUCCEEDED(result))
        {
            kept = value;
            given |= setting;
        }
        else
            given &= ~setting;
        return result;
    }

    uint32_t given = 0;
    float volume = 0.0f;
    float ratio = 0.0f;
    TMatrix direct = {};
    TMatrix reverb = {};
    XAUDIO2_FILTER_PARAMETERS directFilter = {};
    XAUDIO2_FILTER_PARAMETERS reverbFilter = {};
};
