// Test entry shared by every test binary.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The leak checker sizes the dynamic TLS blocks it sees through
// __tls_get_addr (those of the GL driver the window system loads) by a guess
// at an older glibc's block header; at some heap layouts the guess reads a
// bogus range and the checker crashes at exit. Not intercepting the call
// keeps it off those blocks.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Fatal paths are tested as death tests; re-executing the binary keeps
    // them safe when a test has started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
