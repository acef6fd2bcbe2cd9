// A command-script text: compiled, written in its compiled form, read back
// and run, when it only calls the fuzz commands.
#include "FuzzEnvironment.h"

#include "core/stream/TMemoryStream.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/commands/TCommandProgram.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TCommandProgram program;
    program.Parse(text.c_str());
    if (!FuzzIsHarmless(program))
        return 0;
    program.Resolve();
    TMemoryStream stream;
    program.WriteToStream(stream, g_CommandManager->GetSignature());
    stream.Seek(0, StreamOriginStart);
    TCommandProgram loaded;
    if (loaded.LoadFromStream(stream) != TCommandProgram::LoadOk)
        __builtin_trap(); // what was just written must read back
    loaded._Execute();
    return 0;
}
