#include "updater/TUpdateClient.h"

#include "core/system/TSystemLog.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

TUpdateClient g_UpdateClient;

TUpdateClient::~TUpdateClient()
{
    __CloseSocket(this);
}

void __CloseSocket(TUpdateClient* client)
{
    if (client->socket >= 0)
        close(client->socket);
    client->socket = -1;
}

int TUpdateClient::__Connect(TUpdateClient* client)
{
    __CloseSocket(client);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ConnectNoSocket;
    sockaddr_in address;
    if (!__UpdateHostAddress(&address))
    {
        close(fd);
        return ConnectNoAddress;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(fd);
        return ConnectRefused;
    }
    client->socket = fd;
    return ConnectDone;
}
