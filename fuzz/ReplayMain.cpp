// Runs a fuzz target's entry over saved inputs, without a fuzzer: every file
// named on the command line, and every file inside a folder named there. So
// each saved input (seeds and the reproducers of fixed crashes) runs in the
// ordinary test build, under its sanitizers. The target's start
// (LLVMFuzzerInitialize, where it has one) runs first, as under the fuzzer.
#include "FuzzEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Targets that link no fuzz environment have no start.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path = std::filesystem::absolute(argv[i]);
        if (std::filesystem::is_directory(path))
        {
            for (const auto& entry : std::filesystem::directory_iterator(path))
            {
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
            }
        }
        else
            inputs.push_back(path);
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty())
    {
        fprintf(stderr, "usage: %s <input file or folder>...: no input found\n", argv[0]);
        return 2;
    }
    // After the paths are made absolute: the start changes the working
    // folder.
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (const std::filesystem::path& input : inputs)
    {
        std::ifstream file(input, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        printf("%s (%zu bytes)\n", input.filename().c_str(), bytes.size());
        fflush(stdout);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    printf("%zu inputs ran\n", inputs.size());
    return 0;
}
