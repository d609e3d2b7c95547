// PreviewKeyTable.h - what the tests of the preview's keys on a real X server share: pages of
// lines with an outline entry each, and the preview's key table, each key with what sets the
// preview where the key has room to act and what tells that it acted.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/output/tests/PreviewFixture.h"

// Six pages of 30 lines, each line Word and its number.
inline std::vector<std::vector<String>> LinedPages(const String& Word) {
  std::vector<std::vector<String>> Pages(6);
  for (int P = 0; P < 6; ++P)
    for (int L = 0; L < 30; ++L) Pages[P].push_back(Word + u" " + IntToStr(L + 1));
  return Pages;
}

// An outline entry "Страница N" for every page, to click on.
inline void OutlineEveryPage(PreviewFixture& F, int Pages) {
  TvqrCustomOutline* Outline = F.Store()->Outline();
  Outline->LevelRoot();
  for (int I = 0; I < Pages; ++I) {
    F.Store()->CurPage = I;
    Outline->AddItem(u"Страница " + IntToStr(I + 1), 0);
    Outline->LevelUp();
  }
}

inline TPoint Centre(TControl* C) { return C->ClientToScreen({C->Width() / 2, C->Height() / 2}); }

struct TPreviewKey {
  const char* Name;   // as xinput::Key takes it
  std::function<void()> Before;
  std::function<bool()> Done;
};

// The keys that move the preview (arrows, PgUp/PgDn, Ctrl+PgUp/PgDn, Home, End) and F3, which
// goes on with a search for Word. Before each the preview shows page 3 of six at zoom 2,
// scrolled into it both ways, the search started again from the top.
class TPreviewKeyTable {
public:
  TPreviewKeyTable(TvqrPreview* Preview, String Word) : P(Preview), FWord(std::move(Word)) {}
  std::vector<TPreviewKey> Keys() {
    TvqrPreviewWorkspace* Page = P->Workspace;
    auto Middle = [this] { SetMiddle(); };
    return {
        {"Down", Middle, [=, this] { return Page->VertPosition() == Vert + 8; }},
        {"Up", Middle, [=, this] { return Page->VertPosition() == Vert - 8; }},
        {"Right", Middle, [=, this] { return Page->HorzPosition() == Horz + 8; }},
        {"Left", Middle, [=, this] { return Page->HorzPosition() == Horz - 8; }},
        {"Next", Middle, [=, this] { return Page->VertPosition() == Vert + 300; }},
        {"Prior", Middle, [=, this] { return Page->VertPosition() == Vert - 300; }},
        {"ctrl+Next", Middle, [this] { return P->PageNo() == 4; }},
        {"ctrl+Prior", Middle, [this] { return P->PageNo() == 2; }},
        {"End", Middle, [this] { return P->PageNo() == 6; }},
        {"Home", Middle, [this] { return P->PageNo() == 1; }},
        {"F3", Middle, [this] { return FoundAt() != Found; }},
    };
  }

private:
  int FoundAt() const { return P->Workspace->FLastFoundPage * 1000 + vqrSearch().LastFoundRecord; }
  void SetMiddle() {
    if (P->Zoom() != 2) P->SetZoom(2);   // wider and taller than the view: it scrolls both ways
    P->FindText(FWord, true, false);
    Found = FoundAt();
    P->SetPageNo(3);
    P->Workspace->SetVertPosition(P->Workspace->VertPosition() + 400);
    P->Workspace->SetHorzPosition(200);
    Vert = P->Workspace->VertPosition();
    Horz = P->Workspace->HorzPosition();
  }
  TvqrPreview* P;
  String FWord;
  int Vert = 0, Horz = 0, Found = 0;
};
