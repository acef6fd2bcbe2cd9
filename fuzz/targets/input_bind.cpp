// A bind text read as the bind commands read it, and written back.
#include "FuzzEnvironment.h"

#include "engine/input/TInputBind.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TInputBind bind = TInputBind::Parse(text.c_str());
    if (bind.id >= 0)
    {
        const TInputBind again = TInputBind::Parse(TInputBind::ToText(bind));
        if (!TInputBind::Equals(again, bind))
            __builtin_trap(); // a written bind reads back as itself
    }
    return 0;
}
