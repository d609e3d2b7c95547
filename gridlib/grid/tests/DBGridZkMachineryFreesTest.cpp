// DBGridZkMachineryFreesTest.cpp - handlers the library runs from inside its own work rather
// than from an event: a grid building its window (the form shown, the grid given a parent or
// another one, its window made again), a field freed or added, a component freed. The handler
// (the dataset's OnCalcFields, OnFilterRecord, AfterScroll, a field's OnGetText, the source's
// OnDataChange, the grid's OnDrawColumnCell) frees the grid, the form, the dataset, the data
// source or a field, or raises. The process lives (run it under the sanitizer build or valgrind
// too), what the handler freed goes, what it did not free stays, an error of a destructor goes
// to the application's handler, and the grid that stayed shows the rows the dataset gives when
// walked afresh.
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
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace {

enum class TEntry { Show, SetParent, ParentChange, RecreateWnd, FieldFreed, FieldAdded, SourceFreed,
                    DataSetFreed, GridFreed, FormFreed };
const char* const kEntryNames[] = {"the form shown", "the grid given a parent", "the grid moved to a panel",
                                   "the grid's window made again", "the CALC field freed",
                                   "a field added (close, add, open)", "the data source freed",
                                   "the dataset freed", "the grid freed", "the form freed"};

enum class THandler { CalcFields, GetText, FilterRecord, AfterScroll, DataChange, DrawColumnCell };
const char* const kHandlerNames[] = {"OnCalcFields", "OnGetText of CALC", "OnFilterRecord", "AfterScroll",
                                     "OnDataChange", "OnDrawColumnCell"};

enum class TTarget { Grid, Form, DataSet, Source, CalcField, NameField, Raise };
const char* const kTargetNames[] = {"the grid", "the form", "the dataset", "the data source",
                                    "the CALC field", "the NAME field", "(raises)"};

struct TMachineryCase {
  bool MemTable = false;
  TEntry Entry = TEntry::Show;
  THandler Handler = THandler::CalcFields;
  int Occurrence = 1;  // the handler acts on this run of it inside the entry
  std::vector<TTarget> Acts;

  std::string Name() const {
    std::string S = std::string(MemTable ? "memory table" : "array dataset") + ", " + kEntryNames[int(Entry)] +
                    ", " + kHandlerNames[int(Handler)] + " (run " + std::to_string(Occurrence) + ")";
    for (const TTarget T : Acts) S += std::string(" ") + kTargetNames[int(T)];
    return S;
  }
};

// A form with a panel and a grid over ID, NAME and a calculated CALC, filtered (every row
// passes); the dataset an array dataset or a memory table, everything the form's. The grid is
// set up as the entry needs it: on the hidden form, without a parent, or shown.
struct TMachineryWorld {
  TForm* Form = nullptr;
  TPanel* Panel = nullptr;
  TDBGridZk* Grid = nullptr;
  TDataSet* Rows = nullptr;
  TDataSource* Source = nullptr;

  TMachineryWorld(bool MemTable, TEntry Entry) {
    Form = new TForm(Application);
    Form->SetBounds(40, 40, 420, 340);
    Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 420, 300);
    Rows = MemTable ? static_cast<TDataSet*>(new TMemTableZk(Form)) : new TArrayDataSet(Form);
    Rows->FieldDefs()->Add(u"ID", ftInteger);
    Rows->FieldDefs()->Add(u"NAME", ftWideString, 20);
    auto* Id = new TIntegerField(Form);
    Id->SetFieldName(u"ID");
    Id->SetDataSet(Rows);
    auto* Name = new TWideStringField(Form);
    Name->SetFieldName(u"NAME");
    Name->SetDataSet(Rows);
    auto* Calc = new TWideStringField(Form);
    Calc->SetFieldName(u"CALC");
    Calc->SetFieldKind(fkCalculated);
    Calc->SetDataSet(Rows);
    for (TField* F : *Rows->Fields()) F->SetDisplayWidth(8);
    Disarm();
    Rows->SetFilteredValue(true);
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
    Grid = new TDBGridZk(Form);
    Grid->SetBounds(10, 10, 380, 270);
    Grid->SetDataSource(Source);
    if (Entry != TEntry::SetParent) Grid->SetParent(Form);
    if (Entry != TEntry::Show) Form->Show();
  }

  // The handlers as a program sets them, none of them freeing or raising.
  void Disarm() {
    Rows->SetOnCalcFields([](TDataSet* D) {
      if (TField* Calc = D->FindField(u"CALC")) Calc->SetAsString(u"к" + D->FieldByName(u"ID")->AsString());
    });
    Rows->SetOnFilterRecordValue([](TDataSet*, bool& Accept) { Accept = true; });
    Rows->SetAfterScroll(nullptr);
    if (TField* Calc = Rows->FindField(u"CALC")) Calc->SetOnGetText(nullptr);
  }
};

