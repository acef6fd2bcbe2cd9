#pragma once
// TMemoryMappedStream: a stream over a mapped view of a whole existing file,
// or of an existing named shared-memory object. Names of more than 7
// characters beginning "Global\" or "Local\" name shared memory (see
// __SharedMemoryName); any other name is a file path used as given (no
// folder prefix, no file-system lock). The size is the mapped region's in
// whole pages, so it may exceed the file's length; those bytes read as 0.
// The view never grows: writing past its end is fatal ("unable to grow
// memory mapped file"). System failures are logged through LogWinError.

#include "core/stream/TStream.h"

#include <cstdint>

enum TMemoryMappedStreamFlags
{
    MappedStreamRead = 0x01,
    MappedStreamWrite = 0x02,
};

enum TMemoryMappedStreamOpenResult
{
    MappedStreamOpened = 0,
    MappedStreamFileFailed = 1,
    MappedStreamMappingFailed = 2,
    MappedStreamViewFailed = 3, // the stream is closed again
};

// The shared-memory object a "Global\" or "Local\" name stands for: "/" + the
// name with '\' and '/' replaced by '.' ("Global\Brenmarsh.Data" gives
// "/Global.Brenmarsh.Data"). Programs that create such an object use this
// name. False when the result does not fit (capacity includes the zero).
bool __SharedMemoryName(const char* name, char* buffer, int capacity);

class TMemoryMappedStream : public TStream
{
public:
    TMemoryMappedStream() = default;
    ~TMemoryMappedStream() override;
    TMemoryMappedStream(const TMemoryMappedStream&) = delete;
    TMemoryMappedStream& operator=(const TMemoryMappedStream&) = delete;

    // A TMemoryMappedStreamOpenResult; flags are TMemoryMappedStreamFlags.
    int Open(TName name, int flags) override;
    int Close() override;
    int IsOpen() override { return base != nullptr; }
    int Read(void* data, int size) override;
    // Writes inside the view; fatal past its end, or when the stream was not
    // opened for writing (the view is read-only then).
    int Write(const void* data, int size) override;
    // 0, or 1 when the position would fall below 0.
    int Seek(int offset, int origin) override;
    int GetPosition() override { return position; }
    int GetSize() override { return size; }

    // The view at an offset, or null outside it.
    uint8_t* GetBuffer(int offset);
    TName GetName() const { return name; }

private:
    TName name;
    int32_t flags = 0;
    int fileHandle = -1;
    int mappingHandle = -1; // the shared-memory object, for named mappings
    int32_t position = 0;
    int32_t size = 0;
    uint8_t* base = nullptr;
};
