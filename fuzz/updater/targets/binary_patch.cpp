// A binary patch item applied to old bytes: the first two bytes give the old
// data's length (cut to what follows), the old data comes next, the item
// after it.
#include "FuzzEnvironment.h"

#include "core/stream/TMemoryStream.h"
#include "updater/BinaryPatch.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    if (size < 2)
        return 0;
    const size_t oldSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    const uint8_t* old = data + 2;
    TMemoryStream patch;
    patch.Write(old + oldSize, static_cast<int>(size - 2 - oldSize));
    patch.Seek(0, StreamOriginStart);
    TMemoryStream output;
    uint32_t checksum = 0;
    BinaryPatch(&patch, old, static_cast<int>(oldSize), &output, &checksum);
    return 0;
}