// The parts of a case by handle, in TTarget's order.
struct TMachineryHandles : TPartHandles {
  explicit TMachineryHandles(const TMachineryWorld& W) {
    for (TComponent* Part : {static_cast<TComponent*>(W.Grid), static_cast<TComponent*>(W.Form),
                             static_cast<TComponent*>(W.Rows), static_cast<TComponent*>(W.Source),
                             static_cast<TComponent*>(W.Rows->FieldByName(u"CALC")),
                             static_cast<TComponent*>(W.Rows->FieldByName(u"NAME"))})
      Add(Part);
  }
  TComponent* Find(TTarget T) const { return TPartHandles::Find(int(T)); }
};

void Arm(TMachineryWorld& W, THandler Handler, const std::function<void()>& Act) {
  switch (Handler) {
    case THandler::CalcFields:
      W.Rows->SetOnCalcFields([Act](TDataSet* D) {
        if (TField* Calc = D->FindField(u"CALC")) Calc->SetAsString(u"к" + D->FieldByName(u"ID")->AsString());
        Act();
      });
      break;
    case THandler::GetText:
      W.Rows->FieldByName(u"CALC")->SetOnGetText([Act](TField* F, String& Text, bool) {
        Text = F->AsString();
        Act();
      });
      break;
    case THandler::FilterRecord:
      W.Rows->SetOnFilterRecordValue([Act](TDataSet*, bool& Accept) {
        Accept = true;
        Act();
      });
      break;
    case THandler::AfterScroll: W.Rows->SetAfterScroll([Act](TDataSet*) { Act(); }); break;
    case THandler::DataChange: W.Source->SetOnDataChange([Act](TObject*, TField*) { Act(); }); break;
    case THandler::DrawColumnCell:
      W.Grid->SetOnDrawColumnCell([Act](TObject*, const TRect&, int, TColumnZk*, TGridDrawState) { Act(); });
      break;
  }
}

// Carries the entry out; what it raised, or "".
std::string RunEntry(TMachineryWorld& W, TEntry Entry, const TMachineryHandles& H) {
  try {
    switch (Entry) {
      case TEntry::Show: W.Form->Show(); break;
      case TEntry::SetParent: W.Grid->SetParent(W.Form); break;
      case TEntry::ParentChange: W.Grid->SetParent(W.Panel); break;
      case TEntry::RecreateWnd: W.Grid->SetBorderStyle(W.Grid->BorderStyle() == bsNone ? bsSingle : bsNone); break;
      case TEntry::FieldFreed: delete H.Find(TTarget::CalcField); break;
      case TEntry::FieldAdded: {
        W.Rows->Close();
        auto* Extra = new TWideStringField(W.Form);
        Extra->SetFieldName(u"EXTRA");
        Extra->SetFieldKind(fkCalculated);
        Extra->SetDataSet(W.Rows);
        W.Rows->Open();
        break;
      }
      case TEntry::SourceFreed: delete H.Find(TTarget::Source); break;
      case TEntry::DataSetFreed: delete H.Find(TTarget::DataSet); break;
      case TEntry::GridFreed: delete H.Find(TTarget::Grid); break;
      case TEntry::FormFreed: delete H.Find(TTarget::Form); break;
    }
  } catch (const Exception& E) {
    return ToUtf8(E.Message());
  }
  return "";
}

bool EntryFrees(TEntry Entry) { return Entry >= TEntry::FieldFreed && Entry != TEntry::FieldAdded; }

// The grid's rows as its paint draws them, each "ID/CALC" (CALC when a column shows it).
std::vector<std::string> RowsShown(TDBGridZk* Grid) { return RowsShown(Grid, "ID", "CALC"); }

