// An answer packet read as an update description into a client.
#include "FuzzEnvironment.h"

#include "updater/TCom.h"
#include "updater/TUpdateClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TCom packet;
    packet.stream.Seek(0, StreamOriginStart);
    packet.stream.Write(data, static_cast<int>(size));
    if (TCom::InitializeData(&packet, static_cast<int>(size)) != 0)
        return 0;
    TUpdateClient client;
    __ReadDescription(&client, &packet);
    return 0;
}
