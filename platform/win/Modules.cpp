/*
 * Emulates loading modules by name over a registry of records, each holding a name's entry points,
 * a registered flag and load, free and reference counters. A record is made on first registration
 * and never removed, and LoadLibraryA returns a pointer to the record as its handle.
 * GetProcAddress and FreeLibrary work on that handle directly. The ModuleRegistry functions look
 * the record up by name.
 */
#include "platform/win/Modules.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

struct Module {
  std::string name;
  std::map<std::string, FARPROC> entries;
  bool registered = false;
  int loads = 0;
  int frees = 0;
  int refs = 0;
};

// Lower-cases each byte, which makes registry lookups case-insensitive for ASCII names.
// Entry-point names are matched exactly.
std::string Key(const std::string& s) {
  std::string k = s;
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}

std::map<std::string, std::unique_ptr<Module>>& Modules() {
  static std::map<std::string, std::unique_ptr<Module>> modules;
  return modules;
}

Module* Find(const std::string& name) {
  auto it = Modules().find(Key(name));
  return it == Modules().end() ? nullptr : it->second.get();
}

// Creates the record only on the first use of a name, so handles to an existing record keep
// pointing at it.
Module& Ensure(const std::string& name) {
  auto& slot = Modules()[Key(name)];
  if (!slot) {
    slot = std::make_unique<Module>();
    slot->name = name;
  }
  return *slot;
}

}  // namespace

HMODULE LoadLibraryA(const char* lpLibFileName) {
  if (!lpLibFileName) return nullptr;
  Module* m = Find(lpLibFileName);
  // Unknown and unregistered names both give null and change no counter.
  if (!m || !m->registered) return nullptr;
  ++m->loads;
  ++m->refs;
  return reinterpret_cast<HMODULE>(m);
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
  if (!hModule || !lpProcName) return nullptr;
  auto* m = reinterpret_cast<Module*>(hModule);
  // Does not check registered, so a handle taken before Unregister still resolves entries.
  auto it = m->entries.find(lpProcName);
  return it == m->entries.end() ? nullptr : it->second;
}

BOOL FreeLibrary(HMODULE hLibModule) {
  if (!hLibModule) return FALSE;
  auto* m = reinterpret_cast<Module*>(hLibModule);
  // A free with no reference held fails and is not counted.
  if (m->refs <= 0) return FALSE;
  --m->refs;
  ++m->frees;
  return TRUE;
}

namespace ModuleRegistry {

void Register(const std::string& name, const std::map<std::string, FARPROC>& entries) {
  Module& m = Ensure(name);
  m.entries = entries;
  m.registered = true;
}

void Unregister(const std::string& name) {
  // The record stays: handles given out point at it.
  if (Module* m = Find(name)) m->registered = false;
}

bool IsRegistered(const std::string& name) {
  Module* m = Find(name);
  return m && m->registered;
}

std::map<std::string, FARPROC> Entries(const std::string& name) {
  Module* m = Find(name);
  return m && m->registered ? m->entries : std::map<std::string, FARPROC>{};
}

int LoadCount(const std::string& name) {
  Module* m = Find(name);
  return m ? m->loads : 0;
}

int FreeCount(const std::string& name) {
  Module* m = Find(name);
  return m ? m->frees : 0;
}

int References(const std::string& name) {
  Module* m = Find(name);
  return m ? m->refs : 0;
}

// refs is kept, so References still reports the handles that are held.
void ResetCounters() {
  for (auto& [k, m] : Modules()) m->loads = m->frees = 0;
}

}  // namespace ModuleRegistry
