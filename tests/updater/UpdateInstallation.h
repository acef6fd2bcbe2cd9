#pragma once
// Test helpers for applying updates in a temporary installation folder: the
// actions of each kind with their payloads and checksums, and a snapshot of
// every file and folder to tell what an update changed.

#include "RepositoryWriter.h"
#include "UpdateDataWriter.h"

#include <map>
#include <string>
#include <vector>

uint32_t Checksum(const TBytes& bytes);

TTestAction WholeFileAction(const std::string& path, const TBytes& content);
// Accepts the old size; the item rebuilds the new bytes from the old ones.
TTestAction FilePatchAction(const std::string& path, const TBytes& oldContent, const TBytes& newContent);
TTestAction DeleteAction(const std::string& path);
TTestAction CheckAction(const std::string& path, int32_t size1, int32_t size2);
// Kind 4 or 5 from the stored old repository to the stored new one.
TTestAction RepositoryAction(int kind, const std::string& path, const TTestRepository& oldRepository,
                             const TTestRepository& newRepository, const std::vector<TTestPair>& pairs);

// The repository's bytes as stored: plain, or packed.
TBytes StoredRepository(const TTestRepository& repository);

// Every file (path to contents) and folder (path to "<folder>") under the
// current folder, but the log.
std::map<std::string, std::string> Snapshot(bool withUpdateFolder = true);

// The payload of an update, as downloaded.
TBytes UpdatePayload(const TTestUpdate& update);
