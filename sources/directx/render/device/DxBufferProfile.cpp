// The buffer profile: call counts and cycle totals per buffer function, and
// the two console commands that zero them and write them to
// "dxbuffer.timing". The tables are kept for the export's layout; nothing
// counts into them today.
#include "directx/render/device/DxBufferProfile.h"

#include "directx/render/device/DxState.h"

#include "core/stream/TMemoryStream.h"
#include "core/stream/WholeFile.h"
#include "core/system/TSystemLog.h"
#include "engine/system/commands/TCommand.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

// Static storage with empty braces zeroes every counter, so an export before a reset writes zeros.
DxBufferProfile::TTables DxBufferProfile::tables{};

void DxBufferProfile::Reset()
{
    // A byte-wise clear works because TTables holds plain integer arrays; a member with a
    // constructor would rule it out.
    std::memset(&tables, 0, sizeof(tables));
}

// Builds the whole text in memory and writes the file in one call. A failed write is logged and
// gives -1.
int DxBufferProfile::Export(const char* path)
{
    TMemoryStream text;
    text.WriteText("Function index\tTotal calls\ttotal dx cycles\ttotal i cyles\n");
    // The longest row needs 59 bytes with its terminator: 3 index digits, 11 for the count, 20 for
    // each total, three tabs and a newline.
    char line[128];
    for (int index = 1; index < Count; ++index)
    {
        // With no calls the row is zeros, whatever the cycle tables hold.
        if (tables.calls[index] != 0)
            snprintf(line, sizeof(line), "%d\t%d\t%" PRId64 "\t%" PRId64 "\n", index,
                     static_cast<int>(tables.calls[index]), tables.dxCycles[index], tables.iCycles[index]);
        else
            snprintf(line, sizeof(line), "%d\t0\t0\t0\n", index);
        text.WriteText(line);
    }
    if (const int error = __WriteWholeFile(path, text.GetBuffer(0), static_cast<size_t>(text.GetSize())))
    {
        LOG_ERROR("DxBufferProfile::Export(): error: ", "can't save '%s': %s", path, __WholeFileReason(error));
        return -1;
    }
    return 0;
}

namespace {

class TCommanddxbufferprofile_reset : public TCommand
{
public:
    TCommanddxbufferprofile_reset() : TCommand("dxbufferprofile_reset", "", "", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        // A nonzero resolve leaves the tables alone.
        if (!resolve)
            DxBufferProfile::Reset();
    }
};

class TCommanddxbufferprofile_export : public TCommand
{
public:
    TCommanddxbufferprofile_export() : TCommand("dxbufferprofile_export", "", "", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        // The result is dropped here, so a failed export shows in the log alone.
        if (!resolve)
            DxBufferProfile::Export("dxbuffer.timing");
    }
};

TCommanddxbufferprofile_reset s_Reset;
TCommanddxbufferprofile_export s_Export;

} // namespace

// Referenced from __LinkAnchorDirectX so that the linker keeps this unit, whose commands exist
// just as static objects.
int __DxBufferProfileLinkAnchor()
{
    return 0;
}
