// vqrClassTest.cpp - the report component tree: ownership, names, fonts, alignment, the
// prepared-object texts, pages, options, the dataset list, styles and the abstract contracts.
#include "report/core/vqrClass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <filesystem>

#include "platform/classes/Filer.h"
#include "platform/classes/Registry.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/FormatSettings.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrRes.h"

namespace {

// A text object that counts the live instances, to see who frees what.
class TCountedMemo : public TvqrMemoView {
  VORENTA_CLASS(TCountedMemo, TvqrMemoView)
public:
  // Each construction raises Alive and each destruction lowers it, so a test can read how many of
  // these memos survive a delete or a Clear. Alive is one static shared by every test, so each
  // test that reads it sets it to 0 first.
  explicit TCountedMemo(TComponent* AOwner) : TvqrMemoView(AOwner) { ++Alive; }
  ~TCountedMemo() override { --Alive; }
  static inline int Alive = 0;
};

// A report: data page, report page with a page header and a master band, text objects.
struct TSmallReport {
  // The module's start registers the classes the reader creates by name.
  bool Registered = (RegisterReportClasses(), true);
  // Members initialise in declaration order, so Registered runs before Report exists, and Report
  // exists before each object below names it as owner. Report is a plain member, so it goes when
  // the struct goes, and the raw pointers must not be deleted after that.
  TvqrReport Report{nullptr};
  // The data page is made first, so it is page 0 and the report page is page 1.
  TvqrDataPage* Data = new TvqrDataPage(&Report);
  TvqrReportPage* Page = new TvqrReportPage(&Report);
  // Header is made before Master, so it comes first among the page's children. The AllObjects,
  // FindBand and FindObject tests depend on that order.
  TvqrPageHeader* Header = new TvqrPageHeader(Page);
  TvqrMasterData* Master = new TvqrMasterData(Page);
  TvqrMemoView* Title = new TvqrMemoView(Header);
  TvqrMemoView* Value = new TvqrMemoView(Master);

  TSmallReport() {
    Data->SetName(u"Data");
    Page->SetName(u"Page1");
    Header->SetName(u"PageHeader1");
    Master->SetName(u"MasterData1");
    Title->SetName(u"Memo1");
    Value->SetName(u"Memo2");
    // Worked numbers used later: Master's top is 68 and Value's left is 10.5. So Value's absolute
    // position is (10.5, 68) and its right edge is 10.5 + 120 = 130.5. Its bottom is 68 + 18 = 86.
    Header->SetBounds(0, 18.9L, 718.1L, 30);
    Master->SetBounds(0, 68, 718.1L, 20);
    Title->SetBounds(10, 2, 300, 20);
    // Quotes, a CR/LF pair and non-Latin letters, so the round-trip test shows that each of them
    // survives saving and loading.
    Title->SetText(u"Цвет \"Охра\"\r\nвторая строка");
    Value->SetBounds(10.5L, 0, 120, 18);
    // The embedded quotes come out as &#34; in the prepared-object text.
    Value->SetText(u"[ds.\"AM\"]");
  }
};

// Writes the object's whole subtree into a string stream and returns the text, so two saves can be
// compared as strings.
String SaveText(TvqrComponent* Obj) {
  TStringStream Stream;
  Obj->SaveToStream(&Stream);
  return Stream.DataString();
}

}  // namespace

REGISTER_CLASS(TCountedMemo) {}

// --- Ownership and the tree ---------------------------------------------------------------------

TEST(vqrComponentTree, OwnerIsTheReportAndParentIsTheGivenComponent) {
  TSmallReport R;
  // The band was the constructor argument, yet the owner is the report. The band is only the
  // parent.
  EXPECT_EQ(R.Value->Owner(), &R.Report);
  EXPECT_EQ(R.Value->Parent(), R.Master);
  EXPECT_EQ(R.Value->Report(), &R.Report);
  EXPECT_EQ(R.Value->Page(), R.Page);
  EXPECT_EQ(R.Report.PagesCount(), 2);
  EXPECT_EQ(R.Report.Pages(1), R.Page);
  // Depth first in creation order: each parent comes just before its children. So Title, under
  // Header, comes before Master.
  const std::vector<TvqrComponent*> Expected = {R.Data,  R.Page,   R.Header,
                                                R.Title, R.Master, R.Value};
  EXPECT_EQ(R.Report.AllObjects(), Expected);
  // The lookup ignores case. A name no object has gives nullptr rather than throwing.
  EXPECT_EQ(R.Report.FindObject(u"MEMO2"), R.Value);
  EXPECT_EQ(R.Report.FindObject(u"Memo9"), nullptr);
}

TEST(vqrComponentTree, FreeingAnObjectFreesItsSubtreeAndLeavesItsParent) {
  // Alive is shared with the other tests, so it is reset before counting.
  TCountedMemo::Alive = 0;
  {
    TSmallReport R;
    // One counted memo under each band, so the count shows that freeing one band leaves the other
    // band's memo alone.
    new TCountedMemo(R.Master);
    new TCountedMemo(R.Header);
    ASSERT_EQ(TCountedMemo::Alive, 2);
    // Deleting the band directly also takes it out of the page's list, which keeps only Header. It
    // frees the band's whole subtree: the counted memo and Memo2.
    delete R.Master;
    EXPECT_EQ(TCountedMemo::Alive, 1);
    EXPECT_EQ(R.Page->Objects().size(), 1u);
    EXPECT_EQ(R.Report.FindObject(u"Memo2"), nullptr);
  }
  // Leaving the block destroys the struct's Report, which frees the memo still under Header.
  EXPECT_EQ(TCountedMemo::Alive, 0);  // the report freed the rest
}

TEST(vqrComponentTree, ClearKeepsObjectsInheritedFromAnAncestor) {
  TCountedMemo::Alive = 0;
  TSmallReport R;
  // Kept gets a child of its own, and a plain sibling is made beside it, so Clear meets both a
  // kept object and a freed one.
  auto* Kept = new TCountedMemo(R.Master);
  new TCountedMemo(Kept);
  new TCountedMemo(R.Master);
  Kept->SetAncestor(true);
  // Clear frees the non-ancestor children, which are the plain memo and Memo2. It keeps Kept, but
  // runs Kept's own Clear, which frees Kept's child because that child is not an ancestor object.
  R.Master->Clear();
  ASSERT_EQ(R.Master->Objects().size(), 1u);
  EXPECT_EQ(R.Master->Objects()[0], Kept);
  EXPECT_TRUE(Kept->Objects().empty());  // its own Clear ran
  EXPECT_EQ(TCountedMemo::Alive, 1);
  delete R.Master;  // a parent that goes frees the kept ones too
  EXPECT_EQ(TCountedMemo::Alive, 0);
}

