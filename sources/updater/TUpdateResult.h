#pragma once
// The update program's result and status codes. Results of the update steps
// and the host's answers share them; 24 has no name (the host's reply began
// with "IP" and two blanks).

enum TUpdateResult
{
    urOK = 0,
    urNotConnected = 1,
    urNoUpdate = 2,
    urLatestVersion = 3,
    urUpdateRequired = 4,
    urInvalidProject = 5,
    urInvalidVersion = 6,
    urInvalidUser = 7,
    urUnableToActivateUpdate = 8,
    urUpdateToCreateFile = 9,
    urInsufficientCredentials = 10,
    urServerConnectionError = 11,
    urServerConnectionTimeout = 12,
    urInvalidPacket = 13,
    urInvalidPacketSize = 14,
    urInvalidUpdateData = 15,
    urSecurityError = 16,
    urInvalidSourceFileCRC = 17,
    urInvalidUpdatedFileCRC = 18,
    urVariableRegistryKeyNotFound = 19,
    urVariableEnvironmentNotFound = 20,
    urUpdateSourceFileNotFound = 21,
    urUpdateSourceFileIsLocked = 22,
    urUpdateError = 23,
    UpdateResultCount = 25,
};

// The code's name ("urOK" ...); "" for 24 and for codes outside the table.
const char* __UpdateResultName(int code);
