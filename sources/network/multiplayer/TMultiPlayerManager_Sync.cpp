// The table of synchronised objects, the local control list and the sync
// records.
#include "network/multiplayer/TMultiPlayerManager.h"

#include "core/stream/TMemoryStream.h"
#include "core/system/TSystemLog.h"
#include "core/system/templates/DArray.h"
#include "network/sync/TSyncObject.h"

namespace {

// The head of a sync record: uint16 sync index, uint16 control player id,
// uint32 payload length.
constexpr int RecordHeadSize = 8;

// Call this after the change: the last number is read back from the object and shows what it
// really took. A release from player 3 logs (3)->(-1)=(-1).
void LogControlChange(TSyncObject* object, int oldId, int requestedId)
{
    LOG_PRINT("TSyncObject::SetControlPlayerId(): ", "obj #%d id (%d)->(%d)=(%d)", object->GetSyncIndex(), oldId,
              requestedId, object->GetControlPlayerId());
}

} // namespace

// Only the count drops; the objects are neither deleted nor told, and keep the sync index they
// had.
void TMultiPlayerManager::ClearSyncObjects()
{
    syncObjectCount = 0;
}

void TMultiPlayerManager::AddSyncObject(TSyncObject* object)
{
    // Tested before anything is touched, so a refused object keeps its index and controller.
    if (syncObjectCount >= MaxSyncObjects)
    {
        LOG_ERROR("TMultiPlayerManager::AddSyncObject(): error: ", "more than %d synchronised objects",
                  MaxSyncObjects);
        return;
    }
    // The index is the position the object is about to take: the first gets 0, the next 1.
    // FindSyncObject's direct lookup relies on this match.
    object->SetSyncIndex(syncObjectCount);
    const int oldId = object->GetControlPlayerId();
    if (oldId != -1)
    {
        // The local control list must lose the object before the id is cleared, otherwise the list
        // would hold an object nobody controls.
        if (oldId == localPlayerId)
            RemoveLocalControl(object);
        object->_SetControlPlayerId(-1);
        LogControlChange(object, oldId, -1);
    }
    syncObjects[syncObjectCount++] = object;
}

TSyncObject* TMultiPlayerManager::FindSyncObject(int index) const
{
    // The index may come straight from a received record, where it can be as high as 65535, so it
    // is checked before it is used on the table.
    if (index < 0 || index >= syncObjectCount)
        return nullptr;
    // Objects are added at their index: the search is for a table whose
    // indices were changed since.
    if (syncObjects[index]->GetSyncIndex() == index)
        return syncObjects[index];
    for (int i = 0; i < syncObjectCount; ++i)
    {
        if (syncObjects[i]->GetSyncIndex() == index)
            return syncObjects[i];
    }
    // After _CloseAndReset has set the indices to -1 no entry matches, so every lookup ends here
    // until the objects are numbered again.
    return nullptr;
}

// Frees what a kicked or leaving player controlled. It walks the main table, not the local control
// list, so RemoveLocalControl can reorder that list during the loop.
void TMultiPlayerManager::ReleasePlayerObjects(int slot)
{
    for (int i = 0; i < syncObjectCount; ++i)
    {
        TSyncObject* object = syncObjects[i];
        const int oldId = object->GetControlPlayerId();
        if (oldId != slot)
            continue;
        if (slot == localPlayerId)
            RemoveLocalControl(object);
        object->_SetControlPlayerId(-1);
        LogControlChange(object, oldId, -1);
    }
}

void TMultiPlayerManager::AddLocalControl(TSyncObject* object)
{
    if (localControlCount >= MaxSyncObjects)
    {
        LOG_ERROR("TMultiPlayerManager::AddLocalControl(): error: ", "more than %d locally controlled objects",
                  MaxSyncObjects);
        return;
    }
    localControl[localControlCount++] = object;
}

void TMultiPlayerManager::RemoveLocalControl(TSyncObject* object)
{
    for (int i = 0; i < localControlCount; ++i)
    {
        if (localControl[i] == object)
        {
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B. Code that removes while walking this list forwards would skip the moved entry.
            localControl[i] = localControl[--localControlCount];
            return;
        }
    }
}

