// A repository patch applied to an installed repository: the first four
// bytes give the old file's length (cut to what follows), the old file comes
// next, the patch payload after it.
//
// Near 1,000 runs a second on a loaded core by the patcher's own design: a
// payload that copies new bytes makes the work buffer of at least 1 MB,
// and under the address sanitizer mapping, poisoning and freeing a buffer
// that size was close to half of a run in a profile.
#include "FuzzEnvironment.h"

#include "core/stream/TMemoryStream.h"
#include "updater/RepositoryPatch.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    if (size < 4)
        return 0;
    const uint32_t announced = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    const size_t oldSize = std::min<size_t>(announced, size - 4);
    FuzzWriteFile("old.data", data + 4, oldSize);
    TMemoryStream patch;
    patch.Write(data + 4 + oldSize, static_cast<int>(size - 4 - oldSize));
    patch.Seek(0, StreamOriginStart);
    _MakeRepositoryPatch(&patch, "old.data", "new.data");
    return 0;
}
