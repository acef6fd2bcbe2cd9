/*
 * Interns message names and formats endpoints for printing.
 */
#include "network/browser/MasterMessages.h"

#include "core/system/TName.h"

#include <cstdio>

namespace MasterProtocol {

uint32_t InternedId(const char* name)
{
    return TName(name, 1).Value();
}

const char* FormatEndpoint(const TNetAddress& endpoint, char* buffer, int size)
{
    // The top byte is printed first, so 0x0A there gives a leading 10; text beyond size is cut.
    std::snprintf(buffer, static_cast<size_t>(size), "%d.%d.%d.%d:%d", endpoint.address >> 24 & 0xFF,
                  endpoint.address >> 16 & 0xFF, endpoint.address >> 8 & 0xFF, endpoint.address & 0xFF, endpoint.port);
    return buffer;
}

} // namespace MasterProtocol
