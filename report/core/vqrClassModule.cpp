// vqrClassModule.cpp - the report engine module's start and end, and its class registration.
//
// Start, in this order: the XML-loading lock, the global variables, the registration of
// the report classes for creation by name, the script engine's message texts from the string
// table, the hook object. End, in this order: the lock, the global variables, the registries,
// the hook object, the connections key. Starts and ends are counted, so only the first start
// and the last end do the work.
#include "report/core/vqrClassAbstract.h"

#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/BitmapCursor.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "report/core/vqrDBSet.h"
#include "report/core/vqrDMPClass.h"
#include "report/core/vqrDialogPage.h"
#include "report/core/vqrDsgnIntf.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrVariables.h"

namespace {

struct TModuleState {
  int Starts = 0;
  std::unique_ptr<std::recursive_mutex> XMLLock;
  std::unique_ptr<TvqrVariables> GlobalVariables;
  std::unique_ptr<TForm> ParentForm;
  std::unique_ptr<TvqrVQ2Events> Events;
  TvqrModuleSlots Slots;
  bool CursorsLoaded = false;
};

TModuleState& Module() {
  static TModuleState State;
  return State;
}

// The hand pointer, drawn here: '#' outline, '.' fill, blank see-through; the hot spot is the
// finger's tip.
constexpr const char* kHandPicture[] = {
    "     ##          ", "    #..#         ", "    #..#         ", "    #..#         ",
    "    #..#         ", "    #..###       ", "    #..#..###    ", "    #..#..#..##  ",
    "    #..#..#..#.# ", "### #..#..#..#..#", "#..##........#..#", "#...#...........#",
    " #..............#", "  #.............#", "  #............# ", "   #...........# ",
    "   #..........#  ", "    #.........#  ", "    #........#   ", "     #.......#   ",
    "     #########   "};
constexpr int kHandHotX = 5, kHandHotY = 0;

void* MakeHandCursor() {
  const int W = static_cast<int>(std::strlen(kHandPicture[0]));
  const int H = static_cast<int>(std::size(kHandPicture));
  TBitmap Picture(W, H);
  TCanvas* C = Picture.Canvas();
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const char P = kHandPicture[Y][X];
      C->SetPixels(X, Y, P == '#' ? clBlack : P == '.' ? clWhite : clFuchsia);
    }
  return CreateBitmapCursor(Picture, clFuchsia, kHandHotX, kHandHotY);
}

void FreeCursors() {
  TModuleState& M = Module();
  if (!M.CursorsLoaded) return;
  M.CursorsLoaded = false;
  if (!Screen) return;
  DestroyBitmapCursor(Screen->Cursors(crHand));
  Screen->SetCursors(crHand, nullptr);
}

}  // namespace

void vqrLoadCursors() {
  TModuleState& M = Module();
  if (M.CursorsLoaded || !Screen) return;
  Screen->SetCursors(crHand, MakeHandCursor());
  M.CursorsLoaded = true;
}

TForm* vqrSharedParentForm() {
  TModuleState& M = Module();
  if (!M.ParentForm) M.ParentForm = std::make_unique<TForm>(nullptr);
  return M.ParentForm.get();
}

TvqrModuleSlots& vqrModuleSlots() { return Module().Slots; }

void RegisterPictureGraphicClasses();

const std::vector<TClass>& vqrReportClassList() {
  static const std::vector<TClass> List = {TvqrChild::ClassInfo(), TvqrColumnFooter::ClassInfo(),
                   TvqrColumnHeader::ClassInfo(), TvqrCustomMemoView::ClassInfo(),
                   TvqrMasterData::ClassInfo(), TvqrDetailData::ClassInfo(),
                   TvqrSubdetailData::ClassInfo(), TvqrDataBand4::ClassInfo(),
                   TvqrDataBand5::ClassInfo(), TvqrDataBand6::ClassInfo(),
                   TvqrFooter::ClassInfo(), TvqrGroupFooter::ClassInfo(),
                   TvqrGroupHeader::ClassInfo(), TvqrHeader::ClassInfo(),
                   TvqrMemoView::ClassInfo(), TvqrSysMemoView::ClassInfo(),
                   TvqrOverlay::ClassInfo(), TvqrPageFooter::ClassInfo(),
                   TvqrPageHeader::ClassInfo(), TvqrReport::ClassInfo(),
                   TvqrReportPage::ClassInfo(), TvqrReportSummary::ClassInfo(),
                   TvqrReportTitle::ClassInfo(), TvqrStyleItem::ClassInfo(),
                   TvqrNullBand::ClassInfo(), TvqrDataPage::ClassInfo(),
                   TvqrFrame::ClassInfo(), TvqrFrameLine::ClassInfo(),
                   TvqrHighlight::ClassInfo(), TvqrFormat::ClassInfo(),
                   TvqrLineView::ClassInfo(), TvqrPictureView::ClassInfo(),
                   TvqrShapeView::ClassInfo(), TvqrSubreport::ClassInfo(),
                   TvqrUserDataSet::ClassInfo(), TvqrDBDataset::ClassInfo(),
                   TvqrReportDataSets::ClassInfo(), TvqrDialogPage::ClassInfo(), TvqrDialogControl::ClassInfo(),
                   TvqrDMPPage::ClassInfo(), TvqrDMPMemoView::ClassInfo(),
                   TvqrDMPLineView::ClassInfo(), TvqrDMPCommand::ClassInfo()};
  return List;
}

void RegisterReportClasses() {
  // The classes form resources and templates may name.
  for (TClass C : vqrReportClassList()) RegisterClass(C);
  RegisterPictureGraphicClasses();
}

void vqrModuleInitialize() {
  TModuleState& M = Module();
  if (M.Starts++ > 0) return;
  M.XMLLock = std::make_unique<std::recursive_mutex>();
  M.GlobalVariables = std::make_unique<TvqrVariables>();
  vqrLoadCursors();
  RegisterReportClasses();
  vqrRegisterDMPObjects();
  StringTable();  // loading the built-in table pushes the script engine's texts
  M.Events = std::make_unique<TvqrVQ2Events>();
  vqrEngineModuleInitialize();  // reports create the band engine and the prepared-page store
}

void vqrModuleFinalize() {
  TModuleState& M = Module();
  if (M.Starts == 0 || --M.Starts > 0) return;
  M.XMLLock.reset();
  M.GlobalVariables.reset();
  if (M.ParentForm) {
    // Its controls belong to dialog controls, which free them: they only leave the form.
    while (M.ParentForm->ControlCount() > 0) M.ParentForm->Controls(0)->SetParent(nullptr);
    M.ParentForm.reset();
  }
  FreeCursors();
  M.Slots = TvqrModuleSlots();
  vqrUnregisterDMPObjects();
  vqrFreeRegistries();
  M.Events.reset();
  // Back to its first value, so a later start of the module (tests start and end it many
  // times in one process) finds the connections where a first start does.
  vqrConnectionsKey() = u"\\Software\\Quillerant\\Connections";
}

// Outside the module's life there is nothing to serialise with: loading goes unlocked.
void vqrLockXMLLoading() {
  if (auto& Lock = Module().XMLLock) Lock->lock();
}

void vqrUnlockXMLLoading() {
  if (auto& Lock = Module().XMLLock) Lock->unlock();
}

TvqrVQ2Events* vqrVQ2Events() { return Module().Events.get(); }

TvqrVariables* vqrGlobalVariables() { return Module().GlobalVariables.get(); }
