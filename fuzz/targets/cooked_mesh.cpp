// A cooked mesh file read whole, then the same bytes read through a stream.
#include "FuzzEnvironment.h"

#include "platform/physx/TCookedMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TCookedMesh mesh;
    std::string error;
    TCookedMesh::Parse(data, size, mesh, error);
    TMemoryNxStream stream(std::vector<uint8_t>(data, data + size));
    TCookedMesh streamed;
    TCookedMesh::Read(stream, streamed, error);
    return 0;
}
