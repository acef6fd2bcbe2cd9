/*
 * Opens registry keys, reads and writes their values, and remembers the last value read. A key is
 * reached from a parent record, beginning with one of the shared root records, and its path text
 * grows by one step with each level opened. Reading and writing need an open handle. A successful
 * read into the record sets size and kind together, and the token lookup builds on such a read.
 */
#include "core/system/TRegistryKey.h"

#include <cassert>
#include <cstdio>
#include <cstring>

TRegistryKey::~TRegistryKey()
{
    Close();
}

TRegistryKey& TRegistryKey::Root(TRegistryRoot rootHandle)
{
    static TRegistryKey roots[7];
    const TRegistryHandle index = rootHandle - RegistryClassesRoot;
    assert(index < 7 && "a predefined root");
    TRegistryKey& record = roots[index];
    // A zero handle marks a record not yet requested. Its path stays empty, which Open takes as
    // the sign of a root.
    if (!record.handle)
    {
        record.handle = rootHandle;
        record.root = rootHandle;
    }
    return record;
}

TRegistryHandle TRegistryKey::Open(const TRegistryKey& parent, const char* subKey, int create)
{
    if (!subKey)
        subKey = "";
    // Taken before Close, because parent may be this very record, whose handle Close sets to 0.
    const TRegistryHandle parentHandle = parent.handle;
    const TRegistryHandle parentRoot = parent.root;
    char newPath[PathSize];
    const bool underRoot = parent.path[0] == 0;
    // snprintf returns the length the whole text needs, so 1023 characters fit and 1024 do not.
    // "A" below a root gives "A"; "B" below that gives "A\B".
    const bool fits = snprintf(newPath, sizeof(newPath), "%s%s%s", parent.path, underRoot ? "" : "\\", subKey) <
                      static_cast<int>(sizeof(newPath));

    TRegistryHandle opened = 0;
    if (fits && parentHandle)
    {
        if (RegistryOpenKey(parentHandle, subKey, &opened) != RegistryDone)
        {
            opened = 0;
            if (create && RegistryCreateKey(parentHandle, subKey, &opened) != RegistryDone)
                opened = 0;
        }
    }
    Close();
    if (!opened)
        return 0;
    handle = opened;
    root = parentRoot;
    memcpy(path, newPath, sizeof(path));
    return handle;
}

void TRegistryKey::Close()
{
    if (handle)
        RegistryCloseKey(handle);
    handle = 0;
}

int TRegistryKey::ReadValue(const char* name)
{
    if (!handle)
        return 1;
    memset(value, 0, ClearedSize);
    uint32_t type = 0;
    uint32_t read = ValueBufferSize;
    // read goes in as the buffer's capacity and comes back as the value's size; size and kind
    // change only on success.
    if (RegistryQueryValue(handle, name, &type, value, &read) != RegistryDone)
        return 2;
    size = static_cast<int32_t>(read);
    kind = KindOfType(type);
    return 0;
}

int TRegistryKey::ReadValue(const char* name, void* buffer, int32_t* bufferSize)
{
    uint32_t type = 0;
    uint32_t needed = 0;
    if (!handle || RegistryQueryValue(handle, name, &type, nullptr, &needed) != RegistryDone)
        return 1;
    // The sign is tested first, as a negative size would turn into a huge unsigned one.
    if (*bufferSize < 0 || static_cast<uint32_t>(*bufferSize) < needed)
        return 2;
    uint32_t read = static_cast<uint32_t>(*bufferSize);
    if (RegistryQueryValue(handle, name, &type, buffer, &read) != RegistryDone)
        return read > static_cast<uint32_t>(*bufferSize) ? 2 : 1; // changed meanwhile
    *bufferSize = static_cast<int32_t>(read);
    size = static_cast<int32_t>(read);
    kind = KindOfType(type);
    return 0;
}

int TRegistryKey::WriteValue(const char* name, uint32_t type, const void* data, int32_t dataSize)
{
    if (!handle)
        return 1;
    if (dataSize < 0 || RegistrySetValue(handle, name, type, data, static_cast<uint32_t>(dataSize)) != RegistryDone)
        return 2;
    return 0;
}

int64_t TRegistryKey::GetSecurityToken()
{
    if (ReadValue("SecurityToken") != 0 || kind != RegistryKindQword || size != 8)
        return 0;
    uint64_t token = 0;
    // The lowest byte is stored first, so the loop starts at the top one: bytes 1, 2 and six zeros
    // give 2 * 256 + 1 = 513.
    for (int i = 7; i >= 0; --i)
        token = token << 8 | value[i];
    return static_cast<int64_t>(token);
}

int TRegistryKey::KindOfType(uint32_t type)
{
    switch (type)
    {
    case RegistryTypeNone: return RegistryKindNone;
    case RegistryTypeString: return RegistryKindString;
    case RegistryTypeBinary: return RegistryKindBinary;
    case RegistryTypeDword:
    case RegistryTypeDwordBigEndian: return RegistryKindDword;
    case RegistryTypeQword: return RegistryKindQword;
    case RegistryTypeMultiString: return RegistryKindMultiString;
    case RegistryTypeLink: return RegistryKindLink;
    default: return RegistryKindOther;
    }
}
