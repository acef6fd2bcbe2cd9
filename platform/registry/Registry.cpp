/*
 * Serves registry calls by turning a handle into a root and a path and running a small function on
 * a store freshly loaded from the file. Read loads it under a shared file lock, Change under an
 * exclusive one that it keeps until the store is written back. Open handles belong to this process
 * alone, in a table guarded by registryLock; Resolve and AddOpenKey rely on their caller holding
 * it. An open key is just a path, so if the key is deleted meanwhile, later value calls on its
 * handle report that it is not found.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/TRegistryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Holds a path rather than a pointer into a store, since a store lives only for one Read or
// Change.
struct TOpenKey
{
    uint32_t root;
    std::string path;
};

// Open keys of this process, and the lock that also keeps this process's
// threads from interleaving their read-change-write passes.
std::mutex registryLock;
std::map<TRegistryHandle, TOpenKey> openKeys;
TRegistryHandle nextHandle = 1;

bool IsRoot(TRegistryHandle handle)
{
    return handle >= RegistryClassesRoot && handle <= RegistryDynamicData;
}

// The key a handle stands for; false for an unknown handle.
bool Resolve(TRegistryHandle handle, TOpenKey* key)
{
    if (IsRoot(handle))
    {
        *key = TOpenKey{static_cast<uint32_t>(handle), ""};
        return true;
    }
    const auto found = openKeys.find(handle);
    if (found == openKeys.end())
        return false;
    *key = found->second;
    return true;
}

TRegistryHandle AddOpenKey(const TOpenKey& key)
{
    // Numbers run from 1 and wrap before 0x80000000, so a handle from here is never 0 and never
    // taken for a root.
    TRegistryHandle handle = nextHandle++;
    if (nextHandle >= RegistryClassesRoot)
        nextHandle = 1;
    openKeys[handle] = key;
    return handle;
}

// The lock file serialises processes: shared while reading, exclusive while
// changing. Closing the descriptor releases it.
class TFileLock
{
public:
    // The lock sits on a file of its own because Save replaces "registry" by rename, and a lock on
    // the replaced file would not cover its successor.
    TFileLock(const std::filesystem::path& folder, bool exclusive)
    {
        std::error_code ignored;
        // A reader does not create the folder; if it is missing, the open below fails, Held is
        // false and Read goes on with an empty store.
        if (exclusive)
            std::filesystem::create_directories(folder, ignored);
        descriptor = open((folder / "registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor >= 0)
        {
            // A signal can interrupt the wait, so it is tried again.
            while (flock(descriptor, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR)
            {
            }
        }
    }
    ~TFileLock()
    {
        if (descriptor >= 0)
            close(descriptor);
    }
    bool Held() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};

// A missing file gives empty text, which Parse turns into an empty store.
void Load(const std::filesystem::path& folder, TRegistryStore* store)
{
    std::ifstream file(folder / "registry", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    store->Parse(text.str());
}

// Writes beside the old file and renames over it, so that a failed write leaves the old content in
// place. The inner block closes the stream before the rename.
bool Save(const std::filesystem::path& folder, const TRegistryStore& store)
{
    const std::filesystem::path file = folder / "registry";
    const std::filesystem::path next = folder / "registry.new";
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out << store.Text();
        // Flushing first brings a write error, such as a full disk, to light in the test below.
        out.flush();
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(next, file, error);
    return !error;
}

// Reads the store, lets change alter it, and writes it back when change
// returns RegistryDone and reports a change.
template <class TChange>
int Change(TChange change)
{
    const std::string folder = RegistryStoreFolder();
    if (folder.empty())
        return RegistryStoreFailed;
    TFileLock lock(folder, true);
    if (!lock.Held())
        return RegistryStoreFailed;
    TRegistryStore store;
    Load(folder, &store);
    bool changed = false;
    const int result = change(store, changed);
    // A refused or unchanged pass writes nothing; whatever change did to this store is dropped
    // with it.
    if (result == RegistryDone && changed && !Save(folder, store))
        return RegistryStoreFailed;
    return result;
}

// Without a folder or a lock file, read sees an empty store, so lookups report not found rather
// than a store failure.
template <class TRead>
int Read(TRead read)
{
    const std::string folder = RegistryStoreFolder();
    TRegistryStore store;
    if (!folder.empty())
    {
        TFileLock lock(folder, false);
        if (lock.Held())
            Load(folder, &store);
    }
    return read(store);
}

} // namespace

std::string RegistryStoreFolder()
{
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/quellary";
    const char* home = getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/quellary";
    return "";
}

int RegistryOpenKey(TRegistryHandle parent, const char* subKey, TRegistryHandle* key)
{
    std::lock_guard<std::mutex> guard(registryLock);
    TOpenKey base;
    if (!Resolve(parent, &base))
        return RegistryInvalidHandle;
    const TOpenKey target{base.root, TRegistryStore::JoinPath(base.path, subKey ? subKey : "")};
    // The path is empty only for a root itself, which needs no entry in the store to be opened.
    const int result = target.path.empty() ? RegistryDone : Read([&](TRegistryStore& store) {
        return store.FindKey(target.root, target.path) ? RegistryDone : RegistryNotFound;
    });
    if (result == RegistryDone)
        *key = AddOpenKey(target);
    return result;
}

int RegistryCreateKey(TRegistryHandle parent, const char* subKey, TRegistryHandle* key)
{
    std::lock_guard<std::mutex> guard(registryLock);
    TOpenKey base;
    if (!Resolve(parent, &base))
        return RegistryInvalidHandle;
    const TOpenKey target{base.root, TRegistryStore::JoinPath(base.path, subKey ? subKey : "")};
    const int result = target.path.empty() ? RegistryDone : Change([&](TRegistryStore& store, bool& changed) {
        // Must be tested before MakeKey, after which the key is there in either case; an existing
        // key then leaves the file unwritten.
        changed = store.FindKey(target.root, target.path) == nullptr;
        store.MakeKey(target.root, target.path);
        return RegistryDone;
    });
    if (result == RegistryDone)
        *key = AddOpenKey(target);
    return result;
}

int RegistryCloseKey(TRegistryHandle key)
{
    std::lock_guard<std::mutex> guard(registryLock);
    // Roots are not in the table, so closing one succeeds and does nothing.
    if (IsRoot(key))
        return RegistryDone;
    return openKeys.erase(key) ? RegistryDone : RegistryInvalidHandle;
}

int RegistryQueryValue(TRegistryHandle key, const char* name, uint32_t* type, void* data, uint32_t* size)
{
    std::lock_guard<std::mutex> guard(registryLock);
    TOpenKey target;
    if (!Resolve(key, &target))
        return RegistryInvalidHandle;
    return Read([&](TRegistryStore& store) {
        TRegistryKeyData* found = store.FindKey(target.root, target.path);
        TRegistryValueData* value = found ? TRegistryStore::FindValue(*found, name ? name : "") : nullptr;
        if (!value)
            return RegistryNotFound;
        if (type)
            *type = value->type;
        const uint32_t needed = static_cast<uint32_t>(value->data.size());
        // The capacity is taken before *size is overwritten. With an 8-byte value and *size 4, the
        // caller gets *size 8, RegistryMoreData and no bytes; with null data the same call gives
        // RegistryDone.
        const uint32_t capacity = size ? *size : 0;
        if (size)
            *size = needed;
        if (!data)
            return RegistryDone;
        if (!size || capacity < needed)
            return RegistryMoreData;
        if (needed > 0)
            std::copy(value->data.begin(), value->data.end(), static_cast<uint8_t*>(data));
        return RegistryDone;
    });
}

int RegistrySetValue(TRegistryHandle key, const char* name, uint32_t type, const void* data, uint32_t size)
{
    std::lock_guard<std::mutex> guard(registryLock);
    TOpenKey target;
    // Null data is allowed for size 0, which stores an empty value.
    if (!Resolve(key, &target) || (size > 0 && !data))
        return RegistryInvalidHandle;
    return Change([&](TRegistryStore& store, bool& changed) {
        TRegistryKeyData* found = store.FindKey(target.root, target.path);
        if (!found && target.path.empty())
            found = &store.MakeKey(target.root, ""); // a root always exists
        if (!found)
            return RegistryNotFound;
        TRegistryValueData* value = TRegistryStore::FindValue(*found, name ? name : "");
        // An existing value keeps its stored spelling; only its type and data are replaced.
        if (!value)
        {
            found->values.push_back(TRegistryValueData{name ? name : "", 0, {}});
            value = &found->values.back();
        }
        value->type = type;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        value->data.assign(bytes, bytes + size);
        changed = true;
        return RegistryDone;
    });
}

int RegistryDeleteValue(TRegistryHandle key, const char* name)
{
    std::lock_guard<std::mutex> guard(registryLock);
    TOpenKey target;
    if (!Resolve(key, &target))
        return RegistryInvalidHandle;
    return Change([&](TRegistryStore& store, bool& changed) {
        TRegistryKeyData* found = store.FindKey(target.root, target.path);
        TRegistryValueData* value = found ? TRegistryStore::FindValue(*found, name ? name : "") : nullptr;
        if (!value)
            return RegistryNotFound;
        // FindValue returns a pointer into this vector, so subtracting data() gives the index to
        // erase.
        found->values.erase(found->values.begin() + (value - found->values.data()));
        changed = true;
        return RegistryDone;
    });
}

int RegistryDeleteKey(TRegistryHandle parent, const char* subKey)
{
    std::lock_guard<std::mutex> guard(registryLock);
    TOpenKey base;
    if (!Resolve(parent, &base))
        return RegistryInvalidHandle;
    const TOpenKey target{base.root, TRegistryStore::JoinPath(base.path, subKey ? subKey : "")};
    // Only a root gives an empty path. An empty sub-key on an open key below a root deletes that
    // key itself.
    if (target.path.empty())
        return RegistryInvalidHandle;
    return Change([&](TRegistryStore& store, bool& changed) {
        changed = store.RemoveKey(target.root, target.path);
        return changed ? RegistryDone : RegistryNotFound;
    });
}
