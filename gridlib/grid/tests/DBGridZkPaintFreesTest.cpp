// DBGridZkPaintFreesTest.cpp - handlers the data grid's paint raises (a field's OnGetText, of a
// data field, a calculated one or a lookup one, and the dataset's OnCalcFields) that free the
// data source, the dataset, the form or the grid, in any order, with a turn of the message loop
// between or not, and one that gives the data source another dataset. The paint comes through
// Qt as the program gets it: the grid's window updated and the paint processed, or painted at
// once. What the handler freed goes once the paint is over, never inside it; the grid, when it
// stayed, paints again.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gridlib/grid/tests/DBGridZkFreesFixture.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace {

// Paints under way, of any grid of the case (the grid itself may be gone when it is asked).
int PaintsUnderWay = 0;

class TPaintCountingGrid : public TDBGridZk {
public:
  using TDBGridZk::TDBGridZk;
  int Paints = 0;
  void Paint() override {
    ++Paints;
    ++PaintsUnderWay;
    struct TLeave {
      ~TLeave() { --PaintsUnderWay; }
    } Leave;
    TDBGridZk::Paint();
  }
};

// Notes the objects it watches as they go, and whether a paint was under way then.
class TFreeWatch : public TComponent {
public:
  TFreeWatch() : TComponent(nullptr) {}
  int GoneInPaint = 0;
  void Watch(TComponent* C) { C->FreeNotification(this); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    GoneInPaint += PaintsUnderWay > 0;
  }
};

enum class TTarget { Source, DataSet, Form, Grid };
const char* const kTargetNames[] = {"the data source", "the dataset", "the form", "the grid"};
// What the generator's handlers free.
const TTarget kDrawnTargets[] = {TTarget::Source, TTarget::DataSet, TTarget::Form, TTarget::Grid};

enum class TRaiser { NameText, CalcText, LookupText, CalcFields };
const char* const kRaiserNames[] = {"OnGetText of a data field", "OnGetText of a calculated field",
                                    "OnGetText of a lookup field", "OnCalcFields"};

struct TFree {
  TTarget Target;
  bool TurnAfter;  // the handler turns the message loop after this free
};

struct TPaintFreesCase {
  bool MemTable = false;
  TRaiser Raiser = TRaiser::NameText;
  int Occurrence = 1;      // the handler frees on this run of it inside a paint
  bool AtOnce = false;     // repaint() rather than update() and the loop
  std::vector<TFree> Frees;

  std::string Name() const {
    std::string S = std::string(MemTable ? "memory table" : "array dataset") + ", " +
                    kRaiserNames[int(Raiser)] + " (run " + std::to_string(Occurrence) + "), " +
                    (AtOnce ? "painted at once" : "updated") + ", frees";
    for (const TFree& F : Frees) S += std::string(" ") + kTargetNames[int(F.Target)] + (F.TurnAfter ? " +loop" : "");
    return S;
  }
};

// A shown form with a grid over ID, NAME, a calculated CALC and a lookup LK into a list of
// titles; the dataset an array dataset or a memory table, everything the form's.
struct TPaintWorld {
  TForm* Form = nullptr;
  TPaintCountingGrid* Grid = nullptr;
  TDataSet* Rows = nullptr;
  TDataSet* List = nullptr;
  TDataSource* Source = nullptr;

  explicit TPaintWorld(bool MemTable) {
    Form = new TForm(Application);
    Form->SetBounds(40, 40, 420, 220);
    auto* Titles = new TArrayDataSet(Form);
    List = Titles;
    Titles->FieldDefs()->Add(u"ID", ftInteger);
    Titles->FieldDefs()->Add(u"TITLE", ftWideString, 20);
    for (int I = 1; I <= 6; ++I) Titles->AddRow({Variant(I), Variant(u"Тон " + IntToStr(I))});
    Titles->Open();
    if (MemTable) {
      auto* Table = new TMemTableZk(Form);
      Rows = Table;
    } else {
      Rows = new TArrayDataSet(Form);
    }
    Rows->FieldDefs()->Add(u"ID", ftInteger);
    Rows->FieldDefs()->Add(u"NAME", ftWideString, 20);
    for (const char16_t* Name : {u"ID", u"NAME"}) {
      TField* F = Name == std::u16string_view(u"ID") ? static_cast<TField*>(new TIntegerField(Form))
                                                      : static_cast<TField*>(new TWideStringField(Form));
      F->SetFieldName(Name);
      F->SetDataSet(Rows);
    }
    auto* Calc = new TWideStringField(Form);
    Calc->SetFieldName(u"CALC");
    Calc->SetFieldKind(fkCalculated);
    Calc->SetDataSet(Rows);
    AddLookupField(Rows, Form, u"LK", u"ID", List, u"ID", u"TITLE");
    // Every column in sight.
    for (TField* F : *Rows->Fields()) F->SetDisplayWidth(8);
    Rows->SetOnCalcFields([](TDataSet* D) {
      D->FieldByName(u"CALC")->SetAsString(u"к" + D->FieldByName(u"ID")->AsString());
    });
    if (MemTable) {
      auto* Table = static_cast<TMemTableZk*>(Rows);
      Table->CreateDataSet();
      for (int I = 1; I <= 8; ++I) Table->AppendRecord({Variant(I), Variant(u"Цвет " + IntToStr(I))});
      Table->First();
    } else {
      auto* Array = static_cast<TArrayDataSet*>(Rows);
      for (int I = 1; I <= 8; ++I) Array->AddRow({Variant(I), Variant(u"Цвет " + IntToStr(I))});
      Array->Open();
    }
    Source = new TDataSource(Form);
    Source->SetDataSet(Rows);
    Grid = new TPaintCountingGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 380, 180);
    Grid->SetDataSource(Source);
    Form->Show();
  }
};

