// The answers of the update host: a result, the update description, chunks
// of patch data and chunks of a new update program.
#include "updater/TUpdateClient.h"

#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TSystemLog.h"
#include "updater/InstallFiles.h"
#include "updater/TCom.h"
#include "updater/TDownloadBuffer.h"
#include "updater/TUpdateApplier.h"
#include "updater/TUpdateListener.h"
#include "updater/TUpdateResult.h"
#include "updater/UpdateSettings.h"
#include "updater/UpdateVariables.h"

#include <unistd.h>

namespace {

const char* const ResponsePrefix = "TUpdateClient::__ReadResponse(): error: ";

int Refuse(const char* what)
{
    LOG_ERROR(ResponsePrefix, "%s", what);
    __ReportStatus(urInvalidPacket);
    return urInvalidPacket;
}

int64_t Remaining(TCom* packet)
{
    return static_cast<int64_t>(packet->stream.GetSize()) - packet->stream.GetPosition();
}

bool ReadWords(TCom* packet, uint32_t* words, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uint8_t bytes[4];
        if (packet->stream.Read(bytes, 4) != 4)
            return false;
        words[i] = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    return true;
}

// Each "\n" becomes "\r\n".
TString WithCarriageReturns(const TString& text)
{
    TString result("");
    for (const char* c = text.Text(); c && *c; ++c)
    {
        const char piece[3] = {*c == '\n' ? '\r' : *c, *c == '\n' ? '\n' : '\0', '\0'};
        result.Append(piece);
    }
    return result;
}

// The description, read whole before anything of it is kept.
struct TDescription
{
    uint32_t head[2] = {};
    TString displayName;
    int64_t token = 0;
    uint32_t defaultLanguage = 0;
    DArray<TName, 0> languages;
    DArray<TUpdateVersion, 1> versions;

    bool Read(TCom* packet);
};

bool TDescription::Read(TCom* packet)
{
    uint8_t tokenBytes[8];
    uint32_t count = 0;
    if (!ReadWords(packet, head, 2) || !TCom::ReadString(packet, &displayName) ||
        packet->stream.Read(tokenBytes, 8) != 8 || !ReadWords(packet, &defaultLanguage, 1) ||
        !ReadWords(packet, &count, 1) || count > Remaining(packet) / 2)
        return false;
    for (int i = 7; i >= 0; --i)
        token = static_cast<int64_t>(static_cast<uint64_t>(token) << 8 | tokenBytes[i]);
    languages._Resize(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        TString text;
        if (!TCom::ReadString(packet, &text))
            return false;
        languages.Add(TName(text.Text() ? text.Text() : ""));
    }
    uint32_t counts[3] = {};
    if (!ReadWords(packet, counts, 3))
        return false;
    const uint32_t versionCount = counts[0];
    const uint32_t variableCount = counts[1];
    // A version takes at least 12 bytes, a variable 8.
    if (versionCount > Remaining(packet) / 12)
        return false;
    versions._Resize(static_cast<int>(versionCount));
    for (uint32_t i = 0; i < versionCount; ++i)
    {
        TUpdateVersion version;
        if (!version.Read(&packet->stream))
            return false;
        version.description = WithCarriageReturns(version.description);
        versions.Add(version);
    }
    if (variableCount > Remaining(packet) / 8)
        return false;
    DArray<TUpdateVariable, 0> dropped;
    return __ReadUpdateVariables(static_cast<int>(variableCount), &packet->stream, &dropped) == 0;
}

} // namespace

int __ReadDescription(TUpdateClient* client, TCom* packet)
{
    TDescription description;
    if (!description.Read(packet))
        return Refuse("the update description does not read whole");
    client->resultCode = static_cast<int32_t>(description.head[0]);
    client->accessLevel = static_cast<int32_t>(description.head[1]);
    client->displayName = TName(description.displayName.Text() ? description.displayName.Text() : "");
    client->defaultLanguage = static_cast<int32_t>(description.defaultLanguage);
    client->languages = std::move(description.languages);
    client->versions = std::move(description.versions);
    __StoreSecurityToken(description.token);
    return 0;
}

namespace {

// A chunk head and its bytes inside the packet.
struct TChunk
{
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t total = 0;
    const uint8_t* bytes = nullptr;

