// effect-compiler SOURCE OUTPUT
// Compiles an effect source (README.md beside this file) into our
// compiled-effect format. Errors go to standard error as
// "SOURCE(LINE): error: TEXT"; the exit code is then 1 and no output is left.
#include "tools/content/OutputFile.h"
#include "platform/d3d9/D3DXEffectFormat.h"
#include "tools/effect-compiler/TEffectSource.h"
#include "tools/ToolErrors.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: effect-compiler SOURCE OUTPUT\n");
        return 2;
    }
    const std::string source = argv[1], output = argv[2];
    if (!ClearOutput(output))
        return 1;
    std::error_code ignored;
    std::ifstream file(source, std::ios::binary);
    if (!file)
        return Fail(source, 0, "cannot read the file");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return Fail(source, 0, "cannot read the file");

    D3DXEffectFormat::TEffect effect;
    TEffectSourceError error;
    if (!CompileEffectSource(text, effect, error))
        return Fail(source, error.line, error.text);

    const std::vector<uint8_t> bytes = D3DXEffectFormat::Write(effect);
    // Written beside the output and renamed, so a failed write leaves nothing.
    const std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
        {
            out.close();
            std::filesystem::remove(temporary, ignored);
            return Fail(output, 0, "cannot write the file");
        }
    }
    std::filesystem::rename(temporary, output, ignored);
    if (ignored)
    {
        std::filesystem::remove(temporary, ignored);
        return Fail(output, 0, "cannot write the file");
    }
    return 0;
}
