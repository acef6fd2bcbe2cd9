// The engine-data program on content folders of the tests: what it writes
// for good content, and its errors for bad content.
#include "TemporaryFolder.h"

#include "engine/system/resources/TRepositoryHeader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// What one run of the program leaves for a test to judge: how it ended and what it said on
// standard error. Standard output is not redirected, so it goes wherever the test's own output
// goes.
struct Outcome
{
    // The exit code, or -1 when the shell that ran the command did not exit normally. The tests
    // tell apart 0 for success, 1 for bad content and 2 for a wrong command line.
    int status;
    std::string errors;
};

// Runs the program through the shell and waits for it. Relative names in the arguments, and
// errors.txt itself, resolve against the current folder, so each test makes its TemporaryFolder
// before calling this.
Outcome RunTool(const std::string& arguments)
{
    // The arguments go in unquoted and the shell splits them at spaces: "content engine.data"
    // arrives as two arguments, "content" as one.
    const std::string command = std::string(ENGINE_DATA_PATH) + " " + arguments + " 2> errors.txt";
    const int status = std::system(command.c_str());
    // std::system returns a wait status and not the exit code; on Linux an exit code of 2 comes
    // back as 512, hence the two macros.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile("errors.txt")};
}

// Replaces the file if it is already there, which is how a test swaps a good content file for a
// bad one. The stream is a temporary and closes at the end of its statement, so the whole text is
// on disk before the program starts.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A copy of the shipped content without its shaders.
void CopyContent(const fs::path& to)
{
    const fs::path from = QUELLARY_CONTENT_PATH;
    fs::create_directories(to);
    // copy_file throws when the target exists, so this can run just once per fresh folder.
    for (const char* name : {"global.fx", "vertex-formats.txt", "meshes.txt", "views.txt", "textures.txt"})
        fs::copy_file(from / name, to / name);
}

// Good on its own: one vertex format and two texture masks. The bad cases put extra lines in front
// of it, which moves its own lines down but leaves the added directive as the first fault.
const char* const shaderSource = R"(// a textured canvas quad
//! vertex canvas
//! textures 0 1
parameter shared float4 CanvasColor
parameter shared texture Color0

technique defaultshader
{
    pass p0
    {
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = POSITION0; }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = texture(Color0, vec2(0.5)) * CanvasColor; }
        >>>
    }
}
)";

TEST(EngineDataToolTest, GoodContentGivesARepositoryWithAClusterImage)
{
    TemporaryFolder folder;
    CopyContent("content");
    WriteText("content/shaders/Shader_test.fx", shaderSource);
    const Outcome outcome = RunTool("content engine.data");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    // Only warnings: plug-ins this program lacks are written as plain
    // parameters.
    EXPECT_EQ(outcome.errors.find("error"), std::string::npos) << outcome.errors;
    const std::string bytes = ReadWholeFile("engine.data");
    // Fatal on purpose: Read below takes the header straight from these bytes and is given no
    // length.
    ASSERT_GE(bytes.size(), static_cast<size_t>(TRepositoryHeader::Size));
    TRepositoryHeader header;
    header.Read(reinterpret_cast<const uint8_t*>(bytes.data()));
    EXPECT_EQ(TRepositoryHeader::isValid(nullptr, &header), 1);
    EXPECT_EQ(header.id, 1);
    EXPECT_EQ(header.flags, TRepositoryHeader::FlagResident);
    // The offset is used as a string position next; a negative one would turn into a huge unsigned
    // value and make compare throw.
    ASSERT_GT(header.clusterOffset, 0);
    EXPECT_EQ(bytes.compare(header.clusterOffset, 4, "QCMH"), 0);
    EXPECT_FALSE(fs::exists("engine.data.tmp"));

    // The same sources give the same bytes.
    EXPECT_EQ(RunTool("content again.data").status, 0);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary files.
    EXPECT_TRUE(ReadWholeFile("again.data") == bytes);
}

