// vqrMemoBrackets.h - what a text object keeps of its text between records: the text cut at
// its bracketed parts and, for each bracket, the expression and display format it names.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "report/core/vqrClassViews.h"
#include "report/core/vqrExpression.h"

// One bracket's inner text read once: "Expr #Nfmt" is the expression Expr shown with the
// format Nfmt; TotalPages# and CopyName# are left for the page pass to fill in.
struct TvqrMemoBracket {
  enum TKind { bkCalc, bkTotalPages, bkCopyName };
  String Expr;
  TKind Kind = bkCalc;
  std::unique_ptr<TvqrFormat> Format;  // null: the object's own display format
  mutable TvqrNameSlot Slot;           // where the run found Expr when it is a name
};

TvqrMemoBracket vqrReadMemoBracket(const String& Inner);

// A text's parts as last cut, with the text and delimiters they came from and the brackets
// read, one for each expression part in order: a run evaluates the same text for every record.
struct TvqrMemoBrackets {
  String Source, Open, Close;
  // The object's delimiters once a record expanded Source with them; empty until then and
  // after every new cut.
  String Delimiters;
  bool OneLine = false;  // Source holds no line break
  std::vector<TvqrBracketPart> Parts;
  std::vector<TvqrMemoBracket> Brackets;
};
