/*
 * Runs open and save file dialogs, an input box and a message box. A file dialog first goes to the
 * hook set by SetFileDialogHook, which may answer it. If no hook answers and the application is
 * driven headless, the dialog is cancelled; otherwise a Qt file dialog runs, with Filter converted
 * to Qt's form. InputBox and ShowMessage build a modal form, show it, and free it only if it is
 * still alive afterwards, also when ShowModal throws.
 */
#include "platform/toolkit/Dialogs.h"

#include <QFileDialog>
#include <algorithm>
#include <vector>

#include "platform/rtl/Cp1250.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/MessageBoxes.h"
#include "platform/toolkit/QtBridge.h"
#include "platform/win/KeyState.h"

namespace {

TFileDialogHook gFileDialogHook = nullptr;

// Splits at every '|' and keeps empty pieces, so n bars give n+1 parts: "a||b" gives "a", "", "b".
std::vector<std::string> SplitBars(const std::string& s) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  return parts;
}

}  // namespace

void SetFileDialogHook(TFileDialogHook Hook) { gFileDialogHook = Hook; }

std::string FilterToQtFilters(const std::string& Filter) {
  if (Filter.empty()) return std::string();
  std::vector<std::string> parts = SplitBars(Filter);
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string masks = parts[i + 1];
    std::replace(masks.begin(), masks.end(), ';', ' ');
    if (!out.empty()) out += ";;";
    out += parts[i];
    out += " (";
    out += masks;
    out += ")";
  }
  return out;
}

// ---------------------------------------------------------------------------
// TOpenDialog, TSaveDialog

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() { return Run(false); }

bool TSaveDialog::Execute() { return Run(true); }

