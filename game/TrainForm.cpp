/*
 * Fills in the train dialog's parts of TOrderDialog. Its rows are the units each trainer type can
 * train, and OK passes the chosen type and unit to StartTraining, which reports problems through
 * ShowOrderMessage.
 */
#include "game/TrainForm.h"

#include "game/SlotLists.h"
#include "game/TrainBuildOrders.h"
#include "platform/rtl/Cp1250.h"

namespace korvel {

TForm4* Form4 = nullptr;

TForm4::TForm4(TComponent* AOwner)
    : TOrderDialog(AOwner, {"Form4", Cp("Wybierz budynki i jednostkę"), 358, 246, 166,
                            Cp("Budynki zdolne szkolić jednostki"), Cp("Wybierz jednostkę")}) {}

void TForm4::WriteItemsOfType(const std::string& TypeName, TListBox* Items) {
  // A type may match several records; each record's unit slots become rows in turn.
  for (const auto& slots : TrainerUnitSlots(*Game, TypeName)) WriteSlotRows(Items, slots);
}

void TForm4::GiveOrder(const std::string& TypeName, const std::string& Item) {
  StartTraining(*Game, TypeName, Item, ShowOrderMessage);
}

}  // namespace korvel
