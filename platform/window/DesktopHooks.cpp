// What the core reaches of the desktop: its clipboard and its message boxes.
void __InstallDesktopHooks()
{
}

void __RemoveDesktopHooks()
{
}
