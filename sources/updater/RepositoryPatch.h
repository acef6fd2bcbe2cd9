#pragma once
// The repository patch: rebuilds the new version of an engine repository
// from the installed one, entry by entry.
//
// Its payload: two words not used, the new 72-byte header, the new entry
// count N (at most 65,535), the N new 24-byte table records, N 12-byte pairs
// (new entry index, old entry index or byte count, kind: 0 copy the old
// entry, 1 take new bytes from the payload, 2 binary-patch the old entry),
// then per pair its new bytes or binary patch item, and, when the new header
// has a tail block, one binary patch item for it.
//
// The new repository is the new header, the entry data in pair order, N and
// the new records, then the tail block. It is built in the work file
// "<new path>.decomp"; a new header flagged plain (8) has the work file put
// in place of the new path, any other has it packed into an "INDA" file
// there, the work file staying beside it. The new path itself only ever
// changes by a rename of a whole, flushed file.

class TStream;

// The longest work buffer kept between entries.
constexpr int RepositoryWorkBufferSize = 1048575;
constexpr int RepositoryMaxEntries = 65535;

// 0, or urInvalidUpdateData with an error logged when the old repository
// cannot be read or is not valid, the payload is inconsistent with itself or
// with the old repository (indices outside a table, offsets and sizes outside
// the old data, a corrupt binary patch item, too many entries), or the new
// file cannot be written. Reports progress stage 1 while a packed old
// repository is unpacked, 2 per pair and during the tail patch, 3 while the
// new file is packed.
int _MakeRepositoryPatch(TStream* patch, const char* oldPath, const char* newPath);

// Progress hooks of unpacking and packing: stage 1 and 3 with fraction x 100.
void __OnDecompressProgress(int phase, float fraction);
void __OnCompressProgress(int phase, float fraction);