TEST(vqrComponentTree, MovingToAnotherParentAppendsAtTheEnd) {
  TSmallReport R;
  // Master already holds Value, so Title lands at index 1.
  R.Title->SetParent(R.Master);
  EXPECT_TRUE(R.Header->Objects().empty());
  ASSERT_EQ(R.Master->Objects().size(), 2u);
  EXPECT_EQ(R.Master->Objects()[1], R.Title);
  EXPECT_EQ(R.Title->Owner(), &R.Report);  // the owner does not change
}

// An object's page and report follow its ancestors' moves, and it has no report while a page
// above it is taken out.
TEST(vqrComponentTree, PageAndReportFollowTheAncestorsMoves) {
  TSmallReport R, Other;
  ASSERT_EQ(R.Value->Report(), &R.Report);
  ASSERT_EQ(R.Value->Page(), R.Page);
  // Report() and Page() are read through the current chain of parents. Moving Master moves the
  // answer for every object under it.
  R.Master->SetParent(Other.Page);
  EXPECT_EQ(R.Value->Report(), &Other.Report);
  EXPECT_EQ(R.Value->Page(), Other.Page);
  // With the page detached, no report sits above Value, but the page itself is still an ancestor,
  // so Page() keeps answering.
  Other.Page->SetParent(nullptr);
  EXPECT_EQ(R.Value->Report(), nullptr);
  EXPECT_EQ(R.Value->Page(), Other.Page);
  // Both moves are undone so each report ends with the tree it was built with.
  Other.Page->SetParent(&Other.Report);
  R.Master->SetParent(R.Page);
  EXPECT_EQ(R.Value->Report(), &R.Report);
  EXPECT_EQ(R.Value->Page(), R.Page);
  // Made with no owner and no parent, so it has no report until it is placed in the tree.
  auto* Added = new TvqrMemoView(nullptr);
  EXPECT_EQ(Added->Report(), nullptr);
  Added->SetParent(R.Master);
  EXPECT_EQ(Added->Report(), &R.Report);
}

// A page's band of a class is the first in the page's order, through moves, reordering and
// removal.
TEST(vqrComponentTree, FindBandFollowsThePagesBands) {
  TSmallReport R;
  // A base class matches its subclasses, so asking for TvqrBand returns the first band in child
  // order, the page header.
  EXPECT_EQ(R.Page->FindBand(TvqrBand::ClassInfo()), R.Header);
  EXPECT_EQ(R.Page->FindBand(TvqrPageFooter::ClassInfo()), nullptr);
  // Master now sits at index 0, so it becomes the first band.
  R.Page->MoveChildToFront(R.Master);
  EXPECT_EQ(R.Page->FindBand(TvqrBand::ClassInfo()), R.Master);
  auto* Footer = new TvqrPageFooter(R.Page);
  EXPECT_EQ(R.Page->FindBand(TvqrPageFooter::ClassInfo()), Footer);
  // Taking Master out of the page drops it from the search. Deleting the footer does the same for
  // the footer.
  R.Master->SetParent(nullptr);
  EXPECT_EQ(R.Page->FindBand(TvqrBand::ClassInfo()), R.Header);
  delete Footer;
  EXPECT_EQ(R.Page->FindBand(TvqrPageFooter::ClassInfo()), nullptr);
  // Master is put back under the page so the report frees it with the rest.
  R.Master->SetParent(R.Page);
}

TEST(vqrComponentTree, FindObjectFollowsRenamesMovesAndDuplicateNames) {
  TSmallReport R;
  // After a rename the old name finds nothing and the new one is found in any case.
  R.Title->SetName(u"Caption");
  EXPECT_EQ(R.Report.FindObject(u"Memo1"), nullptr);
  EXPECT_EQ(R.Report.FindObject(u"CAPTION"), R.Title);

  // A band moved to another report takes its objects' names along.
  TvqrReport Other(nullptr);
  auto* OtherPage = new TvqrReportPage(&Other);
  R.Master->SetParent(OtherPage);
  EXPECT_EQ(R.Report.FindObject(u"Memo2"), nullptr);
  EXPECT_EQ(Other.FindObject(u"Memo2"), R.Value);
  // Moving the band back takes the names out of Other again, so Other holds only its empty page
  // when it is destroyed.
  R.Master->SetParent(R.Page);
  EXPECT_EQ(Other.FindObject(u"Memo2"), nullptr);
  EXPECT_EQ(R.Report.FindObject(u"Memo2"), R.Value);

  // A band built outside any report may bring a name the report has; the first in tree order
  // answers, and the other once the first is gone.
  auto* Loose = new TvqrMasterData(nullptr);
  auto* Twin = new TvqrMemoView(Loose);
  Twin->SetName(u"Caption");
  // Loose is appended after Header, so Title, under Header, still comes first in tree order.
  Loose->SetParent(R.Page);
  EXPECT_EQ(R.Report.FindObject(u"Caption"), R.Title);
  R.Page->MoveChildToFront(Loose);
  EXPECT_EQ(R.Report.FindObject(u"Caption"), Twin);
  // Deleting Header frees Title, which leaves Twin as the only "Caption".
  delete R.Header;
  EXPECT_EQ(R.Report.FindObject(u"Caption"), Twin);
  delete Loose;
  EXPECT_EQ(R.Report.FindObject(u"Caption"), nullptr);
}

TEST(vqrComponentTree, ClearingTellsTheKeptObjectsWhatWent) {
  TSmallReport R;
  // The child band sits directly on the page, and Master refers to it through SetChild. Clearing
  // the report therefore frees an object that a kept object points to.
  auto* ChildBand = new TvqrChild(R.Page);
  R.Master->SetChild(ChildBand);
  R.Page->SetAncestor(true);
  R.Master->SetAncestor(true);
  // Page and Master are kept. The data page, Header, Title and the child band go, and Master's own
  // Clear frees Memo2. Master's Child reference is reset because its target went.
  R.Report.Clear();
  ASSERT_EQ(R.Page->Objects(), (std::vector<TvqrComponent*>{R.Master}));
  EXPECT_EQ(R.Master->Child(), nullptr);
  EXPECT_EQ(R.Report.FindObject(u"MasterData1"), R.Master);
  EXPECT_EQ(R.Report.FindObject(u"Memo2"), nullptr);
}

// --- Names --------------------------------------------------------------------------------------

