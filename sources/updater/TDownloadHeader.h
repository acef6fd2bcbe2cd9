#pragma once
// TDownloadHeader: the first 36 bytes of a download file
// ".autoupdate/download/<project>-<installed>-<target>.qpatch"; the payload
// follows, payload offset o at file offset 36 + o.

#include "core/system/TName.h"

#include <cstdint>

enum TDownloadState
{
    DownloadStateMade = 0,      // header made, nothing received
    DownloadStateReceiving = 1,
    DownloadStateComplete = 2,  // ended exactly at the total, target version set
    DownloadStateCompleteOther = 3,
};

struct TDownloadHeader
{
    static constexpr int Size = 36;

    char magic[4] = {'Q', 'P', 'C', 'H'};
    int32_t state = DownloadStateMade;
    TName project;
    TName installedVersion;
    TName targetVersion;
    uint32_t total = 0;
    uint32_t reserved = 0;
    // The payload offset just past the last chunk written.
    uint32_t receivedEnd = 0;
    // NameHash continued over every chunk in the order written.
    uint32_t checksum = 0;

    bool HasMagic() const;
    void ToBytes(uint8_t bytes[Size]) const;
    void FromBytes(const uint8_t bytes[Size]);
};