// The parts of a case by handle, in TTarget's order.
struct TPaintHandles : TPartHandles {
  explicit TPaintHandles(const TPaintWorld& W) {
    for (TComponent* Part : {static_cast<TComponent*>(W.Source), static_cast<TComponent*>(W.Rows),
                             static_cast<TComponent*>(W.Form), static_cast<TComponent*>(W.Grid)})
      Add(Part);
  }
  TComponent* Find(TTarget T) const { return TPartHandles::Find(int(T)); }
};

void Arm(TPaintWorld& W, TRaiser Raiser, const std::function<void()>& Handler) {
  auto OnText = [Handler](TField* F, String& Text, bool) {
    Text = F->AsString();
    Handler();
  };
  switch (Raiser) {
    case TRaiser::NameText: W.Rows->FieldByName(u"NAME")->SetOnGetText(OnText); break;
    case TRaiser::CalcText: W.Rows->FieldByName(u"CALC")->SetOnGetText(OnText); break;
    case TRaiser::LookupText: W.Rows->FieldByName(u"LK")->SetOnGetText(OnText); break;
    case TRaiser::CalcFields:
      W.Rows->SetOnCalcFields([Handler](TDataSet* D) {
        D->FieldByName(u"CALC")->SetAsString(u"к" + D->FieldByName(u"ID")->AsString());
        Handler();
      });
      break;
  }
}

// One paint of the grid through Qt; false when none came within the bound.
bool PaintThroughQt(TPaintCountingGrid* Grid, bool AtOnce, const TPaintHandles& H) {
  auto* Widget = static_cast<QWidget*>(Grid->Surface());
  const int Before = Grid->Paints;
  if (AtOnce) Widget->repaint();
  else Widget->update();
  return xinput::WaitFor([&] { return !H.Find(TTarget::Grid) || Grid->Paints > Before; }, 2000);
}

// Runs the case; what went wrong, or "". Freed tells whether the handler freed.
std::string RunPaintFreesCase(const TPaintFreesCase& C, bool& Freed) {
  TFreeWatch Watch;
  TPaintWorld W(C.MemTable);
  const TPaintHandles H(W);
  for (const TTarget T : {TTarget::Source, TTarget::DataSet, TTarget::Form, TTarget::Grid}) Watch.Watch(H.Find(T));
  std::string Wrong;
  int Runs = 0;
  bool Disarmed = false;
  Freed = false;
  Arm(W, C.Raiser, [&] {
    if (Disarmed || Freed || PaintsUnderWay == 0 || ++Runs != C.Occurrence) return;
    Freed = true;
    for (const TFree& F : C.Frees) {
      if (TComponent* Obj = H.Find(F.Target)) delete Obj;
      if (F.TurnAfter) Application->ProcessMessages();
    }
    for (const TTarget T : {TTarget::Source, TTarget::DataSet, TTarget::Form, TTarget::Grid})
      if (!H.Find(T)) Wrong += std::string(" ") + kTargetNames[int(T)] + " went inside the paint;";
  });
  for (int Paint = 0; Paint < 3 && !Freed && H.Find(TTarget::Grid); ++Paint)
    if (!PaintThroughQt(W.Grid, C.AtOnce, H)) Wrong += " no paint came;";
  if (Freed) {
    std::vector<int> Asked;
    for (const TFree& F : C.Frees) Asked.push_back(int(F.Target));
    Wrong += H.GoneAsAsked(Asked, int(TTarget::Form), kTargetNames);
  }
  if (Watch.GoneInPaint > 0) Wrong += " " + std::to_string(Watch.GoneInPaint) + " freed inside a paint;";
  // The grid that stayed paints what is left to it, now with no handler that frees.
  if (H.Find(TTarget::Grid)) {
    Disarmed = true;
    if (!PaintThroughQt(W.Grid, false, H)) Wrong += " the grid that stayed paints no more;";
  }
  H.FreeLeft(int(TTarget::Form));
  return Wrong;
}