// The dataset walked from its first record, in the same form.
std::vector<std::string> RowsWalked(TDataSet* Rows, bool CalcShown) {
  std::vector<std::string> Walked;
  for (Rows->First(); !Rows->Eof(); Rows->Next())
    Walked.push_back(ToUtf8(Rows->FieldByName(u"ID")->DisplayText()) + "/" +
                     (CalcShown ? ToUtf8(Rows->FieldByName(u"CALC")->DisplayText()) : "-"));
  Rows->First();
  return Walked;
}

bool ShowsCalc(TDBGridZk* Grid) {
  for (int I = 0; I < Grid->Columns()->Count(); ++I)
    if (TField* F = Grid->Columns()->Items(I)->Field(); F && F->FieldName() == u"CALC") return true;
  return false;
}

// Runs the case; what went wrong, or "". Acted tells whether the handler acted.
std::string RunMachineryCase(const TMachineryCase& C, bool& Acted) {
  TMachineryWorld W(C.MemTable, C.Entry);
  const TMachineryHandles H(W);
  std::vector<std::string> Reported;
  Application->SetOnException([&](TObject*, const Exception& E) { Reported.push_back(ToUtf8(E.Message())); });
  std::string Wrong;
  int Runs = 0;
  bool UnderWay = false;
  Acted = false;
  std::vector<TTarget> Asked;
  Arm(W, C.Handler, [&] {
    if (!UnderWay || Acted || ++Runs != C.Occurrence) return;
    Acted = true;
    for (const TTarget T : C.Acts) {
      if (T == TTarget::Raise) throw Exception(u"Сбой обработчика");
      Asked.push_back(T);
      if (TComponent* Obj = H.Find(T)) delete Obj;
    }
  });
  UnderWay = true;
  const std::string Raised = RunEntry(W, C.Entry, H);
  UnderWay = false;
  if (!Raised.empty() && Raised != "Сбой обработчика" && Raised.find("CALC") == std::string::npos)
    Wrong += " the entry raised \"" + Raised + "\";";
  if (EntryFrees(C.Entry)) Asked.push_back(C.Entry == TEntry::FieldFreed     ? TTarget::CalcField
                                           : C.Entry == TEntry::SourceFreed ? TTarget::Source
                                           : C.Entry == TEntry::DataSetFreed ? TTarget::DataSet
                                           : C.Entry == TEntry::GridFreed    ? TTarget::Grid
                                                                             : TTarget::Form);
  std::vector<int> AskedParts;
  for (const TTarget T : Asked) AskedParts.push_back(int(T));
  Wrong += H.GoneAsAsked(AskedParts, int(TTarget::Form), kTargetNames);
  // The grid that stayed over its dataset shows the rows the dataset gives.
  auto* Grid = static_cast<TDBGridZk*>(H.Find(TTarget::Grid));
  auto* Rows = static_cast<TDataSet*>(H.Find(TTarget::DataSet));
  if (Rows) W.Disarm();
  if (Grid && Rows && H.Find(TTarget::Source) && Rows->Active() && Grid->Showing()) {
    const std::vector<std::string> Walked = RowsWalked(Rows, ShowsCalc(Grid));
    Application->ProcessMessages();
    const std::vector<std::string> Shown = RowsShown(Grid);
    if (Shown != Walked) {
      Wrong += " shown";
      for (const std::string& S : Shown) Wrong += " " + S;
      Wrong += ", walked";
      for (const std::string& S : Walked) Wrong += " " + S;
      Wrong += ";";
    }
  }
  Application->SetOnException(nullptr);
  H.FreeLeft(int(TTarget::Form));
  return Wrong;
}

