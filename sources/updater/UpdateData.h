#pragma once
// Update data: what a downloaded payload holds once its "INDA" block is
// unpacked. In order: a 32-byte header ("qudh", version 1002, the size of
// the whole data, the project, from-version and to-version names, the
// variable count V and the action count N), V variables, N 28-byte action
// records, N target paths as length-prefixed strings, and N data blocks
// ("qudp", the block size counted from the magic, the payload by the
// action's kind). The next block always starts at a block's start plus its
// size.
//
// __ReadUpdateData checks everything it can before any file is touched:
// header, counts against the bytes there are, every string and record, the
// expanded paths, and each block's size and whole-file byte count. Version
// texts must each name one folder, and targets must stay inside the
// installation (no absolute path, drive letter or ".." part) with staging
// and backup paths of at most UpdatePathLimit characters. The
// payloads of file and repository patches are checked by their readers,
// which get a stream that ends with the block.

#include "core/stream/TMemoryStream.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "updater/TString.h"
#include "updater/UpdateRecords.h"

#include <cstdint>

constexpr int UpdateDataHeaderSize = 32;
constexpr int UpdateDataVersion = 1002;
constexpr int UpdateBlockHeaderSize = 8;

// Where an update stages its new files (".autoupdate/<to-version>/<target>")
// and keeps the files it replaces (".autoupdate/.backup/<from-version>/
// <target>").
constexpr const char* UpdateStagingFolder = ".autoupdate";
constexpr const char* UpdateBackupFolder = ".autoupdate/.backup";
// The longest staging or backup path.
constexpr int UpdatePathLimit = 1023;

struct TUpdateDataHeader
{
    char magic[4] = {'q', 'u', 'd', 'h'};
    int32_t version = UpdateDataVersion;
    uint32_t size = 0;
    TName project;
    // Names the backup folder.
    TName fromVersion;
    // Names the staging folder.
    TName toVersion;
    uint32_t variableCount = 0;
    uint32_t actionCount = 0;
};

// Where one action's payload lies in the unpacked data.
struct TUpdateBlock
{
    int32_t offset = 0;
    int32_t size = 0;
};

class TUpdateData
{
public:
    // The unpacked update data.
    DArray<uint8_t, 0> bytes;
    TUpdateDataHeader header;
    TString fromText;
    TString toText;
    DArray<TUpdateVariable, 0> variables;
    DArray<TActionData, 0> actions;
    // Expanded, with '/' as the separator.
    DArray<TString, 1> targets;
    // The blocks up to the first whose magic is not "qudp"; BlockCount()
    // below the action count means that block is foreign.
    DArray<TUpdateBlock, 0> blocks;

    int BlockCount() const { return blocks.Count(); }
    // Points a stream at block i's payload, ending with the block.
    void OpenBlock(int i, TMemoryStream* stream);
};

// Unpacks and reads the payload; 0, or urInvalidUpdateData after reporting
// it to the listener (OnStatus).
int __ReadUpdateData(TMemoryStream* payload, TUpdateData* data);
