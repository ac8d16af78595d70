// Loading of our own modules by name, as the programs bind the DirectX
// libraries at run time: LoadLibraryA/GetProcAddress/FreeLibrary over a registry
// that each stand-in fills with its entry points. Names compare case-insensitively.
#pragma once

#include <map>
#include <string>

#include "platform/win/Types.h"

HMODULE LoadLibraryA(const char* lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);

namespace ModuleRegistry {

// Registers (or replaces) a module with its exported entry points. A
// registered module loads by name, even one that exports nothing.
void Register(const std::string& name, const std::map<std::string, FARPROC>& entries);
// Takes a module out of the registry: it no longer loads by name. Handles
// already given out stay valid, with the entries they had, until freed; the
// counters are kept.
void Unregister(const std::string& name);
bool IsRegistered(const std::string& name);
// The entry points a registered module exports (none for an unknown or
// unregistered one).
std::map<std::string, FARPROC> Entries(const std::string& name);

// How often a module was loaded by LoadLibraryA and freed by FreeLibrary, and
// how many references are held now.
int LoadCount(const std::string& name);
int FreeCount(const std::string& name);
int References(const std::string& name);

// Forgets the counters (not the registrations).
void ResetCounters();

}  // namespace ModuleRegistry
