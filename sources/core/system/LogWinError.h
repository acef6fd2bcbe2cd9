#pragma once
// Reports the calling thread's last system error (errno) to the log at level
// 90 with the caller's text: "LogWinError(): error: <code>: <text>: <system
// message>". Nothing is logged when the error number is 0. Callers name the
// call that failed ("MapViewOfFile", "CreateFile", ...).

void LogWinError(const char* text);