TEST(vqrComponentNames, UniqueNamesFollowTheBaseName) {
  TvqrReport Report(nullptr);
  auto* Page = new TvqrReportPage(&Report);
  EXPECT_EQ(Page->BaseName(), u"Page");
  auto* Memo = new TvqrMemoView(Page);
  EXPECT_EQ(Memo->BaseName(), u"Memo");
  // The number is the lowest one not taken. With no other memo, that gives Memo1.
  Memo->CreateUniqueName();
  EXPECT_EQ(Memo->Name(), u"Memo1");
  Memo->SetName(u"memo1");
  EXPECT_EQ(Memo->Name(), u"Memo1");  // a change of case alone does nothing
  (new TvqrMemoView(Page))->SetName(u"Memo2");
  auto* Third = new TvqrMemoView(Page);
  // Memo1 and Memo2 are taken, so the third memo gets Memo3.
  Third->CreateUniqueName();
  EXPECT_EQ(Third->Name(), u"Memo3");
  EXPECT_EQ((new TvqrMasterData(Page))->BaseName(), u"MasterData");
}

TEST(vqrComponentNames, DuplicateAndAncestorRenamesAreRefused) {
  TSmallReport R;
  try {
    // Duplicates are checked without case, so "MEMO1" clashes with Memo1. The exception leaves the
    // old name in place.
    R.Value->SetName(u"MEMO1");
    FAIL() << "duplicate accepted";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), StringTable()->Get(u"prDupl"));
  }
  EXPECT_EQ(R.Value->Name(), u"Memo2");
  // After this flag is set, any rename is refused with a message naming the current name.
  R.Value->SetAncestorFlag(true);
  try {
    R.Value->SetName(u"Other");
    FAIL() << "ancestor rename accepted";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Could not rename Memo2, it was introduced in the ancestor report");
  }
  EXPECT_EQ(R.Value->Name(), u"Memo2");
}

// --- Fonts --------------------------------------------------------------------------------------

TEST(vqrComponentFont, NewObjectsFollowTheParentFont) {
  TvqrMemoView Alone(nullptr);
  // The defaults are Arial, size 10, colour 0 and charset 1. ParentFont is on even with no parent.
  EXPECT_EQ(Alone.Font()->Name(), u"Arial");
  EXPECT_EQ(Alone.Font()->Size(), 10);
  EXPECT_EQ(Alone.Font()->Color(), 0);
  EXPECT_EQ(Alone.Font()->Charset(), 1);
  EXPECT_TRUE(Alone.ParentFont());

  TvqrMasterData Band(nullptr);
  Band.Font()->SetName(u"Times New Roman");
  Band.Font()->SetSize(14);
  // Made under a band whose font was changed, the memo starts with that font and keeps ParentFont
  // on.
  auto* Under = new TvqrMemoView(&Band);
  EXPECT_EQ(Under->Font()->Name(), u"Times New Roman");
  EXPECT_EQ(Under->Font()->Size(), 14);
  EXPECT_TRUE(Under->ParentFont());
}

// An object made under its parent takes the parent's font whole, as one made alone and then
// moved under that parent does; the defaults of one made alone must not show through.
TEST(vqrComponentFont, AnObjectMadeUnderAParentHasTheFontOfOneMovedThere) {
  // Each entry changes one font property of the band. Index 0 changes nothing, which checks the
  // plain case.
  const std::vector<std::function<void(TFont*)>> Changes = {
      [](TFont*) {},
      [](TFont* F) { F->SetName(u"Courier New"); },
      [](TFont* F) { F->SetHeight(-31); },
      [](TFont* F) { F->SetPixelsPerInch(120); },
      [](TFont* F) { F->SetStyle(TFontStyles{fsBold, fsItalic}); },
      [](TFont* F) { F->SetColor(clRed); },
      [](TFont* F) { F->SetCharset(204); },
      [](TFont* F) { F->SetPitch(fpFixed); },
      [](TFont* F) { F->SetOrientation(900); }};
  // Compares every property the entries above can change, so any one that differs fails the check.
  auto Same = [](const TFont* A, const TFont* B) {
    return A->Name() == B->Name() && A->Height() == B->Height() &&
           A->PixelsPerInch() == B->PixelsPerInch() && A->Style() == B->Style() &&
           A->Color() == B->Color() && A->Charset() == B->Charset() &&
           A->Pitch() == B->Pitch() && A->Orientation() == B->Orientation();
  };
  for (std::size_t I = 0; I < Changes.size(); ++I) {
    SCOPED_TRACE(I);
    // A fresh band for each entry. It is a local, so it and both memos go at the end of each pass.
    TvqrMasterData Band(nullptr);
    Changes[I](Band.Font());
    auto* Made = new TvqrMemoView(&Band);
    auto* Moved = new TvqrMemoView(nullptr);
    Moved->SetParent(&Band);
    EXPECT_TRUE(Same(Made->Font(), Moved->Font()));
    EXPECT_EQ(Made->Font()->Name(), Band.Font()->Name());
    EXPECT_EQ(Made->ParentFont(), Moved->ParentFont());
    // A later change on the band still reaches both memos, so both still follow it.
    Band.Font()->SetColor(clBlue);  // and both keep following it
    EXPECT_TRUE(Same(Made->Font(), Moved->Font()));
  }
}

TEST(vqrComponentFont, ABandFontChangeRunsDownAndADirectChangeEndsParentFont) {
  TSmallReport R;
  auto* Inner = new TvqrMemoView(R.Value);
  // Setting the band's own font ends the band's ParentFont. The change runs down to Value and to
  // Inner, two levels deep, and both keep ParentFont on.
  R.Master->Font()->SetName(u"Times New Roman");
  EXPECT_FALSE(R.Master->ParentFont());
  EXPECT_EQ(R.Value->Font()->Name(), u"Times New Roman");
  EXPECT_EQ(Inner->Font()->Name(), u"Times New Roman");
  EXPECT_TRUE(R.Value->ParentFont());
  EXPECT_TRUE(Inner->ParentFont());
  EXPECT_EQ(R.Title->Font()->Name(), u"Arial");  // another band

  // A direct change to Value's font ends its ParentFont. Later band changes stop at Value, while
  // Inner, under Value, follows Value's size of 14.
  R.Value->Font()->SetSize(14);
  EXPECT_FALSE(R.Value->ParentFont());
  R.Master->Font()->SetName(u"Courier New");
  EXPECT_EQ(R.Value->Font()->Name(), u"Times New Roman");
  EXPECT_EQ(Inner->Font()->Size(), 14);
}

// --- Geometry -----------------------------------------------------------------------------------

