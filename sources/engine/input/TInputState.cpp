/*
 * Reads, writes and combines packed 3-bit states by shift and mask, leaving the top bits to Merge
 * as record marks.
 */
#include "engine/input/TInputState.h"

int TInputState::GetState(const uint16_t* words, int index)
{
    const int shift = BitsPerState * (index % StatesPerWord);
    return (words[index / StatesPerWord] >> shift) & StateMask;
}

void TInputState::SetState(uint16_t* words, int index, int state)
{
    // Index 7 gives word 1 and shift 6, so bits 6 to 8.
    const int shift = BitsPerState * (index % StatesPerWord);
    uint16_t& word = words[index / StatesPerWord];
    word = static_cast<uint16_t>((word & ~(StateMask << shift)) | ((state & StateMask) << shift));
}

void TInputState::Merge(TInputState& local, const TInputState& received)
{
    if (local.words[0] & TopBit)
    {
        local = received;
        // Clears an unset mark copied from received, which would make the next Merge replace this
        // record.
        local.words[0] &= static_cast<uint16_t>(~TopBit);
    }
    else
    {
        for (int i = 0; i < WordCount; ++i)
            local.words[i] |= received.words[i];
    }
    local.words[1] |= TopBit;
}