// Cases drawn at random: the dataset's kind, the handler, which of its runs inside a paint
// frees, what it frees in which order with loop turns between or not, and how the paint
// comes. VORENTA_GRID_PAINT_FREES_SEED repeats a run, _CASES sets its size; with
// VORENTA_GRID_PAINT_FREES_TRACE each case is named before it runs.
void RunGeneratedPaintFrees(int DefaultCases) {
  const TGridFreesPlatform Platform;
  const auto [Seed, Cases] = GeneratorRun("VORENTA_GRID_PAINT_FREES", DefaultCases);
  const bool Trace = std::getenv("VORENTA_GRID_PAINT_FREES_TRACE") != nullptr;
  std::mt19937 Random(Seed);
  auto Pick = [&](int N) { return int(Random() % unsigned(N)); };
  int Failed = 0, FreedCount = 0;
  std::vector<int> FreedBy(std::size(kRaiserNames));
  for (int N = 0; N < Cases && Failed < 5; ++N) {
    TPaintFreesCase C;
    C.Raiser = static_cast<TRaiser>(N % int(std::size(kRaiserNames)));
    C.MemTable = Pick(2);
    C.Occurrence = 1 + Pick(3);
    C.AtOnce = Pick(2);
    const int Count = 1 + Pick(4);
    for (int I = 0; I < Count; ++I) C.Frees.push_back({kDrawnTargets[Pick(int(std::size(kDrawnTargets)))], Pick(3) == 0});
    if (Trace) std::fprintf(stderr, "case %d: %s\n", N, C.Name().c_str());
    bool Freed = false;
    const std::string Wrong = RunPaintFreesCase(C, Freed);
    FreedCount += Freed;
    FreedBy[int(C.Raiser)] += Freed;
    if (!Wrong.empty()) {
      ADD_FAILURE() << "seed " << Seed << ", case " << N << ": " << C.Name() << ":" << Wrong;
      ++Failed;
    }
  }
  std::printf("%d of them freed from the paint:", FreedCount);
  for (std::size_t R = 0; R < FreedBy.size(); ++R) std::printf(" %s %d,", kRaiserNames[R], FreedBy[R]);
  std::printf("\n");
  if (Cases >= DefaultCases) {
    for (std::size_t R = 0; R < FreedBy.size(); ++R)
      EXPECT_GT(FreedBy[R], 0) << kRaiserNames[R] << " never freed anything inside a paint";
  }
}

// A handler that gives the data source another dataset while the grid paints: the columns
// built for the old fields stay until the paint is over, then the grid lays out the new ones.
TEST(DBGridZkPaintFrees, ColumnsChangedInAPaintWaitForItsEnd) {
  const TGridFreesPlatform Platform;
  {
    TPaintWorld W(false);
    const TPaintHandles H(W);
    int LaidOutInPaint = -1;
    W.Rows->FieldByName(u"NAME")->SetOnGetText([&](TField* F, String& Text, bool) {
      Text = F->AsString();
      if (LaidOutInPaint >= 0 || PaintsUnderWay == 0) return;
      const int Before = W.Grid->LayoutCount();
      W.Source->SetDataSet(W.List);
      Application->ProcessMessages();
      LaidOutInPaint = W.Grid->LayoutCount() - Before;
    });
    ASSERT_TRUE(PaintThroughQt(W.Grid, false, H));
    EXPECT_EQ(LaidOutInPaint, 0);
    auto Fields = [&] {
      std::vector<std::string> Names;
      for (int I = 0; I < W.Grid->Columns()->Count(); ++I)
        Names.push_back(ToUtf8(W.Grid->Columns()->Items(I)->FieldName()));
      return Names;
    };
    EXPECT_TRUE(xinput::WaitFor([&] { return Fields() == std::vector<std::string>{"ID", "TITLE"}; }, 2000));
    EXPECT_TRUE(PaintThroughQt(W.Grid, true, H));
    delete W.Form;
  }
}

TEST(DBGridZkPaintFrees, GeneratedHandlersFreeingUnderThePaint) { RunGeneratedPaintFrees(300); }

TEST(DBGridZkPaintFreesUnderX, GeneratedHandlersFreeingUnderThePaint) {
  if (!RunsOnX()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  RunGeneratedPaintFrees(60);
}

}  // namespace
