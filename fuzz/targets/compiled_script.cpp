// A compiled command script ("cp10") as the script cache reads it; it runs
// when it only calls the fuzz commands.
#include "FuzzEnvironment.h"

#include "core/stream/TMemoryStream.h"
#include "engine/system/commands/TCommandProgram.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    std::vector<uint8_t> bytes(data, data + size);
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    TCommandProgram program;
    if (program.LoadFromStream(stream) == TCommandProgram::LoadOk && FuzzIsHarmless(program))
        program._Execute();
    return 0;
}
