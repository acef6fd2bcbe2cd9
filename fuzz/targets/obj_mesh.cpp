// A Wavefront OBJ text as the mesh cooker reads it.
#include "FuzzEnvironment.h"

#include "TObjReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TObjMesh mesh;
    std::string error;
    int errorLine = 0;
    ReadObj(std::string(reinterpret_cast<const char*>(data), size), mesh, error, errorLine);
    return 0;
}
