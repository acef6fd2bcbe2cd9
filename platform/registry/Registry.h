#pragma once
// The registry stand-in: a tree of keys under seven predefined roots, each key
// holding named values of a type, kept in the file "registry" of the folder
// "quellary" under the user's configuration folder ($XDG_CONFIG_HOME when it
// is an absolute path, else $HOME/.config). Every call reads the file as it
// is now and every change rewrites it whole (under a lock file, replaced by
// rename), so several processes share one registry. Key paths are separated
// by '\'; key and value names compare without regard to ASCII case and keep
// the case they were made with. Safe to call from any thread.

#include <cstdint>
#include <string>

using TRegistryHandle = uintptr_t;

// The predefined roots; they are always open.
enum TRegistryRoot : TRegistryHandle
{
    RegistryClassesRoot = 0x80000000,
    RegistryCurrentUser = 0x80000001,
    RegistryLocalMachine = 0x80000002,
    RegistryUsers = 0x80000003,
    RegistryPerformanceData = 0x80000004,
    RegistryCurrentConfig = 0x80000005,
    RegistryDynamicData = 0x80000006,
};

// Value types; the data is kept as the bytes given, whatever the type.
enum TRegistryValueType : uint32_t
{
    RegistryTypeNone = 0,
    RegistryTypeString = 1,
    RegistryTypeExpandString = 2,
    RegistryTypeBinary = 3,
    RegistryTypeDword = 4,
    RegistryTypeDwordBigEndian = 5,
    RegistryTypeLink = 6,
    RegistryTypeMultiString = 7,
    RegistryTypeResourceList = 8,
    RegistryTypeFullResourceDescriptor = 9,
    RegistryTypeResourceRequirementsList = 10,
    RegistryTypeQword = 11,
};

enum TRegistryResult
{
    RegistryDone = 0,
    RegistryNotFound = 1,
    RegistryMoreData = 2,      // the caller's buffer is smaller than the value
    RegistryInvalidHandle = 3, // not an open key, or a root where none may be
    RegistryStoreFailed = 4,   // no configuration folder, or the file cannot be written
};

// Opens an existing key below parent (a root or an open key); an empty
// sub-key opens the parent again. The handle is closed with RegistryCloseKey.
int RegistryOpenKey(TRegistryHandle parent, const char* subKey, TRegistryHandle* key);
// Opens a key, creating it and every missing key above it first.
int RegistryCreateKey(TRegistryHandle parent, const char* subKey, TRegistryHandle* key);
int RegistryCloseKey(TRegistryHandle key);

// Reads a value: its type and size, and its bytes when data is not null and
// *size (the buffer's size) can hold them. A value too large for the buffer
// gives RegistryMoreData with *size set to what it needs.
int RegistryQueryValue(TRegistryHandle key, const char* name, uint32_t* type, void* data, uint32_t* size);
int RegistrySetValue(TRegistryHandle key, const char* name, uint32_t type, const void* data, uint32_t size);
int RegistryDeleteValue(TRegistryHandle key, const char* name);
// Deletes a key below parent with every key below it; roots stay.
int RegistryDeleteKey(TRegistryHandle parent, const char* subKey);

// The folder that holds the registry file; empty when none is known.
std::string RegistryStoreFolder();