TEST(vqrComponentGeometry, AbsolutePositionsAndPrintBounds) {
  TSmallReport R;
  EXPECT_DOUBLE_EQ(double(R.Value->AbsLeft()), 10.5);
  EXPECT_DOUBLE_EQ(double(R.Value->AbsTop()), 68.0);
  const TvqrRect B = R.Value->GetRealBounds();
  EXPECT_DOUBLE_EQ(double(B.Right), 130.5);
  EXPECT_DOUBLE_EQ(double(B.Bottom), 86.0);

  // BeforePrint keeps the bounds and AfterPrint puts them back. The SetBounds in between leaves no
  // trace: left is again 10.5 and height is again 18.
  R.Value->BeforePrint();
  R.Value->SetBounds(1, 2, 3, 4);
  R.Value->AfterPrint();
  EXPECT_DOUBLE_EQ(double(R.Value->Left()), 10.5);
  EXPECT_DOUBLE_EQ(double(R.Value->Height()), 18.0);
}

TEST(vqrComponentGeometry, RestrictionsHoldOnlyWhileDesigning) {
  // Made with neither owner nor parent, so the unique_ptr frees it.
  auto* Memo = TvqrComponent::DesignCreate<TvqrMemoView>(nullptr);
  std::unique_ptr<TvqrMemoView> Owned(Memo);
  EXPECT_TRUE(Memo->IsDesigning());
  Memo->SetBounds(1, 2, 3, 4);
  // The restrictions are set after the first bounds, so the second SetBounds keeps position (1, 2)
  // and size (3, 4) while designing.
  Memo->SetRestrictions({rfDontMove, rfDontSize});
  Memo->SetBounds(10, 20, 30, 40);
  EXPECT_DOUBLE_EQ(double(Memo->Left()), 1.0);
  EXPECT_DOUBLE_EQ(double(Memo->Width()), 3.0);
  // Once designing is off, the same call applies in full and top becomes 20.
  Memo->SetIsDesigning(false);
  Memo->SetBounds(10, 20, 30, 40);
  EXPECT_DOUBLE_EQ(double(Memo->Top()), 20.0);
  EXPECT_FALSE(TvqrMemoView(nullptr).IsDesigning());
}

// --- Alignment ----------------------------------------------------------------------------------

TEST(vqrComponentAlign, ViewsAlignAgainstTheirNeighbours) {
  // Top sets the vertical overlap with the neighbours, and Left and Width are the expected results
  // after aligning.
  struct Case {
    const char* Name;
    TvqrAlign Align;
    Extended Top;  // of the aligned view; the neighbours stand at 0..20
    Extended Left, Width;
  };
  // Band 500 wide; neighbours A at 0..100 and B at 300..350; the view starts at 150 x 50.
  const Case Cases[] = {
      {"left to A", baLeft, 5, 100, 50},
      {"right to B", baRight, 5, 250, 50},
      {"width between", baWidth, 5, 100, 200},
      {"centre", baCenter, 5, 225, 50},
      {"no overlap: left edge", baLeft, 20, 0, 50},
      {"touching within tolerance: right edge", baRight, 19.99995L, 450, 50},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TvqrMasterData Band(nullptr);
    Band.SetBounds(0, 0, 500, 40);
    auto* A = new TvqrMemoView(&Band);
    A->SetBounds(0, 0, 100, 20);
    auto* B = new TvqrMemoView(&Band);
    B->SetBounds(300, 0, 50, 20);
    auto* V = new TvqrMemoView(&Band);
    // The view is 10 high. That height and C.Top decide whether it overlaps A and B, which span
    // 0..20.
    V->SetBounds(150, C.Top, 50, 10);
    V->SetAlign(C.Align);
    Band.AlignChildren();
    EXPECT_DOUBLE_EQ(double(V->Left()), double(C.Left));
    EXPECT_DOUBLE_EQ(double(V->Width()), double(C.Width));
  }
}

TEST(vqrComponentAlign, NegativeLeftsSortMinusFiveBeforeMinusTen) {
  // Both views left-aligned in one row: the one taken first (-5) goes to 0, the other
  // follows it, so the order of the keys shows in the result.
  TvqrMasterData Band(nullptr);
  Band.SetBounds(0, 0, 500, 40);
  auto* Ten = new TvqrMemoView(&Band);
  Ten->SetBounds(-10, 0, 30, 20);
  Ten->SetAlign(baLeft);
  auto* Five = new TvqrMemoView(&Band);
  Five->SetBounds(-5, 0, 40, 20);
  Five->SetAlign(baLeft);
  // Five is 40 wide and goes to 0, so Ten, placed after it, lands at 0 + 40 = 40.
  Band.AlignChildren();
  EXPECT_DOUBLE_EQ(double(Five->Left()), 0.0);
  EXPECT_DOUBLE_EQ(double(Ten->Left()), 40.0);
}

TEST(vqrComponentAlign, ClientAndBottomFillTheParent) {
  TvqrMasterData Band(nullptr);
  Band.SetBounds(0, 0, 500, 40);
  auto* Client = new TvqrMemoView(&Band);
  // Left at its default bounds, the client view takes the whole band, 500 by 40.
  Client->SetAlign(baClient);
  auto* Bottom = new TvqrMemoView(&Band);
  Bottom->SetBounds(7, 0, 10, 15);
  // A view 15 high aligned to the bottom of a band 40 high gets top 40 - 15 = 25.
  Bottom->SetAlign(baBottom);
  Band.AlignChildren();
  EXPECT_DOUBLE_EQ(double(Client->Width()), 500.0);
  EXPECT_DOUBLE_EQ(double(Client->Height()), 40.0);
  EXPECT_DOUBLE_EQ(double(Bottom->Top()), 25.0);
}

// --- Prepared-object texts ----------------------------------------------------------------------

TEST(vqrComponentDiff, FloatsDifferBeyondTheTolerance) {
  // A difference of 0.00005 counts as equal and one of 0.0002 counts as different. The tolerance
  // lies between the two.
  EXPECT_FALSE(FloatsDiffer(10.00005L, 10.0L));
  EXPECT_TRUE(FloatsDiffer(10.0002L, 10.0L));
}

