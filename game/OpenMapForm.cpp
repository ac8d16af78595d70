/*
 * Builds the open-map dialog inside LoadForm: a framed title, drive and folder lists, a filter and
 * a file list limited to *.map, an edit box and two buttons. The lists are linked so that a choice
 * in one updates the next. "Otwórz" hands over to the main window's map reader, and "Anuluj"
 * either closes the dialog or ends the program.
 */
#include "game/OpenMapForm.h"

#include <string>

#include "game/DialogFrame.h"
#include "game/MainForm.h"
#include "platform/rtl/Cp1250.h"
#include "platform/toolkit/FormBuilder.h"

namespace korvel {

TForm6* Form6 = nullptr;

TForm6::TForm6(TComponent* AOwner) : TForm(AOwner) {
  LoadForm(this, [this] {
    const std::string title = Cp("Otwórz mapę");
    const TDialogFrame frame = MakeDialogFrame(this, "Form6", title, title, 311, 318);
    Shape1 = frame.Shape1;
    Label1 = frame.Label1;
    Shape2 = frame.Shape2;
    DriveComboBox1 = MakeComponent<TDriveComboBox>(this, "DriveComboBox1", this, 8, 40, 145, 19);
    DirectoryListBox1 = MakeComponent<TDirectoryListBox>(this, "DirectoryListBox1", this, 8, 64, 145, 185);
    FilterComboBox1 = MakeComponent<TFilterComboBox>(this, "FilterComboBox1", this, 160, 40, 145, 21);
    FilterComboBox1->SetFilter("Pliki mapy|*.map");
    FileListBox1 = MakeComponent<TFileListBox>(this, "FileListBox1", this, 160, 64, 145, 185);
    FileListBox1->SetMask("*.map");
    Edit1 = MakeComponent<TEdit>(this, "Edit1", this, 8, 256, 297, 21);
    Edit1->SetText("*.map");
    SpeedButton1 = MakeDialogButton(this, "SpeedButton1", 8, 288, 145, Cp("Otwórz"));
    SpeedButton1->OnClick = TNotifyEvent(this, &TForm6::SpeedButton1Click);
    SpeedButton2 = MakeDialogButton(this, "SpeedButton2", 160, 288, 145, "Anuluj");
    SpeedButton2->OnClick = TNotifyEvent(this, &TForm6::SpeedButton2Click);

    // The lists follow each other as the dialog links them.
    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    FilterComboBox1->SetFileList(FileListBox1);
    FileListBox1->SetFileEdit(Edit1);
  });
}

// The reader takes the path from FileListBox1's chosen file, not from the text in Edit1.
void TForm6::SpeedButton1Click(TObject*) { Form1->OpenButtonClick(this); }

void TForm6::SpeedButton2Click(TObject*) {
  // When no game is set or no map name is loaded, cancelling ends the whole program instead of
  // closing the dialog.
  if (Game && !Game->Map.MapName.Empty())
    Close();
  else
    Application->Terminate();
}

}  // namespace korvel
