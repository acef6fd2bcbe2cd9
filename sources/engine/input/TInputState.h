#pragma once
// Action states as the game's multiplayer code exchanges them. A state is 3
// bits (1 down, 2 pressed, 4 released; a pressed action is also down), packed
// five to an unsigned 16-bit word: state i lies in word i / 5 at bit
// 3 x (i mod 5), and the top bit of every word is free. A record of 16 words
// carries 80 states; the top bit of its first word marks a record that holds
// nothing yet, the top bit of its second word one that has been merged.

#include <cstdint>

struct TInputState
{
    static constexpr int WordCount = 16;
    static constexpr int StatesPerWord = 5;
    static constexpr int BitsPerState = 3;
    static constexpr uint16_t StateMask = 0x7;
    static constexpr uint16_t Down = 0x1;
    static constexpr uint16_t Pressed = 0x2;
    static constexpr uint16_t Released = 0x4;
    static constexpr uint16_t TopBit = 0x8000;

    static int GetState(const uint16_t* words, int index);
    static void SetState(uint16_t* words, int index, int state);

    // An unset local record takes the received one whole; otherwise every
    // word takes the received bits too. Either way the local record is marked
    // merged.
    static void Merge(TInputState& local, const TInputState& received);

    uint16_t words[WordCount];
};