TEST(vqrComponentDiff, BaseAttributesListWhatDiffers) {
  // The Russian settings write numbers with a decimal comma, as in 12,25 and 718,1.
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  TSmallReport R;
  TvqrMemoView Ref(nullptr);
  // Ref's top differs from Value's 0 only within the tolerance, so no t is written. Its left and
  // height match, and only its width of 100 against 120 differs.
  Ref.SetBounds(10.5L, 0.00005L, 100, 18);
  EXPECT_EQ(R.Value->DiffBaseAttributes(&Ref), u" w=\"120\"");

  R.Value->SetVisible(false);
  R.Value->SetTag(7);
  R.Value->Font()->SetName(u"A&B");
  R.Value->Font()->SetStyle({fsBold, fsUnderline});
  R.Value->SetLeft(12.25L);
  // Short keys come first, then named properties. The & in the font name is written as &#38;.
  // ParentFont shows 0 because the font was changed directly.
  EXPECT_EQ(R.Value->DiffBaseAttributes(&Ref),
            u" l=\"12,25\" w=\"120\" Visible=\"0\" Font.Name=\"A&#38;B\" Font.Style=\"5\""
            u" ParentFont=\"0\" Tag=\"7\"");

  // With AutoWidth on, the width is never listed, even though it still differs from Ref.
  R.Value->SetAutoWidth(true);
  EXPECT_EQ(R.Value->DiffBaseAttributes(&Ref).find(u" w="), String::npos);

  TvqrMasterData Band(nullptr);
  EXPECT_EQ(R.Master->DiffBaseAttributes(&Band), u" t=\"68\" w=\"718,1\" h=\"20\"");  // t always
}

TEST(vqrComponentDiff, AllDiffIsTheSerializerTextPlusTheBaseDifferences) {
  TFormatSettingsScope Russian(TFormatSettings::Russian());  // numbers as the users' files have them
  TSmallReport R;
  // With no reference the result is the serializer's attribute text alone, not a whole element, so
  // it neither starts with < nor ends with >.
  const String All = R.Value->AllDiff(nullptr);
  EXPECT_NE(All.find(u"Left=\"10,5\""), String::npos) << StringToUtf8(All);
  EXPECT_NE(All.find(u"Text=\"[ds.&#34;AM&#34;]\""), String::npos) << StringToUtf8(All);
  EXPECT_NE(All.front(), u'<');
  EXPECT_NE(All.back(), u'>');
  TvqrMemoView Ref(nullptr);
  Ref.SetBounds(10.5L, 0, 120, 18);
  // A space is always added before the base part, so when nothing differs the result ends with one
  // extra space.
  EXPECT_EQ(R.Value->AllDiff(&Ref), All + u" ");  // no base differences
}

TEST(vqrComponentDiff, AllDiffOfAnObjectWithoutAttributesIsEmpty) {
  TvqrDataSet Plain(nullptr), Ref(nullptr);
  EXPECT_EQ(Plain.AllDiff(nullptr), u"");
  Ref.SetLeft(3);
  // The serializer part is empty here, so the text is the separating space plus the base part's
  // own leading space, then the left of 0 against Ref's 3.
  EXPECT_EQ(Plain.AllDiff(&Ref), u"  l=\"0\"");
}

// --- Streaming ----------------------------------------------------------------------------------

TEST(vqrComponentStream, ATreeSavedLoadedAndSavedAgainGivesTheSameText) {
  TSmallReport R;
  // Landscape with the default paper should be saved and read back as a paper width of 297.
  R.Page->SetDefaults();
  R.Page->SetOrientation(poLandscape);
  R.Master->Font()->SetStyle({fsBold});
  R.Report.ReportOptions()->SetAuthor(u"Магазин");
  const String First = SaveText(&R.Report);

  TvqrReport Copy(nullptr);
  TStringStream In(First);
  Copy.LoadFromStream(&In);
  // No errors means every class name in the text was found, because TSmallReport registers them on
  // creation.
  EXPECT_EQ(Copy.Errors()->Count(), 0) << StringToUtf8(Copy.Errors()->Text());
  EXPECT_EQ(SaveText(&Copy), First);

  auto* Memo = dynamic_cast<TvqrMemoView*>(Copy.FindObject(u"Memo1"));
  ASSERT_NE(Memo, nullptr);
  EXPECT_EQ(Memo->Text(), R.Title->Text());
  EXPECT_EQ(Memo->Parent()->Name(), u"PageHeader1");
  // The bold style was set on Master, so Memo1 under Header reads back with ParentFont on and no
  // style.
  EXPECT_TRUE(Memo->ParentFont());
  EXPECT_TRUE(Memo->Font()->Style().Empty());
  auto* Page = dynamic_cast<TvqrReportPage*>(Copy.FindObject(u"Page1"));
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(Page->Orientation(), poLandscape);
  EXPECT_DOUBLE_EQ(double(Page->PaperWidth()), 297.0);
  EXPECT_EQ(Copy.ReportOptions()->Author(), u"Магазин");
}

TEST(vqrComponentStream, ReadingErrorsReachTheReportAndTheSerializerSlotIsCleared) {
  TSmallReport R;
  TStringStream Unknown(String(u"<?xml version=\"1.0\"?>\r\n<TvqrMasterData Top=\"5\">"
                               u"<TvqrNoSuchView Name=\"X\"/><TvqrMemoView Name=\"Memo7\"/>"
                               u"</TvqrMasterData>"));
  // Loading into a band first clears it, which frees Memo2, then reads the attributes and the
  // known children. The unknown class is reported in the report's Errors rather than thrown.
  R.Master->LoadFromStream(&Unknown);
  EXPECT_DOUBLE_EQ(double(R.Master->Top()), 5.0);
  ASSERT_EQ(R.Master->Objects().size(), 1u);  // Clear freed Memo2; Memo7 was read
  EXPECT_EQ(R.Master->Objects()[0]->Name(), u"Memo7");
  EXPECT_EQ(R.Report.Errors()->Count(), 1);
  EXPECT_NE(R.Report.Errors()->Strings(0).find(u"TvqrNoSuchView"), String::npos);
  // After reading, the report's serializer slot is empty again. This holds both here and when
  // malformed XML throws below.
  EXPECT_EQ(R.Report.XMLSerializer(), nullptr);

  TStringStream Broken(String(u"<TvqrMasterData><a></b></TvqrMasterData>"));
  EXPECT_THROW(R.Master->LoadFromStream(&Broken), Exception);
  EXPECT_EQ(R.Report.XMLSerializer(), nullptr);
}

TEST(vqrComponentStream, AssignCopiesOwnPropertiesAndAssignAllTheSubtree) {
  TSmallReport R;
  TvqrMasterData Band(nullptr);
  // Assign copies the band's own properties, such as its top of 68, but no children. AssignAll
  // also copies the subtree.
  Band.Assign(R.Master);
  EXPECT_DOUBLE_EQ(double(Band.Top()), 68.0);
  EXPECT_TRUE(Band.Objects().empty());
  Band.AssignAll(R.Master);
  ASSERT_EQ(Band.Objects().size(), 1u);
  EXPECT_EQ(static_cast<TvqrMemoView*>(Band.Objects()[0])->Text(), u"[ds.\"AM\"]");
  Band.Assign(nullptr);  // ignored
}

// --- Pages --------------------------------------------------------------------------------------

