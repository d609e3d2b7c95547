// ReportPreparedPages.cpp - fuzz target: a prepared-report file (.vt3) loaded into a page store
// that already holds a small report. A file that is refused must leave that report exactly as
// it was; a file that is taken is taken whole: every page rebuilds (a file holding a page
// that cannot is refused), and each is measured and drawn as the screen draws it (which never
// raises), the outline walked, and the store saved again.
#include "fuzz/FuzzTarget.h"

#include <cstdlib>

#include "platform/classes/Streams.h"
#include "platform/graphics/Metafile.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrPreviewPages.h"

namespace {

// What the store holds before each input: one page of one object on one source page.
const char kShown[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><preparedreport><previewpages>"
    "<page0><m1 u=\"shown\"/></page0></previewpages><sourcepages><TvqrReportPage PaperWidth=\"210\" "
    "PaperHeight=\"297\"><TvqrMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"100\" "
    "Height=\"20\"/></TvqrReportPage></sourcepages><dictionary><m1 name=\"Page0.Memo1\"/>"
    "</dictionary></preparedreport>";

void WalkOutline(TvqrCustomOutline* Outline, int Depth) {
  if (Depth > 64) return;
  for (int I = 0; I < Outline->Count(); ++I) {
    String Text;
    int Page = 0, Top = 0;
    Outline->GetItem(I, Text, Page, Top);
    Outline->LevelDown(I);
    WalkOutline(Outline, Depth + 1);
    Outline->LevelUp();
  }
}

String Saved(TvqrPreviewPages& Store) {
  TStringStream Out{std::string_view()};
  Store.SaveToStream(&Out);
  return Out.DataString();
}

void Load(TvqrPreviewPages& Store, std::string_view Bytes) {
  TMemoryStream In;
  In.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  In.SetPosition(0);
  Store.LoadFromStream(&In);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const bool Started = (vqrModuleInitialize(), true);
  (void)Started;
  TvqrPreviewPages Store(nullptr);
  Load(Store, std::string_view(kShown, sizeof kShown - 1));
  const String Before = Saved(Store);
  try {
    Load(Store, FuzzBytes(Data, Size));
  } catch (const Exception&) {
    // Refused: the report shown before stays as it was.
    if (Saved(Store) != Before) std::abort();
    return 0;
  }
  try {
    for (int I = 0; I < Store.Count() && I < 50; ++I) Store.Page(I);
  } catch (const Exception&) {
    std::abort();  // a page of a file taken that cannot be shown
  }
  return FuzzRun([&] {
    for (int I = 0; I < Store.Count() && I < 50; ++I) {
      Store.PageSize(I);
      TMetafile Recorded;
      {
        TMetafileCanvas Canvas(&Recorded);
        Store.DrawPage(I, &Canvas, 1, 1, 0, 0);
      }
      int Cursor = 0;
      Store.ObjectOver(I, 5, 5, 0, 0, 1, 0, 0, false, Cursor, false);
      Store.Page(I);
      Store.CurPage = I;
      Store.GetLogicalPageNo();
      Store.GetLogicalTotalPages();
    }
    Store.Outline()->LevelRoot();
    WalkOutline(Store.Outline(), 0);
    Saved(Store);
  });
}
