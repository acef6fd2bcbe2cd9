// A file read by the compressed-file reader, packed ("INDA") or raw.
#include "FuzzEnvironment.h"

#include "core/stream/CompressedFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    const std::string path = FuzzWriteFile("input.inda", data, size);
    DArray<uint8_t, 0> bytes;
    float progress = 0.0f;
    __ReadFileOverlapped(path.c_str(), &bytes, &progress);
    return 0;
}
