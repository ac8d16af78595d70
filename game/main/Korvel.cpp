// Korvel, the game.
#include "game/Korvel.h"
#include "platform/toolkit/ProgramMain.h"

int main() { return RunProgram("Brask Engine", korvel::CreateKorvelForms); }
