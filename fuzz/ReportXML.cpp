// ReportXML.cpp - fuzz target: a report XML document read whole, written, and read again;
// and the same bytes read into the flat tree, which must hold what the document holds.
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "platform/classes/Streams.h"
#include "report/core/vqrXML.h"

namespace {

bool SameTree(const TvqrXMLItem* Item, const TvqrXMLTree& Tree, std::size_t Index) {
  if (Item->Name() != Tree.Name(Index) || Item->Text() != Tree.Text(Index)) return false;
  int Child = 0;
  for (std::size_t I = Index + 1; I < Tree.Next(Index); I = Tree.Next(I), ++Child)
    if (Child >= Item->Count() || !SameTree(Item->Items(Child), Tree, I)) return false;
  return Child == Item->Count();
}

// A difference between the two readers is a finding: abort, which the fuzzer reports.
void CompareWithTree(std::string_view Bytes, const TvqrXMLDocument* Doc) {
  TvqrXMLTree Tree;
  bool Read = true;
  try {
    TStringStream In{Bytes};
    Tree.LoadFromStream(&In);
  } catch (const Exception&) {
    Read = false;
  }
  if (Read != (Doc != nullptr)) std::abort();
  if (Doc && (Tree.Next(0) != Tree.Count() || !SameTree(Doc->Root(), Tree, 0))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return FuzzRun([&] {
    TStringStream In{FuzzBytes(Data, Size)};
    TvqrXMLDocument Doc;
    try {
      Doc.LoadFromStream(&In);
    } catch (const Exception&) {
      CompareWithTree(FuzzBytes(Data, Size), nullptr);
      throw;
    }
    CompareWithTree(FuzzBytes(Data, Size), &Doc);
    TStringStream Out{std::string_view()};
    Doc.SaveToStream(&Out);
    Out.SetPosition(0);
    TvqrXMLDocument Again;
    Again.LoadFromStream(&Out);
  });
}
