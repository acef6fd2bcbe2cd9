// The name manager's three cluster blocks as an image carries them: the
// input is cut into three blocks by two leading 16-bit sizes, handed over
// as a cluster load does, and the names are then read.
#include "FuzzEnvironment.h"

#include "core/system/TName.h"
#include "core/system/TNameManager.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    if (size < 4)
        return -1;
    const size_t first = data[0] | data[1] << 8;
    const size_t second = data[2] | data[3] << 8;
    std::vector<uint8_t> bytes(data + 4, data + size);
    const size_t total = bytes.size();
    const size_t a = first < total ? first : total;
    const size_t b = second < total - a ? second : total - a;
    const uint8_t* blocks[3] = {bytes.data(), bytes.data() + a, bytes.data() + a + b};
    const size_t sizes[3] = {a, b, total - a - b};
    for (int i = 0; i < g_NameManager->GetBlockCount(); ++i)
        g_NameManager->SetBlock(i, blocks[i], static_cast<int32_t>(sizes[i]));
    // Whatever was taken can be printed.
    static volatile size_t printed;
    for (const char* text : {"fuzz_note", "timberfall", "main"})
        printed = printed + strlen(TName(text, 0).asChar());
    return 0;
}
