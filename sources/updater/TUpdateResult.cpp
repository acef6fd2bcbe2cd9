/*
 * Turns a result code into its name through a table whose order must follow the values of
 * TUpdateResult.
 */
#include "updater/TUpdateResult.h"

namespace {

constexpr const char* Names[] = {
    "urOK",
    "urNotConnected",
    "urNoUpdate",
    "urLatestVersion",
    "urUpdateRequired",
    "urInvalidProject",
    "urInvalidVersion",
    "urInvalidUser",
    "urUnableToActivateUpdate",
    "urUpdateToCreateFile",
    "urInsufficientCredentials",
    "urServerConnectionError",
    "urServerConnectionTimeout",
    "urInvalidPacket",
    "urInvalidPacketSize",
    "urInvalidUpdateData",
    "urSecurityError",
    "urInvalidSourceFileCRC",
    "urInvalidUpdatedFileCRC",
    "urVariableRegistryKeyNotFound",
    "urVariableEnvironmentNotFound",
    "urUpdateSourceFileNotFound",
    "urUpdateSourceFileIsLocked",
    "urUpdateError",
    "",
};
// Stops the build when a code or a name is added on one side only; two swapped names would still
// pass.
static_assert(sizeof(Names) / sizeof(Names[0]) == UpdateResultCount, "one name per code");

} // namespace

const char* __UpdateResultName(int code)
{
    // Codes such as -1 or 25 give "" instead of reading outside the table.
    return code >= 0 && code < UpdateResultCount ? Names[code] : "";
}
