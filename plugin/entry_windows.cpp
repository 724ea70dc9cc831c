// Load-time entry of the Windows DLL. The plug-in exports nothing; everything starts here.
#include <windows.h>

#include "plugin/startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) vt::StartUp();
    return TRUE;
}
