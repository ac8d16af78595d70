// Modules that fail as on a system without them, for tests of the paths that
// report a missing library: made through the registry's own operations
// (platform/win/Modules.h) and undone by RestoreModules.
#pragma once

#include <string>

// The module no longer loads by name.
void WithdrawModule(const std::string& name);
// The module loads but no longer exports the entry point.
void WithdrawEntry(const std::string& name, const std::string& entry);
// Registers again, as they were before the first withdrawal, the modules
// withdrawn from or changed since the last restore.
void RestoreModules();
