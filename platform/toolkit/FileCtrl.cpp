/*
 * File, directory, drive and filter list controls that can be linked to one another. A directory
 * list passes each new directory to its linked file list, and a filter combo box passes its chosen
 * mask to its linked file list. A file list writes the selected name, or its mask when nothing is
 * selected, into its linked edit. Each link registers a free notification, so the pointer is
 * cleared when the linked component is freed. Setting a directory changes the process's current
 * directory and rebuilds the list.
 */
#include "platform/toolkit/FileCtrl.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/QtBridge.h"

namespace {

// Empty parts are kept, so the part count is always the separator count plus one: "a;;b" gives
// "a", "", "b", and "" gives one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  return parts;
}

// Changes the current directory, as the runtime's ChDir does; a failure
// raises the runtime's text for what went wrong.
std::string ChangeDir(const std::string& Dir) {
  // A nonzero result is an error code. The returned value is whatever GetCurrentDir reports
  // afterwards, not the argument as passed.
  if (const int error = ChangeCurrentDir(Dir)) throw EInOutError(error);
  return GetCurrentDir();
}

// A separator is added only when Dir does not already end in either slash: "/data/" and "a" give
// "/data/a".
std::string JoinPath(const std::string& Dir, const std::string& Name) {
  if (!Dir.empty() && (Dir.back() == '\\' || Dir.back() == '/')) return Dir + Name;
  return Dir + "\\" + Name;
}

}  // namespace

// ---------------------------------------------------------------------------
// TFileListBox

TFileListBox::TFileListBox(TComponent* AOwner) : TCustomListBox(AOwner), FDirectory(GetCurrentDir()) {
  // The list is filled from the current directory at once, so it is never shown empty before its
  // first SetDirectory.
  ReadFileNames();
}

void TFileListBox::SetDirectory(const std::string& Value) {
  FDirectory = ChangeDir(Value);
  ReadFileNames();
}

void TFileListBox::SetMask(const std::string& Value) {
  FMask = Value;
  ReadFileNames();
}

void TFileListBox::Update() { ReadFileNames(); }

void TFileListBox::ReadFileNames() {
  // An empty mask means every file. "*.*" becomes "*" so that names without a dot match too:
  // "*.map;*.*" yields {"*.map", "*"}.
  std::vector<std::string> masks = Split(FMask.empty() ? std::string("*") : FMask, ';');
  for (std::string& m : masks)
    if (m == "*.*") m = "*";
  // All files are listed and each is kept if any non-empty mask matches, so the empty parts left
  // by ";;" or a trailing ";" match nothing.
  std::vector<std::string> names = ListFiles(FDirectory, "*");
  Items()->Clear();
  for (const std::string& n : names)
    if (std::any_of(masks.begin(), masks.end(), [&](const std::string& m) { return !m.empty() && MatchesMask(n, m); }))
      Items()->Add(n);
  // The selection is cleared and Change runs, so a linked edit shows the mask again after every
  // reread.
  SetItemIndex(-1);
  Change();
}

std::string TFileListBox::FileName() const {
  const int i = ItemIndex();
  // An empty string means no selected item. Change relies on this to show the mask instead.
  if (i < 0 || i >= Items()->Count() || !Selected(i)) return std::string();
  return JoinPath(FDirectory, Items()->Strings(i));
}

void TFileListBox::SetFileName(const std::string& Value) {
  std::string name = ExtractFileName(Value);
  // "/data/maps/a.map" gives the name "a.map" and the directory "/data/maps/", trimmed to
  // "/data/maps". The size check keeps "/" whole. The directory is changed, and the list reread,
  // before the name is looked up.
  if (name.size() < Value.size()) {
    std::string dir = Value.substr(0, Value.size() - name.size());
    if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    SetDirectory(dir);
  }
  SetItemIndex(Items()->IndexOf(name));
  Change();
}

void TFileListBox::SetFileEdit(TEdit* Value) {
  // The notification moves from the old edit to the new one, so Notification clears FFileEdit only
  // for the edit actually linked.
  if (FFileEdit) FFileEdit->RemoveFreeNotification(this);
  FFileEdit = Value;
  if (FFileEdit) {
    FFileEdit->FreeNotification(this);
    Change();
  }
}

void TFileListBox::Click() {
  if (InMouseUp()) return;
  // The base Click runs user handlers that may free this list, so Change runs only if it is still
  // alive.
  const TControlRef self(this);
  TCustomListBox::Click();
  if (self.Alive()) Change();
}

void TFileListBox::Change() {
  if (FFileEdit) {
    const std::string file = FileName();
    // With nothing selected the edit shows the mask, for example "*.map". Otherwise it shows only
    // the name part, without the directory.
    FFileEdit->SetText(file.empty() ? FMask : ExtractFileName(file));
    FFileEdit->SelectAll();
  }
  if (OnChange) OnChange(this);
}

void TFileListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFileEdit) FFileEdit = nullptr;
}

// ---------------------------------------------------------------------------
// TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TCustomListBox(AOwner), FDirectory(GetCurrentDir()) {
  BuildList();
}

void TDirectoryListBox::SetDirectory(const std::string& Value) {
  FDirectory = ChangeDir(Value);
  BuildList();
  if (FFileList) FFileList->SetDirectory(FDirectory);
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::BuildList() {
  FParts.clear();
  // "/home/u" gives FParts {"/", "home", "u"}. The items are those parts followed by the
  // subdirectories, and index 2, the current directory, is selected.
  FParts.push_back("/");
  for (const std::string& p : Split(FDirectory, '/'))
    if (!p.empty()) FParts.push_back(p);
  Items()->Clear();
  for (const std::string& p : FParts) Items()->Add(p);
  for (const std::string& d : ListDirectories(FDirectory)) Items()->Add(d);
  SetItemIndex(static_cast<int>(FParts.size()) - 1);
}

std::string TDirectoryListBox::GetItemPath(int Index) const {
  const int level = static_cast<int>(FParts.size()) - 1;
  if (Index < 0 || Index >= Items()->Count()) return std::string();
  // Items past the current level are subdirectories joined onto FDirectory. The others are rebuilt
  // from parts 1..Index: index 1 gives "/home", and index 0 gives "/".
  if (Index > level) return JoinPath(FDirectory, Items()->Strings(Index));
  std::string path;
  for (int i = 1; i <= Index; ++i) path += "/" + FParts[static_cast<size_t>(i)];
  return path.empty() ? std::string("/") : path;
}

void TDirectoryListBox::OpenCurrent() {
  const std::string path = GetItemPath(ItemIndex());
  if (!path.empty()) SetDirectory(path);
}

void TDirectoryListBox::DblClick() {
  const TControlRef self(this);
  TCustomListBox::DblClick();
  if (self.Alive()) OpenCurrent();
}

void TDirectoryListBox::KeyPress(char& Key) {
  TCustomListBox::KeyPress(Key);
  // Enter opens the selected item. Key is zeroed so the key is not handled further.
  if (Key == '\r') {
    OpenCurrent();
    Key = 0;
  }
}

void TDirectoryListBox::SetFileList(TFileListBox* Value) {
  if (FFileList) FFileList->RemoveFreeNotification(this);
  FFileList = Value;
  if (FFileList) {
    FFileList->FreeNotification(this);
    // Linking immediately moves the file list to this list's directory.
    FFileList->SetDirectory(FDirectory);
  }
}

void TDirectoryListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFileList) FFileList = nullptr;
}

// ---------------------------------------------------------------------------
// TDriveComboBox

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  SetStyle(csDropDownList);
  Items()->Add("/");
  SetItemIndex(0);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* Value) {
  if (FDirList) FDirList->RemoveFreeNotification(this);
  FDirList = Value;
  if (FDirList) FDirList->FreeNotification(this);
}

void TDriveComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDirList) FDirList = nullptr;
}

// ---------------------------------------------------------------------------
// TFilterComboBox

TFilterComboBox::TFilterComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  SetStyle(csDropDownList);
  SetFilter("All files (*.*)|*.*");
}

void TFilterComboBox::SetFilter(const std::string& Value) {
  FFilter = Value;
  FMasks.clear();
  Items()->Clear();
  std::vector<std::string> parts = Split(Value, '|');
  // Parts are taken in caption/mask pairs: "Maps|*.map|All|*.*" gives the items "Maps" and "All"
  // with the masks "*.map" and "*.*". An odd last part is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    Items()->Add(parts[i]);
    FMasks.push_back(parts[i + 1]);
  }
  SetItemIndex(Items()->Count() > 0 ? 0 : -1);
}

std::string TFilterComboBox::Mask() const {
  const int i = ItemIndex();
  // Without a valid selection the mask is "*.*", which the file list reads as every file.
  if (i < 0 || i >= static_cast<int>(FMasks.size())) return "*.*";
  return FMasks[static_cast<size_t>(i)];
}

void TFilterComboBox::SetFileList(TFileListBox* Value) {
  if (FFileList) FFileList->RemoveFreeNotification(this);
  FFileList = Value;
  if (FFileList) FFileList->FreeNotification(this);
}

void TFilterComboBox::Change() {
  // The mask reaches the file list before the base Change runs the change handlers.
  if (FFileList) FFileList->SetMask(Mask());
  TComboBox::Change();
}

void TFilterComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFileList) FFileList = nullptr;
}
