/*
 * Runs the physxcook program as a child process on small OBJ files and checks its exit status, its
 * error output and the mesh it writes. A test first makes a TemporaryFolder, because the helpers
 * use relative paths: sources, cooked files and errors.txt all land in the current folder. It then
 * writes its sources, calls Cook, and either compares the messages or parses the result back with
 * TCookedMesh.
 */
#include "TemporaryFolder.h"

#include "platform/physx/TCookedMesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace {

// The exit status, or -1 when the program did not exit by itself, for example when a signal ended
// it.
struct Outcome
{
    int status;
    std::string errors;
};

// Runs physxcook in the current folder with the given arguments.
Outcome Cook(const std::string& arguments)
{
    // Error output goes to a file that the next run overwrites, so it is read back before Cook
    // returns.
    std::string command = std::string(PHYSXCOOK_PATH) + " " + arguments + " 2> errors.txt";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile("errors.txt")};
}

void WriteText(const char* name, const std::string& text)
{
    // The stream is a temporary: it closes at the end of the statement, so the file is complete
    // before physxcook opens it.
    std::ofstream(name) << text;
}

TCookedMesh ReadCooked(const char* name)
{
    std::string bytes = ReadWholeFile(name);
    TCookedMesh mesh;
    std::string error;
    // An expectation and not an assertion, as gtest's ASSERT macros need a function that returns
    // void. After a failed parse the caller still gets a mesh, and its own checks run on that.
    EXPECT_TRUE(TCookedMesh::Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mesh, error))
        << error;
    return mesh;
}

TEST(PhysxcookTest, RefusalsExitWithOneAndSayWhy)
{
    TemporaryFolder folder;
    // Indices in an OBJ file count from 1, so with three vertices 4 is one too many and 0 names
    // none. A negative index counts back from the last vertex: -3 would be the first, and -4 lies
    // before it.
    WriteText("far.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n");
    WriteText("zero.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n");
    WriteText("behind.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 -2 -1\n");
    WriteText("empty.obj", "# nothing\nv 0 0 0\n");
    WriteText("short.obj", "v 0 0 0\nv 1 0 0\nf 1 2\n");
    // A good triangle in itself: it serves to show that three points are too few for a convex
    // mesh, and that an output in a missing folder is refused.
    WriteText("flat.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    WriteText("bad.obj", "v 0 zero 0\n");
    struct Case
    {
        const char* arguments;
        const char* errors;
    };
    const Case cases[] = {
        {"", "usage: physxcook convex|triangles <input.obj> <output>\n"},
        {"spheres far.obj out", "usage: physxcook convex|triangles <input.obj> <output>\n"},
        {"triangles missing.obj out", "missing.obj: error: cannot read the file\n"},
        {"triangles far.obj out", "far.obj(4): error: vertex index 4 is out of range (3 vertices)\n"},
        {"triangles zero.obj out", "zero.obj(4): error: vertex index 0 is out of range (3 vertices)\n"},
        {"triangles behind.obj out", "behind.obj(4): error: vertex index -4 is out of range (3 vertices)\n"},
        {"triangles empty.obj out", "empty.obj: error: no triangle\n"},
        {"convex short.obj out", "short.obj(3): error: a face needs three corners\n"},
        {"convex flat.obj out", "flat.obj: error: a convex mesh needs at least 4 points\n"},
        {"triangles bad.obj out", "bad.obj(1): error: a vertex needs three numbers\n"},
        {"triangles flat.obj missing/out", "missing/out: error: cannot write the file\n"},
    };
    for (const Case& c : cases)
    {
        Outcome outcome = Cook(c.arguments);
        EXPECT_EQ(outcome.status, 1) << c.arguments;
        // The whole error output is compared, so an extra line or a missing line end fails too.
        EXPECT_EQ(outcome.errors, c.errors) << c.arguments;
    }
}

TEST(PhysxcookTest, TrianglesKeepTheFileOrderFansAndMaterials)
{
    TemporaryFolder folder;
    WriteText("quad.obj",
              "o quad\nv 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nvn 0 1 0\n"
              "usemtl 7\nf 1//1 4//1 3//1 2//1\nusemtl grass\nf -4 -1 -2\n");
    Outcome outcome = Cook("triangles quad.obj quad.qmsh");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    TCookedMesh mesh = ReadCooked("quad.qmsh");
    EXPECT_EQ(mesh.kind, TCookedMeshKind::Triangles);
    EXPECT_EQ(mesh.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1}));
    // The face 1 4 3 2 is fanned from its first corner into 0 3 2 and 0 2 1. The second face
    // counts back from four vertices: -4 -1 -2 is 0 3 2.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 3, 2, 0, 2, 1, 0, 3, 2}));
    // One material a triangle: both halves of the quad carry the 7, and the name grass, which is
    // no number, gives 0.
    EXPECT_EQ(mesh.materials, (std::vector<uint16_t>{7, 7, 0}));
}

TEST(PhysxcookTest, ConvexCooksTheHullOfTheVertices)
{
    TemporaryFolder folder;
    WriteText("cube.obj",
              "v -1 -1 -1\nv 1 -1 -1\nv -1 1 -1\nv 1 1 -1\nv -1 -1 1\nv 1 -1 1\nv -1 1 1\nv 1 1 1\nv 0 0 0\n"
              "f 1 2 4 3\n");
    Outcome outcome = Cook("convex cube.obj cube.qmsh");
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    TCookedMesh mesh = ReadCooked("cube.qmsh");
    EXPECT_EQ(mesh.kind, TCookedMeshKind::Convex);
    // The ninth vertex lies at the cube's centre, inside the hull, and is dropped. The source has
    // a single face, yet all six sides come out, two triangles each: 12.
    EXPECT_EQ(mesh.VertexCount(), 8u);
    EXPECT_EQ(mesh.TriangleCount(), 12u);
    EXPECT_TRUE(mesh.materials.empty());
}

}  // namespace
