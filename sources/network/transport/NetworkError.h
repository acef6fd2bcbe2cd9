#pragma once
// _perror: where ENet's failures are told. ENet itself only answers -1 or
// null; the network unit names the call that failed and the system's reason
// and hands the text here, which logs it as a message (level 0) with the
// prefix "_perror(): ".

void _perror(const char* format, ...) __attribute__((format(printf, 1, 2)));
