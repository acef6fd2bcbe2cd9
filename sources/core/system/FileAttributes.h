#pragma once
// File attributes in the engine's bit mask. On this system: read-only means
// no write permission bit is set; hidden means the name begins with '.';
// folder is a directory; system and archive never occur. Links are followed.
// Paths accept '/' and '\'; 16-bit paths are UTF-16.

enum TFileAttributes
{
    FileAttributeReadOnly = 0x01,
    FileAttributeHidden = 0x02,
    FileAttributeSystem = 0x04,
    FileAttributeFolder = 0x10,
    FileAttributeArchive = 0x20,
    FileAttributeMask = 0x37,
};

// -1 when the path does not exist, 0 for a plain file, else the attributes.
int __GetFileAttributes(const char16_t* path);
int __GetFileAttributes(const char* path);

// Makes the path read-only (clears every write bit) or writable (sets the
// owner's write bit) as the read-only bit says; the other bits cannot be
// set here and are ignored. A negative value is refused. Nonzero on failure.
int __SetFileAttributes(int attributes, const char16_t* path);
int __SetFileAttributes(int attributes, const char* path);

// True when the path's attributes can be read.
bool __FileExists(const char* path);
bool __FileExists(const char16_t* path);
