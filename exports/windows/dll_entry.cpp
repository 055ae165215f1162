// The library's entry point. The library has nothing to set up or tear down:
// its only shared data is zero-initialised, so it is linked without the C
// runtime's start-up code and this is the whole of what loading runs.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