    bool Read(TCom* packet)
    {
        uint32_t words[3];
        if (!ReadWords(packet, words, 3))
            return false;
        offset = words[0];
        size = words[1];
        total = words[2];
        if (size > Remaining(packet) || static_cast<uint64_t>(offset) + size > total || total > INT32_MAX)
            return false;
        bytes = packet->stream.GetBuffer(packet->stream.GetPosition());
        return true;
    }
    bool Ends() const { return static_cast<uint64_t>(offset) + size >= total; }
    float Percent() const { return total > 0 ? static_cast<float>(offset) * 100.0f / static_cast<float>(total) : 100.0f; }
};

// The program file being received, and how much of it is written.
struct TNewProgram
{
    TFileStream file;
    uint32_t written = 0;
    bool started = false;

    int Fail()
    {
        file.Close();
        if (started)
            unlink(UpdaterNewProgramFile);
        started = false;
        return Refuse("the program chunks do not follow each other");
    }
};

int ReadPatchChunk(TUpdateClient* client, TCom* packet, bool* ended)
{
    TChunk chunk;
    TDownloadHeader& header = g_DownloadBuffer.header;
    if (!chunk.Read(packet) || (header.state != DownloadStateMade && header.total != chunk.total))
        return Refuse("the patch-data chunk lies outside its packet or its data");
    if (header.state == DownloadStateMade)
    {
        header.state = DownloadStateReceiving;
        header.project = client->project;
        header.installedVersion = client->installedVersion;
        header.total = chunk.total;
        header.reserved = 0;
    }
    __ReportProgress(UpdateStageDownloading, chunk.Percent());
    if (chunk.size > 0 &&
        g_DownloadBuffer.WriteAt(static_cast<int>(chunk.offset), chunk.bytes, static_cast<int>(chunk.size)) !=
            static_cast<int>(chunk.size))
        return Refuse("the patch-data chunk could not be stored");
    if (!chunk.Ends())
        return 0;
    *ended = true;
    TMemoryStream payload;
    const int result = g_DownloadBuffer.CopyTo(&payload);
    if (result != 0)
    {
        __ReportStatus(result);
        return result;
    }
    return _ApplyUpdate(&payload);
}

int ReadProgramChunk(TCom* packet, TNewProgram* program, bool* ended)
{
    TChunk chunk;
    if (!chunk.Read(packet) || chunk.offset != program->written)
        return program->Fail();
    __ReportProgress(UpdateStageDownloading, chunk.Percent());
    if (chunk.offset == 0)
    {
        program->file.Close();
        if (program->file.Open(TName(UpdaterNewProgramFile),
                               static_cast<int>(FileStreamModeWrite) | FileStreamCreateFolders) != FileStreamOpened)
        {
            __ReportStatus(urUpdateToCreateFile);
            return urUpdateToCreateFile;
        }
        program->started = true;
        __TakePermissions(UpdaterNewProgramFile, UpdaterProgramFile);
    }
    if (chunk.size > 0 && program->file.Write(chunk.bytes, static_cast<int>(chunk.size)) != static_cast<int>(chunk.size))
        return program->Fail();
    program->written += chunk.size;
    if (!chunk.Ends())
        return 0;
    *ended = true;
    program->file.Close();
    return urUpdateRequired;
}

} // namespace

int TUpdateClient::__ReadResponse(TUpdateClient* client)
{
    TNewProgram program;
    for (;;)
    {
        TCom packet;
        int result = TCom::ReadData(&packet, client);
        if (result != 0)
        {
            if (program.started)
                program.Fail();
            return result;
        }
        bool ended = false;
        switch (packet.type)
        {
        case 4:
        {
            uint32_t words[2];
            if (!ReadWords(&packet, words, 2))
                return Refuse("the result answer is short");
            const int code = static_cast<int>(words[1]);
            __ReportStatus(code);
            if (code == urSecurityError)
                __ResetSecurityToken();
            return code;
        }
        case 5:
            return __ReadDescription(client, &packet);
        case 6:
            result = ReadPatchChunk(client, &packet, &ended);
            break;
        case 7:
            result = ReadProgramChunk(&packet, &program, &ended);
            break;
        default:
            return Refuse("unknown answer type");
        }
        if (result != 0 || ended)
            return result;
    }
}