void TMultiPlayerManager::ClearLocalControl()
{
    localControlCount = 0;
}

// Only passes the wish on: 1 means no game, 2 no listener, anything else is the listener's answer.
// The control list is not changed here.
int TMultiPlayerManager::RequestControl(TSyncObject* object)
{
    if (!IsConnected())
        return 1;
    if (!listener)
        return 2;
    return listener->OnRequestControl(object);
}

int TMultiPlayerManager::ReleaseControl(TSyncObject* object)
{
    if (!IsConnected())
        return 1;
    if (!listener)
        return 2;
    return listener->OnReleaseControl(object);
}

int TMultiPlayerManager::WriteSyncObject(TSyncObject* object, TSyncStream* stream)
{
    if (!IsConnected())
        return 1;
    TStream* out = stream->stream;
    // An index or player id of -1 is written as 0xFFFF. As an index that lies beyond the table, so
    // a reader finds no object and skips the record.
    const uint16_t index = static_cast<uint16_t>(object->GetSyncIndex());
    const uint16_t controlId = static_cast<uint16_t>(object->GetControlPlayerId());
    out->Write(&index, sizeof(index));
    out->Write(&controlId, sizeof(controlId));
    const int lengthPosition = out->GetPosition();
    // Holds the place of the length, which is known only once the object has written its payload.
    const uint32_t unknown = 0xFFFFFFFFu;
    out->Write(&unknown, sizeof(unknown));
    const int result = object->OnSaveSync(stream);
    const int end = out->GetPosition();
    // The 4 is the length field itself. For a record starting at 100 the field is at 104; if the
    // payload ends at 128, the length is 128 - 104 - 4 = 20.
    const uint32_t length = static_cast<uint32_t>(end - lengthPosition - 4);
    out->Seek(lengthPosition, 0);
    out->Write(&length, sizeof(length));
    // Back to the end, so that the next record is appended and does not overwrite this payload.
    // The record stays in the stream whatever OnSaveSync returned.
    out->Seek(0, 2);
    return result;
}

TSyncObject* TMultiPlayerManager::ReadSyncObject(TSyncStream* stream)
{
    if (!IsConnected())
        return nullptr;
    TStream* in = stream->stream;
    const int start = in->GetPosition();
    const int remaining = in->GetSize() - start;
    uint8_t head[RecordHeadSize];
    // A tail of 1 to 7 bytes cannot hold a head; moving to the end stops a caller that reads until
    // the stream runs out.
    if (remaining < RecordHeadSize || in->Read(head, RecordHeadSize) != RecordHeadSize)
    {
        in->Seek(0, 2);
        return nullptr;
    }
    const int index = head[0] | (head[1] << 8);
    // Assembled low byte first, so 14 00 00 00 in hex gives 20. The top byte is cast before its
    // shift, which could otherwise reach the sign bit of an int.
    const uint32_t length = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<uint32_t>(head[7]) << 24);
    // A length past what the stream holds ends the reading.
    if (length > static_cast<uint32_t>(remaining - RecordHeadSize))
    {
        in->Seek(0, 2);
        return nullptr;
    }
    const int payloadStart = start + RecordHeadSize;
    TSyncObject* object = FindSyncObject(index);
    if (object)
    {
        // The reader sees its own payload and nothing of the next record.
        DArray<uint8_t, 0> payload;
        // The check above bounds this allocation by what the stream really holds: with 30 bytes
        // remaining, at most 22.
        payload._Resize(static_cast<int>(length));
        payload.SetCount(static_cast<int>(length));
        if (length > 0)
            in->Read(payload.Data(), static_cast<int>(length));
        // Declared after the payload and so destroyed before it. Both end with this block, so an
        // object must not keep the stream it is given in OnLoadSync.
        TMemoryStream view;
        view.Open(payload.Data(), static_cast<int>(length));
        TSyncStream objectStream(&view, 0);
        object->OnLoadSync(&objectStream);
    }
    // Set from the record's length, not from what the object read, so an unknown object or one
    // that reads too little still leaves the stream at the next record.
    in->Seek(payloadStart + static_cast<int>(length), 0);
    return object;
}