bool TOpenDialog::Run(bool Save) {
  TFileDialogEvent e;
  e.Save = Save;
  e.Title = FTitle;
  e.Filter = FFilter;
  e.FilterIndex = FFilterIndex;
  e.InitialDir = FInitialDir;
  e.FileName = FFileName;
  std::string chosen;
  // The hook sees the event first; when it returns true it has answered, and e.Ok chooses between
  // a cancel and its FileName.
  if (gFileDialogHook && gFileDialogHook(e)) {
    if (!e.Ok) return false;
    chosen = e.FileName;
  } else if (Application && Application->Driven()) {
    // Driven headless with nobody to answer: the dialog is cancelled.
    return false;
  } else {
    QFileDialog dialog(SystemDialogOwner(nullptr), ToQString(FTitle));
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // SkipEmptyParts makes an empty Filter give no filters at all, so the dialog's name filters
    // are left unset.
    const QStringList filters = ToQString(FilterToQtFilters(FFilter)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      // FFilterIndex counts from 1; clamping makes 0 select the first filter and a too-large index
      // select the last.
      dialog.selectNameFilter(filters.value(std::clamp(FFilterIndex - 1, 0, static_cast<int>(filters.size()) - 1)));
    }
    const std::string dir = FInitialDir.empty() ? GetCurrentDir() : FInitialDir;
    dialog.setDirectory(QString::fromStdString(HostFileName(dir)));
    // Only the name part of FFileName is preselected; the folder comes from InitialDir or the
    // current directory.
    if (!FFileName.empty()) dialog.selectFile(QString::fromStdString(HostFileName(ExtractFileName(FFileName))));
    if (RunSystemDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // Qt's path is UTF-8; the stored name is converted to code page 1250.
    chosen = Utf8ToCp1250(dialog.selectedFiles().first().toStdString());
    // indexOf gives -1 when the selected filter is not in the list (for example when there are
    // none), so the index falls back to 1.
    FFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (FFilterIndex < 1) FFilterIndex = 1;
  }
  // The default extension is added only when the chosen name has none, hook answers included:
  // "report" with DefaultExt "txt" becomes "report.txt".
  if (!FDefaultExt.empty() && ExtractFileExt(chosen).empty()) {
    chosen += '.';
    chosen += FDefaultExt;
  }
  FFileName = chosen;
  return true;
}

// ---------------------------------------------------------------------------
// InputBox, ShowMessage

TInputBoxForm::TInputBoxForm(const std::string& Caption, const std::string& Prompt, const std::string& Default)
    : TForm(nullptr) {
  SetCaption(Caption);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  // Wide enough for the whole caption in the title bar; the controls keep
  // their places in the middle.
  const int width = std::max(280, TitleBarWidth(Caption));
  // Centres the buttons in a wider form: with width 400, shift is 60, so OK sits at 120 and Cancel
  // at 205, as at 60 and 145 in a 280 form.
  const int shift = (width - 280) / 2;
  SetBounds(0, 0, width, 100);
  SetKeyPreview(true);
  OnKeyDown = TKeyEvent(this, &TInputBoxForm::KeyDownHandler);
  FPrompt = new TLabel(this);
  FPrompt->SetName("Prompt");
  FPrompt->SetParent(this);
  FPrompt->SetBounds(8, 8, width - 16, 17);
  FPrompt->SetCaption(Prompt);
  FEdit = new TEdit(this);
  FEdit->SetName("Edit");
  FEdit->SetParent(this);
  FEdit->SetBounds(8, 28, width - 16, 21);
  FEdit->SetText(Default);
  FOk = new TButton(this);
  FOk->SetName("OkButton");
  FOk->SetParent(this);
  FOk->SetBounds(shift + 60, 64, 75, 25);
  FOk->SetCaption("OK");
  FOk->SetModalResult(mrOk);
  FCancel = new TButton(this);
  FCancel->SetName("CancelButton");
  FCancel->SetParent(this);
  FCancel->SetBounds(shift + 145, 64, 75, 25);
  FCancel->SetCaption("Anuluj");
  FCancel->SetModalResult(mrCancel);
  SetActiveControl(FEdit);
}

void TInputBoxForm::KeyDownHandler(TObject*, WORD& Key, TShiftState) {
  // With KeyPreview set, Enter and Escape close the form from any control; setting Key to 0 stops
  // the key from going further.
  if (Key == VK_RETURN) {
    SetModalResult(mrOk);
    Key = 0;
  } else if (Key == VK_ESCAPE) {
    SetModalResult(mrCancel);
    Key = 0;
  }
}

TMessageForm::TMessageForm(const std::string& Text) : TForm(nullptr), FText(Text) {
  SetCaption(Application ? Application->Title() : std::string());
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  OnKeyDown = TKeyEvent(this, &TMessageForm::KeyDownHandler);
  FMessage = new TLabel(this);
  FMessage->SetName("Message");
  FMessage->SetParent(this);
  FMessage->SetLeft(16);
  FMessage->SetTop(16);
  FMessage->SetCaption(Text);
  // Wide enough for the text and for the whole caption in the title bar.
  const int width = std::max({FMessage->Width() + 32, 160, TitleBarWidth(Caption())});
  const int top = FMessage->Top() + FMessage->Height() + 16;
  // Height is the button's top plus its 25 px height plus a 12 px margin.
  SetBounds(0, 0, width, top + 25 + 12);
  FOk = new TButton(this);
  FOk->SetName("OkButton");
  FOk->SetParent(this);
  FOk->SetBounds((width - 75) / 2, top, 75, 25);
  FOk->SetCaption("OK");
  FOk->SetModalResult(mrOk);
  SetActiveControl(FOk);
}

void TMessageForm::KeyDownHandler(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_SPACE) {
    SetModalResult(mrOk);
    Key = 0;
  }
}

std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default) {
  auto* form = new TInputBoxForm(Caption, Prompt, Default);
  // formRef tells whether the form still exists after ShowModal; the form may be freed meanwhile,
  // so Edit and Free are used only while it is alive.
  const TControlRef formRef(form);
  // The result stays Default on a cancel, or when the form is already gone.
  std::string result = Default;
  try {
    if (form->ShowModal() == mrOk && formRef.Alive()) result = form->Edit()->Text();
  } catch (...) {
    if (formRef.Alive()) form->Free();
    throw;
  }
  if (formRef.Alive()) form->Free();
  return result;
}

void ShowMessage(const std::string& Text) {
  auto* form = new TMessageForm(Text);
  const TControlRef formRef(form);
  try {
    form->ShowModal();
  } catch (...) {
    if (formRef.Alive()) form->Free();
    throw;
  }
  if (formRef.Alive()) form->Free();
}
