#pragma once
// TMutex: a named mutex shared by every process of the user, held from
// construction until Close (or destruction). It is a file named after the
// mutex in the temporary folder ('\' and '/' in the name become '.', ".mutex"
// is appended), locked with flock; the system releases the lock when the
// holder ends, however it ends. When another holder (in this or another
// process) has it, the mutex is not taken and AlreadyExists is true. A lock
// file that cannot be made is logged and counts as not existing, so a
// broken temporary folder never passes for a second instance.

class TMutex
{
public:
    explicit TMutex(const char* name);
    ~TMutex();
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    // True when another holder had the mutex at construction.
    bool AlreadyExists() const { return existed; }
    // Releases a held mutex.
    void Close();

private:
    int handle = -1; // the locked file, -1 when not held
    bool existed = false;
};
