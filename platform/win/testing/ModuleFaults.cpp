#include "platform/win/testing/ModuleFaults.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "platform/win/Modules.h"

namespace {

using TEntries = std::map<std::string, FARPROC>;

// Each changed module (by its name in lower case, as the registry compares
// names) with its name and its entries before its first change; no entries
// when it was not registered then.
struct TSavedModule {
  std::string Name;
  std::optional<TEntries> Entries;
};

std::map<std::string, TSavedModule>& Saved() {
  static std::map<std::string, TSavedModule> saved;
  return saved;
}

void Save(const std::string& name) {
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (Saved().count(key)) return;
  std::optional<TEntries> entries;
  if (ModuleRegistry::IsRegistered(name)) entries = ModuleRegistry::Entries(name);
  Saved()[key] = TSavedModule{name, entries};
}

}  // namespace

void WithdrawModule(const std::string& name) {
  Save(name);
  ModuleRegistry::Unregister(name);
}

void WithdrawEntry(const std::string& name, const std::string& entry) {
  Save(name);
  TEntries entries = ModuleRegistry::Entries(name);
  entries.erase(entry);
  ModuleRegistry::Register(name, entries);
}

void RestoreModules() {
  for (const auto& [key, module] : Saved()) {
    if (module.Entries)
      ModuleRegistry::Register(module.Name, *module.Entries);
    else
      ModuleRegistry::Unregister(module.Name);
  }
  Saved().clear();
}
