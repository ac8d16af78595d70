// The game's program block: the stand-ins it binds at run time, the
// application's title and its six windows, made in order. The program's main
// runs it through RunProgram; tests run it under the test driver.
#pragma once

namespace korvel {

// Registers DirectDraw, DirectInput and DirectSound, sets the title
// "Brask Engine" and creates the main window, the select, spell, train and
// build dialogs and the open-map dialog, in this order, in the current
// application.
void CreateKorvelForms();

}  // namespace korvel
