// A downloaded payload read as update data: unpacked, then every header,
// variable, action, target path and block checked. The seeds' update data
// (fuzz_seeds_updater) goes from version 1.0 to 1.1.
#include "FuzzEnvironment.h"

#include "updater/UpdateData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    // The update description named these versions before any payload comes
    // (the update program keeps the text of every name it makes).
    const TName versions[] = {TName("1.0"), TName("1.1"), TName("1.2")};
    static_cast<void>(versions);
    TMemoryStream payload;
    payload.Write(data, static_cast<int>(size));
    payload.Seek(0, StreamOriginStart);
    TUpdateData update;
    if (__ReadUpdateData(&payload, &update) != 0)
        return 0;
    TMemoryStream block;
    for (int i = 0; i < update.BlockCount(); ++i)
        update.OpenBlock(i, &block);
    return 0;
}