TEST(vqrReportPage, PaperGeometry) {
  TvqrReportPage Page(nullptr);
  EXPECT_DOUBLE_EQ(double(Page.PaperWidth()), 210.0);
  // The default paper is 210 wide, and the page's size in pixels is 794 by 1123.
  EXPECT_DOUBLE_EQ(double(Page.Width()), 794.0);
  EXPECT_DOUBLE_EQ(double(Page.Height()), 1123.0);

  Page.SetLeftMargin(10), Page.SetRightMargin(20), Page.SetTopMargin(30), Page.SetBottomMargin(40);
  // Landscape turns the margins: left takes the old top (30), right the old bottom (40), top the
  // old right (20) and bottom the old left (10). Portrait turns them back.
  Page.SetOrientation(poLandscape);
  EXPECT_DOUBLE_EQ(double(Page.LeftMargin()), 30.0);
  EXPECT_DOUBLE_EQ(double(Page.RightMargin()), 40.0);
  EXPECT_DOUBLE_EQ(double(Page.TopMargin()), 20.0);
  EXPECT_DOUBLE_EQ(double(Page.BottomMargin()), 10.0);
  EXPECT_DOUBLE_EQ(double(Page.PaperWidth()), 297.0);
  Page.SetOrientation(poPortrait);
  EXPECT_DOUBLE_EQ(double(Page.LeftMargin()), 10.0);
  EXPECT_DOUBLE_EQ(double(Page.BottomMargin()), 40.0);

  // The width is kept to eight decimals, giving 100.12345679, and a width set by hand changes the
  // paper size code to 256.
  Page.SetPaperWidth(100.123456789L);
  EXPECT_NEAR(double(Page.PaperWidth()), 100.12345679, 1e-12);
  EXPECT_EQ(Page.PaperSize(), 256);
  Page.SetPaperSize(256);
  EXPECT_NEAR(double(Page.PaperWidth()), 100.12345679, 1e-12);
  Page.SetPaperSize(4242);  // unknown code: stored, sizes kept
  EXPECT_EQ(Page.PaperSize(), 4242);

  // Neither 0 nor -3 sticks: the count still reads 1.
  Page.SetPageCount(0);
  Page.SetPageCount(-3);
  EXPECT_EQ(Page.PageCount(), 1);
}

// --- Options ------------------------------------------------------------------------------------

TEST(vqrOptions, DefaultsAndSilentMode) {
  TvqrPrintOptions Print;
  EXPECT_EQ(Print.Printer(), u"По умолчанию");
  TvqrEngineOptions Engine;
  EXPECT_TRUE(Engine.DestroyForms());
  EXPECT_TRUE(Engine.UseGlobalDataSetList());
  // Mapping checked here: simReThrow reads as SilentMode false, SetSilentMode(false) gives
  // simMessageBoxes, and SetSilentMode(true) gives simSilent.
  Engine.SetNewSilentMode(simReThrow);
  EXPECT_FALSE(Engine.SilentMode());
  Engine.SetSilentMode(false);
  EXPECT_EQ(Engine.NewSilentMode(), simMessageBoxes);
  Engine.SetSilentMode(true);
  EXPECT_EQ(Engine.NewSilentMode(), simSilent);
  TvqrPreviewOptions Preview;
  EXPECT_TRUE(Preview.Buttons().Contains(pbExportQuick));
  EXPECT_FALSE(Preview.Buttons().Contains(pbNoClose));
}

TEST(vqrOptions, EngineAssignLeavesTheHostFlags) {
  TvqrEngineOptions Source, Target;
  Source.SetDoublePass(true);
  Source.SetEnableThreadSafe(true);
  Source.SetDestroyForms(false);
  // DoublePass is copied, but EnableThreadSafe and DestroyForms keep the target's own values.
  Target.Assign(&Source);
  EXPECT_TRUE(Target.DoublePass());
  EXPECT_FALSE(Target.EnableThreadSafe());
  EXPECT_TRUE(Target.DestroyForms());
}

TEST(vqrOptions, ReportOptionsClearKeepsDescriptionOnlyWithInfo) {
  TvqrReportOptions Options;
  Options.SetAuthor(u"A");
  Options.SetName(u"N");
  Options.SetInfo(true);
  // With Info on, Clear keeps the descriptive Author but empties Name. With Info off, Author goes
  // too.
  Options.Clear();
  EXPECT_EQ(Options.Author(), u"A");
  EXPECT_EQ(Options.Name(), u"");
  Options.SetInfo(false);
  Options.Clear();
  EXPECT_EQ(Options.Author(), u"");
}

TEST(vqrOptions, ReportPictureIsStoredAsHexDataAndCopiedByAssign) {
  TSmallReport R;
  TBitmap Strip;
  // A 3 by 2 bitmap filled red, so a read back can check size and colour at the far corner, pixel
  // (2, 1).
  Strip.SetSize(3, 2);
  Strip.Canvas()->Brush()->SetColor(clRed);
  Strip.Canvas()->FillRect(Rect(0, 0, 3, 2));
  R.Report.ReportOptions()->Picture()->SetGraphic(&Strip);
  const String Saved = SaveText(&R.Report);
  // "Data": a binary value holding "TBitmap" and the counted BMP bytes.
  EXPECT_NE(Saved.find(u"ReportOptions.Picture.PropData=\"04446174610A"), String::npos);

  TvqrReport Copy(nullptr);
  TStringStream In(Saved);
  Copy.LoadFromStream(&In);
  TPicture* Read = Copy.ReportOptions()->Picture();
  ASSERT_NE(dynamic_cast<TBitmap*>(Read->Graphic()), nullptr);
  EXPECT_EQ(Read->Width(), 3);
  EXPECT_EQ(Read->Bitmap()->Canvas()->Pixels(2, 1), clRed);
  // Saving the copy gives the same text, so the picture data survives a load unchanged.
  EXPECT_EQ(SaveText(&Copy), Saved);

  TvqrReportOptions Other;
  Other.Assign(Copy.ReportOptions());
  EXPECT_EQ(Other.Picture()->Height(), 2);
  Other.SetInfo(true);
  // With Info on, Clear keeps the picture. With Info off it drops the graphic, and cleared options
  // save no Picture attribute at all.
  Other.Clear();  // descriptive fields, the picture among them, stay
  EXPECT_EQ(Other.Picture()->Height(), 2);
  Other.SetInfo(false);
  Other.Clear();
  EXPECT_EQ(Other.Picture()->Graphic(), nullptr);
  R.Report.ReportOptions()->Clear();
  EXPECT_EQ(SaveText(&R.Report).find(u"Picture"), String::npos);
}

