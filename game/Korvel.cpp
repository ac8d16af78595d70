/*
 * Builds the program block. It registers the three DirectX modules first, then sets the title and
 * creates the six forms in a fixed order, starting with Form1, the main window.
 */
#include "game/Korvel.h"

#include "game/BuildForm.h"
#include "game/MainForm.h"
#include "game/OpenMapForm.h"
#include "game/SelectForm.h"
#include "game/SpellForm.h"
#include "game/TrainForm.h"
#include "platform/ddraw/DDraw.h"
#include "platform/dinput/DInput.h"
#include "platform/dsound/DSound.h"
#include "platform/toolkit/Forms.h"

namespace korvel {

void CreateKorvelForms() {
  RegisterDDrawModules();
  RegisterDInputModule();
  RegisterDSoundModule();
  Application->SetTitle("Brask Engine");
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  Application->CreateForm(Form3);
  Application->CreateForm(Form4);
  Application->CreateForm(Form5);
  Application->CreateForm(Form6);
}

}  // namespace korvel
