// A download file found on disk: opened to resume, then its payload copied
// out.
#include "FuzzEnvironment.h"

#include "core/stream/TMemoryStream.h"
#include "updater/TDownloadBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    const std::string path = FuzzWriteFile("download.qpatch", data, size);
    TDownloadBuffer buffer;
    if (buffer.Open(path.c_str(), TName("1.1")) != 0)
        return 0;
    TMemoryStream payload;
    buffer.CopyTo(&payload);
    return 0;
}
