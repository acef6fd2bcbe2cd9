/*
 * Turns a downloaded payload into a checked TUpdateData. __ReadUpdateData unpacks the bytes, tests
 * the header, then reads variables, action records and target paths with one stream in their
 * stored order, since each part starts where the last one ended. LocateBlocks takes over at the
 * stream's final position and notes where each action's payload lies. A failed check goes through
 * Invalid, which logs it and tells the listener; the data is then only partly filled.
 */
#include "updater/UpdateData.h"

#include "core/system/TNameManager.h"
#include "core/system/TSystemLog.h"
#include "core/system/templates/MinMax.h"
#include "updater/TUpdateListener.h"
#include "updater/TUpdateResult.h"
#include "updater/UncompressBuffer.h"
#include "updater/UpdateFiles.h"
#include "updater/UpdateVariables.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstring>

namespace {

// The fewest bytes a variable and an action take: kind and two empty
// strings; a record, an empty path and a bare block.
constexpr int64_t MinVariableSize = 4 + 2 + 2;
// Comes to 28 + 2 + 8 = 38 bytes.
constexpr int64_t MinActionSize = TActionData::Size + 2 + UpdateBlockHeaderSize;

uint32_t GetWord(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The attribute has the compiler check the arguments against the format. Returning the code lets a
// failed check log, report and leave in one statement.
int Invalid(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Invalid(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TSystemLog::VPrint(g_SystemLog, TSystemLog::LevelError, "__ReadUpdateData(): error: ", format, arguments);
    va_end(arguments);
    __ReportStatus(urInvalidUpdateData);
    return urInvalidUpdateData;
}

// The data stores names as bare 32-bit values, so a value counts only if the name manager already
// holds it. Without a manager no name is known.
bool IsKnownName(TName name)
{
    return g_NameManager && g_NameManager->Find(name.Value());
}

// The caller must have made sure that UpdateDataHeaderSize bytes are there.
void ReadHeader(const uint8_t* bytes, TUpdateDataHeader* header)
{
    memcpy(header->magic, bytes, 4);
    header->version = static_cast<int32_t>(GetWord(bytes + 4));
    header->size = GetWord(bytes + 8);
    header->project = TName(GetWord(bytes + 12));
    header->fromVersion = TName(GetWord(bytes + 16));
    header->toVersion = TName(GetWord(bytes + 20));
    header->variableCount = GetWord(bytes + 24);
    header->actionCount = GetWord(bytes + 28);
}

// A version text names one folder under ".autoupdate".
bool IsFolderName(const char* text)
{
    return *text && strcmp(text, ".") != 0 && strcmp(text, "..") != 0 && !strchr(text, '/') && !strchr(text, '\\');
}

// A target stays inside the installation: relative, without a drive letter
// and without a ".." part.
bool StaysInside(const char* path)
{
    if (!*path || path[0] == '/' || (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'))
        return false;
    for (const char* part = path; part;)
    {
        // Compares whole parts, so "data/../x" is refused at its second part while "a..b/x"
        // passes. Only '/' separates parts here; the caller must have replaced backslashes before.
        const char* slash = strchr(part, '/');
        const size_t length = slash ? static_cast<size_t>(slash - part) : strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part = slash ? slash + 1 : nullptr;
    }
    return true;
}

// Locates the blocks from a position on; stops before the first foreign one.
int LocateBlocks(TUpdateData* data, int64_t position)
{
    // Positions are 64-bit, so adding a stored size of up to 4 GB cannot overflow before it is
    // compared with the end.
    const int64_t end = data->bytes.Count();
    const uint8_t* bytes = data->bytes.Data();
    for (int i = 0; i < data->actions.Count(); ++i)
    {
        if (position + UpdateBlockHeaderSize > end)
            return Invalid("block %d starts past the end of the update data", i);
        // A foreign magic is no error here: the blocks found so far stay, and BlockCount() falls
        // short of the action count.
        if (memcmp(bytes + position, "qudp", 4) != 0)
            return 0;
        // The stored size includes the 8 header bytes: a block of size 20 at position 100 has 12
        // payload bytes at 108, and the next block starts at 120.
        const int64_t size = GetWord(bytes + position + 4);
        if (size < UpdateBlockHeaderSize || position + size > end)
            return Invalid("block %d has the size %" PRId64, i, size);
        TUpdateBlock block;
        block.offset = static_cast<int32_t>(position + UpdateBlockHeaderSize);
        block.size = static_cast<int32_t>(size - UpdateBlockHeaderSize);
        // A whole file is a 4-byte count and its bytes, so 12 payload bytes allow a count of at
        // most 8. The size is tested first because a negative size - 4 would become a huge
        // unsigned limit.
        if (data->actions[i].kind == ActionWholeFile &&
            (block.size < 4 || GetWord(bytes + block.offset) > static_cast<uint32_t>(block.size - 4)))
            return Invalid("block %d does not hold its file's bytes", i);
        data->blocks.Add(block);
        position += size;
    }
    return 0;
}

} // namespace

// The index must be below BlockCount(), which can be less than the number of actions.
void TUpdateData::OpenBlock(int i, TMemoryStream* stream)
{
    stream->Open(bytes.Data() + blocks[i].offset, blocks[i].size);
}

int __ReadUpdateData(TMemoryStream* payload, TUpdateData* data)
{
    // Emptied first so that a reused object keeps nothing of an earlier payload.
    data->bytes.Clear();
    data->variables.Clear();
    data->actions.Clear();
    data->targets.Clear();
    data->blocks.Clear();
    payload->Seek(0, StreamOriginStart);
    const int payloadSize = payload->GetSize();
    // Only a damaged block fails here. A payload that is too short or not "INDA" leaves the bytes
    // empty and fails the size check below.
    if (payloadSize >= 16 &&
        __UncompressBuffer(&data->bytes, payload->GetBuffer(0), payloadSize) == UncompressBufferInvalid)
        return Invalid("the payload does not unpack");

    const int64_t size = data->bytes.Count();
    if (size < UpdateDataHeaderSize)
        return Invalid("%" PRId64 " bytes of update data", size);
    TUpdateDataHeader& header = data->header;
    ReadHeader(data->bytes.Data(), &header);
    if (memcmp(header.magic, "qudh", 4) != 0 || header.version != UpdateDataVersion || header.size != size)
        return Invalid("header of version %d and size %u refused", header.version, header.size);
    // Must come before the names are turned into text below.
    if (!IsKnownName(header.project) || !IsKnownName(header.fromVersion) || !IsKnownName(header.toVersion))
        return Invalid("header names an unknown project or version");
    data->fromText.Assign(header.fromVersion.asChar());
    data->toText.Assign(header.toVersion.asChar());
    if (!IsFolderName(data->fromText.Text()) || !IsFolderName(data->toText.Text()))
        return Invalid("version '%s' or '%s' cannot name a folder", data->fromText.Text(), data->toText.Text());

    // Bounds both counts before they size an array: 100 bytes after the header allow at most 100 /
    // 8 = 12 variables and 100 / 38 = 2 actions.
    const int64_t rest = size - UpdateDataHeaderSize;
    if (header.variableCount > rest / MinVariableSize || header.actionCount > rest / MinActionSize)
        return Invalid("%u variables and %u actions cannot fit", header.variableCount, header.actionCount);
    const int variableCount = static_cast<int>(header.variableCount);
    const int actionCount = static_cast<int>(header.actionCount);

    TMemoryStream stream;
    stream.Open(data->bytes.Data(), static_cast<int>(size));
    stream.Seek(UpdateDataHeaderSize, StreamOriginStart);
    // Variables come first because the target paths below are expanded with them.
    if (__ReadUpdateVariables(variableCount, &stream, &data->variables) != 0)
        return Invalid("variables end early");

    data->actions._Resize(actionCount);
    for (int i = 0; i < actionCount; ++i)
    {
        TActionData action;
        if (!action.Read(&stream))
            return Invalid("action %d of %d ends early", i, actionCount);
        data->actions.Add(action);
    }

    data->targets._Resize(actionCount);
    for (int i = 0; i < actionCount; ++i)
    {
        TString path;
        if (!_Read(&stream, &path))
            return Invalid("target path %d of %d ends early", i, actionCount);
        const char* expanded = __ExpandVariables(path.Text(), data->variables);
        if (!expanded)
            return Invalid("target path %d is too long", i);
        TString target(expanded);
        // Separators are unified before StaysInside splits the path. It sees the expanded text, so
        // a ".." that came from a variable's value is caught too.
        for (char* c = target.Data(); c && *c; ++c)
        {
            if (*c == '\\')
                *c = '/';
        }
        if (!StaysInside(target.Text()))
            return Invalid("target path %d '%s' leaves the installation", i, target.Text());
        // With versions "1.2" and "1.1" the prefixes take 11 + 1 + 3 + 1 = 16 and 19 + 1 + 3 + 1 =
        // 24 characters, which leaves 1023 - 24 = 999 for the target.
        const int staging = static_cast<int>(strlen(UpdateStagingFolder)) + 1 + data->toText.Length() + 1;
        const int backup = static_cast<int>(strlen(UpdateBackupFolder)) + 1 + data->fromText.Length() + 1;
        if (Max(staging, backup) + target.Length() > UpdatePathLimit)
            return Invalid("target path %d is too long for its staging and backup folders", i);
        data->targets.Add(target);
    }

    // After the last target path the stream stands at the first block.
    return LocateBlocks(data, stream.GetPosition());
}