TEST(EngineDataToolTest, BadContentIsReportedWithItsFileAndLineAndLeavesNoOutput)
{
    struct Case
    {
        const char* file;
        std::string text;
        // The start of the expected message. It names the file by the path the program was given,
        // so it begins with "content/".
        std::string error;
    };
    // The number in parentheses is the faulty line, or 0 when the file as a whole lacks something,
    // such as views.txt without a scene. The bounds are tested at their edge: mask 0x4000 is the
    // first one refused, and "rect 2 0 2 4" is empty because its corners are 2,0 and 2,4. A mesh's
    // bad index is reported at the mesh line, not at the indices line.
    const Case cases[] = {
        {"shaders/Shader_bad.fx", "parameter float5 Tint\n", "content/shaders/Shader_bad.fx(1): error: "},
        {"shaders/Shader_bad.fx", std::string("// a\n//! vertex nothing\n") + shaderSource,
         "content/shaders/Shader_bad.fx(2): error: unknown vertex format 'nothing'"},
        {"shaders/Shader_bad.fx", std::string("//! textures 0x4000\n") + shaderSource,
         "content/shaders/Shader_bad.fx(1): error: a texture mask is a number below 0x4000"},
        {"vertex-formats.txt", "canvas __Pos 1 3\n",
         "content/vertex-formats.txt(1): error: an element is NAME USAGE TYPE USAGEINDEX"},
        {"meshes.txt", "mesh quad canvas\nvertex 0 0 0 0 0\n",
         "content/meshes.txt(2): error: element 2 needs a colour 0xAARRGGBB"},
        {"meshes.txt", "mesh quad canvas\nvertex 0 0 0 0 0 0xFFFFFFFF\nindices 0 0 1\n",
         "content/meshes.txt(1): error: mesh 'quad' has an index past its vertices"},
        {"views.txt", "camera focal\n", "content/views.txt(1): error: camera 'focal' needs a number"},
        {"views.txt", "camera focal 35\n",
         "content/views.txt(0): error: the content needs a render scene with a queue"},
        {"views.txt", "scene main\nqueue 1 Normal\ncamera focal 35\n",
         "content/views.txt(0): error: the content needs a camera and a set"},
        {"textures.txt", "texture T 0 4\n",
         "content/textures.txt(1): error: a texture's width and height run from 1 to 1024"},
        {"textures.txt", "rect 0 0 1 1 0xFF000000\n", "content/textures.txt(1): error: a rect line needs a texture"},
        {"textures.txt", "texture T 4 4\nrect 2 0 2 4 0xFF000000\n",
         "content/textures.txt(2): error: a rect lies inside its texture and is not empty"},
        {"textures.txt", "texture T 4 4\nrect 0 0 4 4 red\n",
         "content/textures.txt(2): error: a rect's colour is 0xAARRGGBB"},
        {"textures.txt", "texture T 1 1\ntexture T 1 1\n", "content/textures.txt(2): error: texture 'T' is made twice"},
    };
    for (const Case& bad : cases)
    {
        TemporaryFolder folder;
        CopyContent("content");
        WriteText(fs::path("content") / bad.file, bad.text);
        // An old output is put in place first, so its absence at the end shows that a failed run
        // removes it and does not merely write nothing.
        std::ofstream("engine.data") << "stale";
        const Outcome outcome = RunTool("content engine.data");
        EXPECT_EQ(outcome.status, 1) << bad.error;
        // Position 0 means the error opens the output: a warning printed before it would fail the
        // case, while text after it is accepted.
        EXPECT_EQ(outcome.errors.find(bad.error), 0u) << outcome.errors;
        EXPECT_FALSE(fs::exists("engine.data")) << bad.error;
    }
}

TEST(EngineDataToolTest, WrongCommandLineGivesTheUsage)
{
    TemporaryFolder folder;
    const Outcome outcome = RunTool("content");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.errors, "usage: engine-data CONTENT OUTPUT\n");
}

} // namespace
