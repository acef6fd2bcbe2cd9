// The three requests of the update client.
#include "updater/TUpdateClient.h"

#include "core/system/TSystemLog.h"
#include "updater/TCom.h"
#include "updater/TDownloadBuffer.h"
#include "updater/TUpdateListener.h"
#include "updater/TUpdateResult.h"
#include "updater/UpdateFiles.h"
#include "updater/UpdateSettings.h"

#include <cstring>

namespace {

void WriteWord(TCom* packet, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    packet->stream.Write(bytes, 4);
}

void WriteNames(TCom* packet, std::initializer_list<TName> names)
{
    for (const TName name : names)
        WriteWord(packet, name.Value());
}

// A text that names one part of the download file's name.
bool IsPlainPart(const char* text)
{
    return strcmp(text, ".") != 0 && strcmp(text, "..") != 0 && !strchr(text, '/') && !strchr(text, '\\');
}

} // namespace

int TUpdateClient::Request(TUpdateClient* client)
{
    for (int attempt = 0;; ++attempt)
    {
        TCom packet(2);
        WriteNames(&packet, {client->project, client->installedVersion, client->user, client->password,
                             client->language});
        __WriteIdentity(&packet);
        if (__Connect(client) != ConnectDone)
        {
            __ReportStatus(urServerConnectionError);
            return urServerConnectionError;
        }
        TCom::Send(&packet, client);
        const int result = __ReadResponse(client);
        if (result != urSecurityError || attempt > 0)
            return result;
    }
}

int TUpdateClient::Download(TUpdateClient* client, const TUpdateVersion& version)
{
    const char* project = client->project.asChar();
    const char* installed = client->installedVersion.asChar();
    const char* target = version.name.asChar();
    char path[512];
    TDownloadBuffer::FormatPath(path, project, installed, target);
    if (!IsPlainPart(project) || !IsPlainPart(installed) || !IsPlainPart(target))
    {
        LOG_ERROR("TUpdateClient::Download(): error: ", "'%s' leaves the download folder", path);
        __ReportStatus(urUpdateToCreateFile);
        return urUpdateToCreateFile;
    }
    const int opened = g_DownloadBuffer.Open(path, version.name);
    if (opened != 0)
    {
        __ReportStatus(opened);
        return opened;
    }

    TCom packet(3);
    WriteNames(&packet, {client->project, client->installedVersion, version.name, client->user, client->password,
                         client->language});
    __WriteSecurityToken(&packet);
    WriteWord(&packet, g_DownloadBuffer.header.receivedEnd);
    WriteWord(&packet, g_DownloadBuffer.header.checksum);
    __Connect(client);
    TCom::Send(&packet, client);
    return __ReadResponse(client);
}

int TUpdateClient::CheckSelfUpdate(TUpdateClient* client)
{
    uint32_t checksum = 0;
    int size = 0;
    if (_FileCRC(UpdaterProgramFile, &checksum, &size) != 0)
    {
        LOG_ERROR("TUpdateClient::CheckSelfUpdate(): error: ", "'%s' is missing; no self-update check",
                  UpdaterProgramFile);
        return urUpdateSourceFileNotFound;
    }
    TCom packet(1);
    WriteWord(&packet, static_cast<uint32_t>(size));
    WriteWord(&packet, checksum);
    if (__Connect(client) != ConnectDone)
    {
        __ReportStatus(urServerConnectionError);
        return urServerConnectionError;
    }
    TCom::Send(&packet, client);
    return __ReadResponse(client);
}
