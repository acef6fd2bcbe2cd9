#pragma once
// TRegistryKey: an open key of the registry (platform/registry) with the
// last value read from it. Keys are opened below a parent record: one of the
// seven root records (Root) or another open key. Reading a value keeps its
// bytes (up to 8,192), its size and its kind code (TRegistryValueKind) in
// the record.

#include "platform/registry/Registry.h"

#include <cstdint>

// Kind codes of values, as the engine stores them.
enum TRegistryValueKind
{
    RegistryKindNone = 0,
    RegistryKindBinary = 1,
    RegistryKindDword = 2, // both byte orders
    RegistryKindQword = 3,
    RegistryKindString = 4,
    RegistryKindMultiString = 5,
    RegistryKindOther = 6,
    RegistryKindLink = 7,
};

class TRegistryKey
{
public:
    static constexpr int ValueBufferSize = 8192;
    // Bytes of the value buffer cleared before each read, so that a short
    // text read is terminated.
    static constexpr int ClearedSize = 1024;
    static constexpr int PathSize = 1024;

    TRegistryKey() = default;
    ~TRegistryKey();
    TRegistryKey(const TRegistryKey&) = delete;
    TRegistryKey& operator=(const TRegistryKey&) = delete;

    // The record of a predefined root, for the whole process.
    static TRegistryKey& Root(TRegistryRoot root);

    // Closes a key held before and opens subKey below parent, creating it
    // when create is nonzero and it is missing. Returns the open handle, 0
    // on failure (also when the key's path would exceed PathSize - 1).
    TRegistryHandle Open(const TRegistryKey& parent, const char* subKey, int create);
    void Close();

    // Reads a value into the record: 0, 1 when the key is not open, 2 when
    // the value cannot be read (missing, or larger than the buffer).
    int ReadValue(const char* name);
    // Reads a value into a caller's buffer of *size bytes: 0 (and *size
    // becomes the value's size), 1 when the key is not open or the value
    // cannot be read, 2 when the buffer is smaller than the value.
    int ReadValue(const char* name, void* buffer, int32_t* size);
    // Writes a value of a registry type: 0, 1 when the key is not open, 2
    // when it cannot be written.
    int WriteValue(const char* name, uint32_t type, const void* data, int32_t size);

    // The value "SecurityToken" when it is a 64-bit value; 0 otherwise.
    int64_t GetSecurityToken();

    static int KindOfType(uint32_t type);

    TRegistryHandle Handle() const { return handle; }
    int Kind() const { return kind; }
    int32_t Size() const { return size; }
    const uint8_t* Value() const { return value; }
    const char* Path() const { return path; }
    TRegistryHandle RootHandle() const { return root; }

private:
    TRegistryHandle handle = 0;
    int32_t kind = RegistryKindNone;
    int32_t size = 0;
    // Two zeros beyond the buffer keep even a full-length text terminated.
    uint8_t value[ValueBufferSize + 2] = {};
    char path[PathSize] = {};
    TRegistryHandle root = 0;
};
