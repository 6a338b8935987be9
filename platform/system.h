#ifndef PLATFORM_SYSTEM_H
#define PLATFORM_SYSTEM_H
/*
 * Small services of the operating system that need no backend.
 */
#include <string>

// Power status: -1 on mains power, 0 to 100 the battery percentage, -2 unknown.
int Platform_GetPowerStatus();

// The platform's version, for the start-up's DPI step.
void Platform_GetVersion(unsigned* major, unsigned* minor);

// Looks up a function of a system library by name. Windows libraries do not
// exist here, so the look-up finds nothing and the caller takes its
// not-found path.
void* Platform_FindSystemFunction(const char* library, const char* function);

// Total and free memory in kilobytes, for the start-up log.
void Platform_GetMemoryStatus(unsigned long* totalK, unsigned long* freeK);

// Text conversions. Single-byte texts are in the game's code page
// (Windows-1252); wide strings hold code points.
std::wstring AnsiToWide(const std::string& s);
std::string WideToAnsi(const std::wstring& s); // characters outside the code page become '?'
std::string WideToUtf8(const std::wstring& s);
std::wstring Utf8ToWide(const std::string& s);

#endif
