// A language pack ("qlng") read from a stream, and its texts looked up.
#include "FuzzEnvironment.h"

#include "core/stream/TMemoryStream.h"
#include "engine/system/localization/TLanguagePack.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    std::vector<uint8_t> bytes(data, data + size);
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    TLanguagePack pack;
    pack.Read(&stream, "input.qlng");
    return 0;
}
