// The bytes an update host sends, read as one packet through a socket whose
// other end has closed once they were written.
#include "FuzzEnvironment.h"

#include "updater/TCom.h"
#include "updater/TUpdateClient.h"

#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        abort();
    // The socket's buffer holds far more than a packet's longest length.
    const int buffer = 1 << 20;
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
    size_t written = 0;
    while (written < size)
    {
        const ssize_t n = write(ends[0], data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    close(ends[0]);
    TUpdateClient client;
    client.socket = ends[1];
    client.pollInterval = 0.001f;
    client.timeout = 0.05f;
    TCom packet;
    TCom::ReadData(&packet, &client);
    __CloseSocket(&client);
    return 0;
}