TEST(vqrOptions, PasswordIsAskedUntilAccepted) {
  TvqrReport Report(nullptr);
  // In silent mode the failed check shows up as a line in the report's Errors.
  Report.EngineOptions()->SetNewSilentMode(simSilent);
  TvqrReportOptions* Options = Report.ReportOptions();
  int Asked = 0;
  String Answer = u"wrong";
  // The prompt is one static hook, so it is reset to nullptr at the end. Otherwise a later test
  // would call a lambda holding this test's dead locals.
  TvqrReportOptions::SetPasswordPrompt([&](String& Typed) {
    ++Asked;
    Typed = Answer;
    return true;
  });
  // With no password set, the check passes without asking, so Asked stays 0.
  EXPECT_TRUE(Options->CheckPassword());  // no password
  Options->SetPassword(u"Secret");
  EXPECT_FALSE(Options->CheckPassword());
  EXPECT_EQ(Report.Errors()->IndexOf(u"Invalid password"), 0);
  Answer = u"Secret";
  EXPECT_TRUE(Options->CheckPassword());
  EXPECT_TRUE(Options->CheckPassword());
  // Asked once with the wrong answer and once with the right one. After acceptance, the check
  // passes without asking.
  EXPECT_EQ(Asked, 2);  // accepted once, not asked again
  TvqrReportOptions::SetPasswordPrompt(nullptr);
}

TEST(vqrOptions, ConnectionsAreLookedUpInFourPlacesUserLast) {
  const auto Dir = std::filesystem::temp_directory_path() / "vqr-connections-test";
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir);
  const char* Old = std::getenv("XDG_CONFIG_HOME");
  const std::string Saved = Old ? Old : "";
  // The config home is pointed at a throwaway directory so the registry writes below go there. It
  // is restored at the end.
  setenv("XDG_CONFIG_HOME", Dir.c_str(), 1);
  for (HKEY Root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    TRegistry Reg;
    Reg.SetRootKey(Root);
    ASSERT_TRUE(Reg.OpenKey(u"\\Software\\Quillerant\\Connections", true));
    // The same connection name is written under both roots with different values, so the order of
    // the calls shows which root is read first.
    Reg.WriteString(u"Shop", Root == HKEY_CURRENT_USER ? u"user" : u"machine");
  }
  TvqrReport Report(nullptr);
  std::vector<String> Calls;
  Report.SetOnSetConnection([&](const String& Conn) { Calls.push_back(Conn); });
  Report.ReportOptions()->SetConnectionName(u"Shop");
  // One call per place that has the name, the machine value before the user value. A name found
  // nowhere causes no call.
  EXPECT_EQ(Calls, (std::vector<String>{u"machine", u"user"}));
  Report.ReportOptions()->SetConnectionName(u"Missing");
  EXPECT_EQ(Calls.size(), 2u);
  if (Old) setenv("XDG_CONFIG_HOME", Saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(Dir);
}

// --- Dataset list -------------------------------------------------------------------------------

TEST(vqrDataSets, EntriesFollowTheirDataSources) {
  TvqrReport Report(nullptr);
  auto* DataPage = new TvqrDataPage(&Report);
  auto* Colors = new TvqrDataSet(DataPage);
  Colors->SetUserName(u"Colors");
  // A new dataset is 28 wide and is not visible in the preview.
  EXPECT_DOUBLE_EQ(double(Colors->Width()), 28.0);
  EXPECT_FALSE(Colors->vqComponentStyle().Contains(csPreviewVisible));

  Report.DataSets()->Add(Colors);
  // An entry is found by name, ignoring case, or by the dataset itself.
  EXPECT_EQ(Report.DataSets()->Find(u"COLORS")->DataSet(), Colors);
  EXPECT_EQ(Report.DataSets()->Find(Colors)->DataSetName(), u"Colors");
  Report.SetDataSetName(u"colors");
  EXPECT_EQ(Report.DataSet(), Colors);
  // An unknown name leaves the report bound to the dataset it had.
  Report.SetDataSetName(u"Nothing");  // the global list has none: the bound one stays
  EXPECT_EQ(Report.DataSet(), Colors);

  // Deleting the dataset removes its entry and unbinds the report.
  delete Colors;
  EXPECT_EQ(Report.DataSets()->Count(), 0);
  EXPECT_EQ(Report.DataSet(), nullptr);
}

TEST(vqrDataSets, ANameOfAnotherReportsDataSourceIsNotTaken) {
  TvqrReport Mine(nullptr), Other(nullptr);
  auto* Foreign = new TvqrDataSet(new TvqrDataPage(&Other));
  Foreign->SetUserName(u"Shared");
  // Add(nullptr) makes an entry with no dataset, so binding happens only through the name.
  Mine.DataSets()->Add(nullptr);
  Mine.DataSets()->Items(0)->SetDataSetName(u"Shared");
  // The only dataset called Shared belongs to Other, so the entry stays empty. Once Mine has one,
  // the same name binds it, and an empty name unbinds it.
  EXPECT_EQ(Mine.DataSets()->Items(0)->DataSet(), nullptr);
  auto* Local = new TvqrDataSet(new TvqrDataPage(&Mine));
  Local->SetUserName(u"Shared");
  Mine.DataSets()->Items(0)->SetDataSetName(u"Shared");
  EXPECT_EQ(Mine.DataSets()->Items(0)->DataSet(), Local);
  Mine.DataSets()->Items(0)->SetDataSetName(u"");
  EXPECT_EQ(Mine.DataSets()->Items(0)->DataSet(), nullptr);
}

TEST(vqrDialogComponent, FormStreamsCarryTheRoundedPosition) {
  RegisterReportClasses();
  // The dataset class is registered by name so the reader can create it from the stream.
  RegisterClasses({TvqrDataSet::ClassInfo()});
  TvqrReport Report(nullptr);
  auto* Data = new TvqrDataPage(&Report);
  Data->SetName(u"Data");
  auto* DS = new TvqrDataSet(Data);
  DS->SetName(u"DS1");
  DS->SetBounds(10.6L, 20.4L, 5, 5);
  TMemoryStream Stream;
  WriteComponentToStream(&Report, &Stream);
  // The stream is rewound before reading, because writing left its position at the end.
  Stream.SetPosition(0);
  TvqrReport Copy(nullptr);
  ReadComponentFromStream(&Stream, &Copy);
  auto* Read = dynamic_cast<TvqrDataSet*>(Copy.FindObject(u"DS1"));
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Read->Parent()->Name(), u"Data");
  // Positions are rounded on the way through: 10.6 becomes 11 and 20.4 becomes 20. The width of 5
  // reads back as 28.
  EXPECT_DOUBLE_EQ(double(Read->Left()), 11.0);
  EXPECT_DOUBLE_EQ(double(Read->Top()), 20.0);
  EXPECT_DOUBLE_EQ(double(Read->Width()), 28.0);
}

