#pragma once
// Creating and deleting folder trees. Paths accept '/' and '\' as
// separators; 16-bit paths are UTF-16 and reach the system as UTF-8.

// Creates every folder of the path up to its last separator; the part after
// it names a file and is not created ("a/b/c.txt" makes a and a/b; "a/b/"
// makes both). Each folder made is logged ("Creating '%s'").
enum TDirectoryCreateResult
{
    DirectoryCreateDone = 0,
    DirectoryCreatePathTooLong = 1,
    DirectoryCreateFailed = 2, // a folder could not be made, or a part is a file
};

int __DirectoryCreate(const char* path);
int __DirectoryCreate(const char16_t* path);

// Deletes a folder with everything in it. Read-only entries are made
// writable first. Symbolic links are deleted, never followed.
enum TDirectoryDeleteResult
{
    DirectoryDeleteDone = 0,
    DirectoryDeleteFolderRemains = 1,  // the folder itself could not be removed
    DirectoryDeleteNotAFolder = 2,     // the path does not exist or is not a folder
    DirectoryDeleteNotWritable = 3,    // a read-only entry could not be made writable
    DirectoryDeleteSubfolderFailed = 4,
    DirectoryDeleteFileFailed = 5,
    DirectoryDeleteEntryVanished = 6,  // an entry disappeared during the walk
};

int __DirectoryDelete(const char16_t* path);
int __DirectoryDelete(const char* path);

// Longest path __DirectoryCreate takes, terminator included.
constexpr int DirectoryPathSize = 2047;
