/*
 * Tests a module registry behind LoadLibraryA, GetProcAddress and FreeLibrary. Names register with
 * a table of exported entry points, and loads match names without regard to case and count
 * references. Registering a name again replaces what its handles resolve, while unregistering
 * stops new loads but leaves handles already given out resolving their entries.
 */
#include <gtest/gtest.h>

#include "platform/win/Modules.h"

namespace {
// Only its address is used, compared as the exported pointer; it is never called.
int EntryA() { return 1; }
}  // namespace

TEST(Modules, LoadsByNameCaseInsensitivelyAndCountsReferences) {
  ModuleRegistry::Register("Test.dll", {{"EntryA", reinterpret_cast<FARPROC>(&EntryA)}});
  // Clears counts left by earlier tests, so LoadCount sees just the two loads below.
  ModuleRegistry::ResetCounters();
  HMODULE a = LoadLibraryA("Test.dll");
  HMODULE b = LoadLibraryA("test.DLL");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ModuleRegistry::LoadCount("TEST.dll"), 2);
  EXPECT_EQ(GetProcAddress(a, "EntryA"), reinterpret_cast<FARPROC>(&EntryA));
  EXPECT_EQ(GetProcAddress(a, "EntryB"), nullptr);
  // Re-registering with an empty table changes what the already loaded handle resolves.
  ModuleRegistry::Register("Test.dll", {});
  EXPECT_EQ(GetProcAddress(a, "EntryA"), nullptr);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
  // Two loads took two references, so the third free fails.
  EXPECT_FALSE(FreeLibrary(b));
  EXPECT_EQ(ModuleRegistry::References("Test.dll"), 0);
}

TEST(Modules, MissingModulesDoNotLoad) {
  EXPECT_EQ(LoadLibraryA("Nothing.dll"), nullptr);
  ModuleRegistry::Register("Test2.dll", {{"E", reinterpret_cast<FARPROC>(&EntryA)}});
  ModuleRegistry::Unregister("Test2.dll");
  EXPECT_EQ(LoadLibraryA("Test2.dll"), nullptr);
  ModuleRegistry::Register("Test2.dll", {{"E", reinterpret_cast<FARPROC>(&EntryA)}});
  HMODULE m = LoadLibraryA("Test2.dll");
  EXPECT_NE(m, nullptr);
  FreeLibrary(m);
}

TEST(Modules, UnregisteredModuleKeepsTheHandlesGivenOut) {
  ModuleRegistry::Register("Test3.dll", {{"E", reinterpret_cast<FARPROC>(&EntryA)}});
  ModuleRegistry::ResetCounters();
  HMODULE held = LoadLibraryA("Test3.dll");
  ASSERT_NE(held, nullptr);
  ModuleRegistry::Unregister("test3.dll");
  EXPECT_FALSE(ModuleRegistry::IsRegistered("Test3.dll"));
  EXPECT_TRUE(ModuleRegistry::Entries("Test3.dll").empty());
  EXPECT_EQ(LoadLibraryA("Test3.dll"), nullptr);
  // The handle taken before Unregister still resolves its old entry.
  EXPECT_EQ(GetProcAddress(held, "E"), reinterpret_cast<FARPROC>(&EntryA));
  EXPECT_EQ(ModuleRegistry::LoadCount("Test3.dll"), 1);
  EXPECT_TRUE(FreeLibrary(held));
  EXPECT_EQ(ModuleRegistry::References("Test3.dll"), 0);
  // Registered again, even with nothing to export, it loads.
  ModuleRegistry::Register("Test3.dll", {});
  HMODULE empty = LoadLibraryA("Test3.dll");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GetProcAddress(empty, "E"), nullptr);
  FreeLibrary(empty);
}
