// fuzz-inputs OUTPUT_FOLDER INPUT.hex...
// Turns the fuzz targets' saved inputs, kept as text (THexText.h), back into
// the bytes the targets read: INPUT.hex becomes OUTPUT_FOLDER/INPUT. Any other
// file in OUTPUT_FOLDER is removed, so an input deleted from the sources
// stops being replayed. Errors go to standard error as
// "SOURCE(LINE): error: TEXT"; the exit code is then 1.
#include "tools/fuzz-inputs/THexText.h"
#include "tools/ToolErrors.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: fuzz-inputs OUTPUT_FOLDER INPUT.hex...\n");
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code code;
    fs::create_directories(folder, code);
    if (code)
        return Fail(folder.string(), 0, "cannot make the folder");
    std::set<fs::path> written;
    for (int i = 2; i < argc; ++i)
    {
        const fs::path source = argv[i];
        if (source.extension() != ".hex")
            return Fail(source.string(), 0, "an input's text form ends in .hex");
        std::ifstream file(source, std::ios::binary);
        if (!file)
            return Fail(source.string(), 0, "cannot read the file");
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::vector<uint8_t> bytes;
        int line = 0;
        std::string error;
        if (!THexText::Decode(text, bytes, line, error))
            return Fail(source.string(), line, error);
        const fs::path target = folder / source.stem();
        if (!written.insert(target.filename()).second)
            return Fail(source.string(), 0, "a second input named " + target.filename().string());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return Fail(target.string(), 0, "cannot write the file");
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        if (entry.is_regular_file() && written.count(entry.path().filename()) == 0)
            fs::remove(entry.path(), code);
    }
    return 0;
}
