#pragma once
// Reports a refusal or a warning of the SDK to its output stream, with the
// file and line of the stand-in source that made it.

#include "platform/physx/NxFoundation.h"

void ReportSdkError(NxUserOutputStream* stream, NxErrorCode code, const char* file, int line,
                    const char* format, ...) __attribute__((format(printf, 5, 6)));

#define SDK_REPORT(stream, code, ...) ReportSdkError((stream), (code), __FILE_NAME__, __LINE__, __VA_ARGS__)
