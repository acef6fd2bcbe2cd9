// The leak checker's suppressions for this binary: the X11 driver's D-Bus
// connection keeps a buffer that D-Bus never frees.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