// Cases drawn at random: the dataset's kind, the entry, the handler, which of its runs inside
// the entry acts, and what it frees in which order, or whether it raises (after freeing or not).
// VORENTA_GRID_MACHINERY_FREES_SEED repeats a run, _CASES sets its size; with
// VORENTA_GRID_MACHINERY_FREES_TRACE each case is named before it runs.
void RunGeneratedMachineryFrees(int DefaultCases) {
  const TGridFreesPlatform Platform;
  const auto [Seed, Cases] = GeneratorRun("VORENTA_GRID_MACHINERY_FREES", DefaultCases);
  const bool Trace = std::getenv("VORENTA_GRID_MACHINERY_FREES_TRACE") != nullptr;
  std::mt19937 Random(Seed);
  auto Pick = [&](int N) { return int(Random() % unsigned(N)); };
  int Failed = 0, ActedCount = 0;
  std::vector<int> ActedIn(std::size(kEntryNames)), ActedBy(std::size(kHandlerNames));
  for (int N = 0; N < Cases && Failed < 5; ++N) {
    TMachineryCase C;
    C.Entry = static_cast<TEntry>(N % int(std::size(kEntryNames)));
    C.Handler = static_cast<THandler>(Pick(int(std::size(kHandlerNames))));
    C.MemTable = Pick(2);
    C.Occurrence = 1 + Pick(2);
    const int Count = 1 + Pick(3);
    for (int I = 0; I < Count; ++I) C.Acts.push_back(TTarget(Pick(int(std::size(kTargetNames)))));
    if (Trace) std::fprintf(stderr, "case %d: %s\n", N, C.Name().c_str());
    bool Acted = false;
    const std::string Wrong = RunMachineryCase(C, Acted);
    ActedCount += Acted;
    ActedIn[int(C.Entry)] += Acted;
    ActedBy[int(C.Handler)] += Acted;
    if (!Wrong.empty()) {
      ADD_FAILURE() << "seed " << Seed << ", case " << N << ": " << C.Name() << ":" << Wrong;
      ++Failed;
    }
  }
  std::printf("%d of them acted inside the entry:", ActedCount);
  for (std::size_t E = 0; E < ActedIn.size(); ++E) std::printf(" %s %d,", kEntryNames[E], ActedIn[E]);
  std::printf("\n by handler:");
  for (std::size_t R = 0; R < ActedBy.size(); ++R) std::printf(" %s %d,", kHandlerNames[R], ActedBy[R]);
  std::printf("\n");
}

// A field freed while the dataset is open, and its dataset's OnCalcFields raises as the dataset
// reads its window again without it: the error goes to the application's handler (the free
// happens in a destructor), the field goes and the dataset stays open with its rows. The free is
// asked for directly or from a handler inside the grid's paint (it waits for the paint's end).
TEST(DBGridZkMachineryFrees, AFieldFreedUnderARaisingCalculation) {
  const TGridFreesPlatform Platform;
  for (const bool MemTable : {false, true})
    for (const bool FromPaint : {false, true}) {
      SCOPED_TRACE(std::string(MemTable ? "memory table" : "array dataset") + (FromPaint ? ", from a paint" : ", directly"));
      TMachineryWorld W(MemTable, TEntry::FieldFreed);
      const TMachineryHandles H(W);
      std::vector<std::string> Reported;
      Application->SetOnException([&](TObject*, const Exception& E) { Reported.push_back(ToUtf8(E.Message())); });
      W.Rows->SetOnCalcFields([](TDataSet* D) { D->FieldByName(u"CALC")->SetAsString(u"к"); });
      if (FromPaint) {
        W.Rows->FieldByName(u"NAME")->SetOnGetText([&](TField* F, String& Text, bool) {
          Text = F->AsString();
          if (TComponent* Calc = H.Find(TTarget::CalcField)) delete Calc;
        });
        static_cast<QWidget*>(W.Grid->Surface())->repaint();
      } else {
        delete H.Find(TTarget::CalcField);
      }
      EXPECT_TRUE(xinput::WaitFor([&] { return !H.Find(TTarget::CalcField); }, 2000));
      // The memory table reads its window again as its fields change; the array dataset not.
      if (MemTable) {
        EXPECT_FALSE(Reported.empty());
      }
      for (const std::string& R : Reported) EXPECT_NE(R.find("CALC"), std::string::npos) << R;
      W.Rows->FieldByName(u"NAME")->SetOnGetText(nullptr);
      W.Disarm();
      Reported.clear();
      ASSERT_TRUE(W.Rows->Active());
      EXPECT_EQ(RowsWalked(W.Rows, false),
                (std::vector<std::string>{"1/-", "2/-", "3/-", "4/-", "5/-", "6/-", "7/-", "8/-"}));
      EXPECT_EQ(RowsShown(W.Grid), RowsWalked(W.Rows, false));
      EXPECT_TRUE(Reported.empty());
      Application->SetOnException(nullptr);
      delete W.Form;
    }
}

