// FieldTextLimit.h - a plain edit of a dialog whose text the program writes into a string field
// takes no more than the field holds.
#pragma once

#include <functional>

class TCustomEdit;
class TField;

// Edit takes at most as many characters as Field() holds (its MaxLength follows the field's
// size each time the edit gets the focus), and a paste longer than the room left is refused
// with the box naming the field, the edit keeping its text. Field() may give nullptr (no
// field open): the edit then takes what it is given.
void LimitEditToField(TCustomEdit* Edit, std::function<const TField*()> Field);
