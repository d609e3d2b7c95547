// ks_inumberscan.h - the shape of a number's exponent, one rule for the script's lexers.
#pragma once

#include "platform/rtl/Types.h"

// Where an exponent ("e5", "E+2", "e-3") starting at Pos ends; Pos itself when none starts
// there ("e" or "e-" with no digit after is not one). At(P) gives the character at P.
template <class TAt>
int ksExponentEnd(const TAt& At, int Pos) {
  auto IsDigit = [](Char C) { return C >= u'0' && C <= u'9'; };
  if (At(Pos) != u'E' && At(Pos) != u'e') return Pos;
  int P = Pos + 1;
  if (At(P) == u'+' || At(P) == u'-') ++P;
  if (!IsDigit(At(P))) return Pos;
  while (IsDigit(At(P))) ++P;
  return P;
}