// A field freed by the calculation its own new value runs: the write ends on the field, which
// goes after it; the record keeps its edit and can be cancelled.
TEST(DBGridZkMachineryFrees, AFieldFreedByTheCalculationOfItsOwnWrite) {
  const TGridFreesPlatform Platform;
  TMachineryWorld W(true, TEntry::FieldFreed);
  const TMachineryHandles H(W);
  bool Writing = false;
  W.Rows->SetOnCalcFields([&](TDataSet*) {
    if (Writing)
      if (TComponent* Name = H.Find(TTarget::NameField)) delete Name;
  });
  W.Rows->Edit();
  Writing = true;
  W.Rows->FieldByName(u"NAME")->SetAsString(u"новое");
  Writing = false;
  EXPECT_TRUE(xinput::WaitFor([&] { return !H.Find(TTarget::NameField); }, 2000));
  EXPECT_EQ(W.Rows->State(), dsEdit);
  W.Rows->Cancel();
  W.Disarm();
  EXPECT_EQ(RowsShown(W.Grid), RowsWalked(W.Rows, true));
  delete W.Form;
}

// A field's OnGetText that moves the dataset (turning at its end) and turns the message loop
// while the grid paints, the paint coming through the loop or at once: the paint raises nothing
// and the grid draws its rows. With the cell editor shown, the editor's paint in that loop pays
// the grid a paint it owes, nested in the grid's own paint on the same canvas; the window's
// sync asked in that loop waits for the paint's end rather than painting the grid inside it.
void RunGetTextMovingTheDataSetInsideAPaint() {
  const TGridFreesPlatform Platform;
  TQtMessages QtSaid;
  for (const bool MemTable : {false, true})
    for (const bool AtOnce : {false, true})
      for (const bool Editor : {false, true})
        for (const int Step : {1, 5}) {
          SCOPED_TRACE(std::string(MemTable ? "memory table" : "array dataset") +
                       (AtOnce ? ", at once" : ", updated") + (Editor ? ", editor shown" : "") + ", step " +
                       std::to_string(Step));
          TMachineryWorld W(MemTable, TEntry::FieldFreed);
          if (Editor) {
            W.Grid->SetOptions(W.Grid->Options() << dgEditing << dgAlwaysShowEditor);
            W.Grid->SetFocus();
            W.Grid->SetEditorMode(true);
            Application->ProcessMessages();
          }
          std::vector<std::string> Reported;
          Application->SetOnException([&](TObject*, const Exception& E) { Reported.push_back(ToUtf8(E.Message())); });
          int Runs = 0;
          W.Rows->FieldByName(u"NAME")->SetOnGetText([&](TField* F, String& Text, bool) {
            Text = F->AsString();
            if (++Runs > 20) return;
            TDataSet* D = F->DataSet();
            D->MoveBy(Step);
            if (D->Eof()) D->First();
            Application->ProcessMessages();
          });
          auto* Widget = static_cast<QWidget*>(W.Grid->Surface());
          if (AtOnce) Widget->repaint();
          else Widget->update();
          EXPECT_TRUE(xinput::WaitFor([&] { return Runs > 20; }, 2000));
          Application->ProcessMessages();
          EXPECT_EQ(Reported, std::vector<std::string>{});
          W.Rows->FieldByName(u"NAME")->SetOnGetText(nullptr);
          EXPECT_EQ(RowsShown(W.Grid), RowsWalked(W.Rows, true));
          Application->SetOnException(nullptr);
          delete W.Form;
          EXPECT_EQ(QtSaid.With("Recursive repaint"), std::vector<std::string>{});
          EXPECT_EQ(QtSaid.With("active painter"), std::vector<std::string>{});
          QtSaid.Clear();
        }
}

TEST(DBGridZkMachineryFrees, AGetTextMovingTheDataSetInsideAPaint) { RunGetTextMovingTheDataSetInsideAPaint(); }

TEST(DBGridZkMachineryFreesUnderX, AGetTextMovingTheDataSetInsideAPaint) {
  if (!RunsOnX()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  RunGetTextMovingTheDataSetInsideAPaint();
}

TEST(DBGridZkMachineryFrees, GeneratedHandlersFreeingUnderTheLibrarysWork) { RunGeneratedMachineryFrees(200); }

TEST(DBGridZkMachineryFreesUnderX, GeneratedHandlersFreeingUnderTheLibrarysWork) {
  if (!RunsOnX()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  RunGeneratedMachineryFrees(30);
}

}  // namespace
