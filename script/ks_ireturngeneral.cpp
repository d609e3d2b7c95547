// ks_ireturngeneral.cpp - a return's general assignment and its exit in one frame, kept in a
// unit of its own so that the statements' unit keeps its inlining.
#include "script/ks_iassigngeneral.h"

void TksAssignmentStmt::AssignGeneralThenExit() {
  AssignGeneralSteps();
  ExitIfClear();
}
