// AppMessageBoxes.cpp - the application's boxes as platform message boxes.
#include "app/AppMessageBoxes.h"

#include "app/AppMessageText.h"
#include "app/DM_MAIN.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/sqlite/ADODB.h"

namespace {

unsigned BoxFlags(TAppBoxKind Kind) {
  switch (Kind) {
    case TAppBoxKind::Question: return MB_YESNO | MB_ICONQUESTION;
    case TAppBoxKind::Notice: return MB_OK;
    case TAppBoxKind::SystemError:
    case TAppBoxKind::Error: return MB_OK | MB_ICONEXCLAMATION;
  }
  return MB_OK;
}

}  // namespace

bool ShowPlatformBox(TAppBoxKind Kind, const String& Text, const String& Caption) {
  return MessageBox(nullptr, Text, Caption, BoxFlags(Kind)) == IDYES;
}

void UsePlatformMessageBoxes() {
  SetAppBoxHandler(ShowPlatformBox);
  // Every box the libraries show themselves (a grid's refusal, a dialog's own exception
  // display) tells their English texts in Russian too.
  SetMessageBoxTextFilter(RussianMessage);
  // The exception display tells the libraries' English texts in Russian. An action that
  // needs the database while none is open is told the start-up box again: which file failed
  // and why. A row found gone from the file is dropped once its box is answered, so the next
  // click does not meet it.
  if (Application)
    Application->SetOnException([](TObject*, const Exception& E) {
      if (DM && dynamic_cast<const EADONotConnected*>(&E) && !DM->ConnectionFailure().empty()) {
        ShowSystemError(DM->ConnectionFailure(), String());
        return;
      }
      // A command refused for values of the file not of their kind: told with the values the
      // action read, in its one box.
      if (const auto* Stored = dynamic_cast<const EADOStoredValue*>(&E); DM && Stored) {
        DM->NoteStoredValueFaults(Stored->Faults(), true);
        return;
      }
      Application->ShowException(Exception(RussianMessage(E.Message())));
      if (!DM) return;
      try {
        DM->DropGoneRow();
      } catch (const Exception& Again) {
        Application->ShowException(Exception(RussianMessage(Again.Message())));
      }
    });
}
