#pragma once
// TProcessorTimes: how long a set of processors has spent working and idle
// since the system started, summed from the per-processor lines of the
// kernel's statistics file (/proc/stat), in the kernel's clock ticks. Two of
// them taken a moment apart show how busy those processors were meanwhile.

#include <string>
#include <vector>

struct TProcessorTimes
{
    // Ticks in every state, and of those the ticks idle or waiting for I/O.
    long long total = 0;
    long long idle = 0;

    // The sums for the given processor numbers from the statistics text;
    // false when a line of one of them is missing or malformed.
    static bool Parse(const std::string& text, const std::vector<int>& processors, TProcessorTimes& times);
    // The statistics file's text now; empty when it cannot be read.
    static std::string ReadText();
};