// --- Styles -------------------------------------------------------------------------------------

TEST(vqrStyles, NamesAreUniqueIgnoringCase) {
  TvqrStyles Sheet;
  Sheet.Add()->SetName(u"Style1");
  Sheet.Add()->SetName(u"style3");
  TvqrStyleItem* Item = Sheet.Add();
  // Style1 and style3 are taken, the check ignoring case, so the lowest free number is 2.
  Item->CreateUniqueName();
  EXPECT_EQ(Item->Name(), u"Style2");
  try {
    Item->SetName(u"STYLE1");
    FAIL() << "duplicate accepted";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Duplicate name");
  }
  EXPECT_EQ(Item->Name(), u"Style2");
  // Find uses the locale's case rules, so the Cyrillic upper-case form finds the item only after
  // it has that name.
  EXPECT_EQ(Sheet.Find(u"СТИЛЬ"), nullptr);
  Item->SetName(u"Стиль");
  EXPECT_EQ(Sheet.Find(u"СТИЛЬ"), Item);  // the locale's case rules
}

TEST(vqrStyles, ApplySetsTheStyleAndForgetsDeletedOnes) {
  TSmallReport R;
  TvqrStyleItem* Head = R.Report.Styles()->Add();
  Head->SetName(u"Head");
  Head->Font()->SetName(u"Times New Roman");
  Head->SetColor(clRed);
  // The lookup ignores case, and setting the style applies the item's font and colour at once.
  R.Title->SetStyle(u"head");
  EXPECT_EQ(R.Title->Font()->Name(), u"Times New Roman");
  EXPECT_EQ(R.Title->Color(), clRed);
  // Apply rewrites each object's style name in the item's own case, giving "Head". After the item
  // is deleted, Apply clears the name.
  R.Report.Styles()->Apply();
  EXPECT_EQ(R.Title->Style(), u"Head");
  R.Report.Styles()->Delete(0);
  R.Report.Styles()->Apply();
  EXPECT_EQ(R.Title->Style(), u"");
}

TEST(vqrStyles, TheStyleSheetFileRoundTrips) {
  TSmallReport R;
  TvqrStyles* Sheet = R.Report.Styles();
  Sheet->SetName(u"Магазин");
  TvqrStyleItem* Item = Sheet->Add();
  Item->SetName(u"Head");
  Item->Font()->SetStyle({fsBold});
  Item->SetColor(clYellow);
  Sheet->Add()->SetName(u"Body");
  R.Title->SetStyle(u"Head");
  TStringStream Saved;
  Sheet->SaveToStream(&Saved);
  const String Text = Saved.DataString();
  // The sheet's name is the root's Name attribute, and each item is written on its own line,
  // indented by two spaces.
  EXPECT_NE(Text.find(u"<style Name=\"Магазин\">"), String::npos) << StringToUtf8(Text);
  EXPECT_NE(Text.find(u"  <item "), String::npos);  // indented

  TSmallReport Other;
  Other.Title->SetStyle(u"Head");
  Saved.SetPosition(0);
  // Other's Title already names "Head" before the load, so the bold check below shows the styles
  // are applied once loading ends.
  Other.Report.Styles()->LoadFromStream(&Saved);
  ASSERT_EQ(Other.Report.Styles()->Count(), 2);
  TvqrStyleItem* Loaded = Other.Report.Styles()->Find(u"Head");
  ASSERT_NE(Loaded, nullptr);
  EXPECT_EQ(Loaded->Color(), clYellow);
  EXPECT_TRUE(Loaded->Font()->Style().Contains(fsBold));
  EXPECT_EQ(Other.Report.Styles()->Name(), u"Магазин");
  EXPECT_TRUE(Other.Title->Font()->Style().Contains(fsBold));  // applied after loading
  TStringStream Again;
  Other.Report.Styles()->SaveToStream(&Again);
  // Saving the loaded sheet gives exactly the first text.
  EXPECT_EQ(Again.DataString(), Text);

  TStringStream NotASheet(String(u"<?xml version=\"1.0\"?>\r\n<variables/>"));
  // A root that is not a style sheet still empties the sheet, so the two items loaded above are
  // gone.
  Other.Report.Styles()->LoadFromStream(&NotASheet);
  EXPECT_EQ(Other.Report.Styles()->Count(), 0);
}

// --- Abstract contracts and the module --------------------------------------------------------

namespace {

// Adds nothing and only makes the base constructors usable, so the calls below reach the base
// class's own operations.
class TAbstractFilter : public TvqrCustomExportFilter {
public:
  using TvqrCustomExportFilter::TvqrCustomExportFilter;
};

}  // namespace

TEST(vqrAbstract, UnimplementedOperationsRaiseTheAbstractError) {
  TvqrReport Report(nullptr);
  TvqrCustomEngine Engine(&Report);
  TvqrCustomPreviewPages Pages(&Report);
  TAbstractFilter Filter{TvqrCustomExportFilter::NoRegisterTag{}};
  EXPECT_THROW(Engine.Run(), EAbstractError);
  EXPECT_THROW(Pages.Count(), EAbstractError);
  EXPECT_THROW(Filter.ExportObject(nullptr), EAbstractError);
  TvqrMasterData Band(nullptr);
  // The call is qualified so it reaches the base Draw and not the band's own.
  EXPECT_THROW(Band.TvqrReportComponent::Draw(nullptr, 1, 1, 0, 0), EAbstractError);
  // StopReport works without a running engine and sets the report's Terminated flag.
  Engine.StopReport();
  EXPECT_TRUE(Report.Terminated());
  // The base ShowModal returns 1 without any dialog code being called here.
  EXPECT_EQ(Filter.ShowModal(), 1);
}

TEST(vqrModule, StartsAndEndsAreCounted) {
  // Two starts and one end leave the module running, so the globals and the class lookup must
  // still answer.
  vqrModuleInitialize();
  vqrModuleInitialize();
  vqrModuleFinalize();
  EXPECT_NE(vqrVQ2Events(), nullptr);
  EXPECT_NE(vqrGlobalVariables(), nullptr);
  EXPECT_EQ(FindClass(u"TvqrReportPage"), TvqrReportPage::ClassInfo());
  // The second end matches the second start, and only then are the globals torn down.
  vqrModuleFinalize();
  EXPECT_EQ(vqrVQ2Events(), nullptr);
  // Sets the connections key to the same path the connection test writes under.
  vqrConnectionsKey() = u"\\Software\\Quillerant\\Connections";
}
