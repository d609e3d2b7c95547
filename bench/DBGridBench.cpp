// DBGridBench.cpp - the data grid over a 100,000-row query of a temporary SQLite file (ID, a
// Cyrillic name of 8-40 characters, PRICE, QTY, DT and three texts) beside Qt's QTableView over
// QSqlQueryModel, both 1200 x 800 offscreen, Liberation Sans 10 pt, rows of 24 pixels, each
// step followed by a synchronous repaint through the widget's backing store:
//   (1) open the query and the first complete paint, as the user meets it: from the
//       connection's opening (and the persistent fields' making, "datefields") to the first rows
//       painted; Qt fetches every row (fetchMore), its lazy figure (first 256 rows) beside
//   (2) page down through all rows (SB_PAGEDOWN against the bar's page step)
//   (3) 1,000 edits of PRICE posted to the file, a sum footer repainted after each, against
//       QSqlTableModel::setData with submit and SELECT SUM(PRICE) into a footer label
//   (4) RecalcAll of our footer sums over all rows
//   (5) four sorts by clicking a title (NM and PRICE, descending then ascending): our
//       OnSortMarkingChanged reopens the query with ORDER BY on the column and the grid repaints, against
//       QTableView::sortByColumn on QSqlTableModel (its sort selects again), every row fetched;
//       and against our own side run again with the file's read-ahead off, in the same round
//   (6) the PageDown key from the first to the last row, each step repainted
//   (7) Down at the bottom of the grid, each key scrolling one row, median and p95 of 1,000
//       keys, against QTableView with its current row on its last visible row
//   (8) one character typed into a cell editor, median and p95 of 2,000 keys, against
//       QTableView's line-edit delegate: 40 keys into NM (VARCHAR(40)) of each of 50 records,
//       its text selected first, so every key is taken on both sides
//   (9) a small part of the grid repainted while the cell editor shows: the cell beside the
//       editor's, median and p95 of 500 repaints, against QTableView's viewport repainting the
//       same cell beside its line edit (the editor's own cell is under a child window, which
//       neither side repaints)
// A key of (7) and (8) comes as a user's key comes: its press and release sent to the window
// that has the focus (the grid's, the editor's), then the events they caused (posted messages,
// the paint the toolkit asked for) handled, as the event loop would; nothing is repainted that
// the key did not ask for.
// Each side runs in a child process of its own, on a copy of the table of its own, so the peak
// resident size after step (1) (VmHWM) is that side's alone and every edit of (3) changes a
// stored value. The sides run in turn, runs=N rounds (3 by default), the first side of a round
// alternating; each figure is the median over the rounds, each ratio the median of the rounds'
// ratios with their smallest and largest.
// Before the figures are printed, both sides must have shown the same rows: the same row count
// and the same first and last rows' ID and NM, the first row's DT as the same ISO date (the lazy
// side: the first row), the same first
// and last key of each of the four sorts, four title clicks that each sorted, each Down of (7)
// scrolling one row to the same current row, every key of (8) in its cell, and afterwards each
// side's file must hold the 1,000 prices it posted. A round that fails a check prints no
// figures.
// Run: QT_QPA_PLATFORM=offscreen bench/DBGridBench [ours] [open] [keys|paging|edits] [untyped] [datefields]
// [noclipshortcut] [rows=N] [runs=N]
// (built by scripts/bench.sh; "ours" runs our side alone, in this process, for a profiler;
// "open" runs only step (1); "keys" runs only the open and step (7); "paging", given last,
// only the open and the paging steps (2) and (6); "edits", given last, only the open and the
// steps writing and sorting (3) to (5); "noclipshortcut" sets a painter's clip for
// every call, as a call drawing inside it need not (SetClipShortcut); rows=N sets the rows,
// 100,000 by default; "untyped" adds a column of no declared type, PRICE * 1, whose field the
// statement's text tells (with VORENTA_STATEMENT_KINDS=0 every row's value, found by the count); "datefields" gives our query persistent fields, DT a date-time one, checked as
// each row is fetched; "nulldates" leaves DT empty in every row, the memory floor of the same
// open). The orders list's open: open datefields rows=1000000, beside open datefields nulldates
// rows=1000000.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "bench/BenchPercentiles.h"
#include "bench/DBGridBenchTable.h"
#include "gridlib/grid/DBGridZk.h"
#include "gridlib/grid/DBGridZkModule.h"
#include "platform/classes/Strings.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/graphics/PainterCanvas.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"
#include "platform/sqlite/ADODB_p.h"

namespace {

int Rows = 100000;
constexpr int RowHeight = 24, Edits = 1000;
// (7): KeysPerCell fill NM (VARCHAR(40)) of one record, typed over its selected text.
constexpr int KeysPerCell = 40, KeyCells = 50, Keys = KeysPerCell * KeyCells;
// (7): Down keys timed at the bottom of the grid; (9): repaints under the editor per cell.
constexpr int DownKeys = 1000, RepaintsPerCell = 10;
constexpr int ViewWidth = 1200, ViewHeight = 800;
const char* const FontName = "Liberation Sans";
// The statement both sides open ("untyped" adds a computed column).
std::string OpenSql = "SELECT * FROM T ORDER BY ID";
// "keys": only the open and the keys (7) to (9) run, for a quick figure or a profile of them.
bool KeysOnly = false;
// "open": only step (1) runs.
bool OpenOnly = false;
// "paging": only the open and the paging steps (2) and (6) run.
bool PagingOnly = false;
// "edits": only the open and the steps (3) to (5) run.
bool EditsOnly = false;
// "datefields": our query gets persistent fields made from its field definitions before it
// opens, DT a date-time field (its ISO dates are checked as each row is fetched).
bool PersistentFields = false;
constexpr int FontPoints = 10;

// The figures one side reports to the parent through a pipe.
struct TFigures {
  double Open = 0, Paging = 0, Edits = 0, Recalc = 0, LazyOpen = 0;
  double Sort = 0, PageKeys = 0, KeyMedian = 0, KeyP95 = 0;
  double DownMedian = 0, DownP95 = 0, RepaintMedian = 0, RepaintP95 = 0;
  int Pages = 0, PageKeyCount = 0;
  // (5): the title clicks that sorted.
  int Sorts = 0;
  // (7): the rows the Down keys scrolled (DownKeys when each scrolled one), the current row
  // (0-based) they ended on, its place in the view (0 the top row) and the rows wholly in view.
  int DownScrolled = 0, DownRow = -1, DownRowInView = -1, DownRowsInView = 0;
  // (8): the typed keys the cells hold afterwards (Keys when each took all of its own).
  int KeysTaken = 0;
  // (9): the repaints of a cell on the screen (KeyCells * RepaintsPerCell when none missed).
  int CellRepaints = 0;
  long PeakKb = 0, LazyPeakKb = 0;
  // What the open showed: the row count (-1 where not known) and the first and last rows.
  int Count = -1, FirstId = 0, LastId = 0;
  char FirstName[128] = {}, LastName[128] = {};
  // The first row's DT as an ISO date (empty when it holds none).
  char FirstDate[128] = {};
  // Each sort's first and last key, in SortNames' order.
  char SortKeys[4][2][128] = {};
};

// Two clicks on a title mark it descending, then ascending.
constexpr const char* SortNames[4] = {"NM descending", "NM ascending", "PRICE descending",
                                      "PRICE ascending"};

// A sort key as both sides write it down: a name as it stands, a price with two decimals.
std::string SortKey(bool IsPrice, const std::string& Name, double Price) {
  if (!IsPrice) return Name;
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.2f", Price);
  return Text;
}

// The price edit I posts: every stored price differs from it (the table holds x.25).
double EditedPrice(int I) { return I * 0.5; }

void CopyName(char (&To)[128], const std::string& Name) {
  std::snprintf(To, sizeof To, "%s", Name.c_str());
}

double Ms(const std::function<void()>& Fn) {
  const auto T0 = std::chrono::steady_clock::now();
  Fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
}

// The process's peak resident size so far, in kB.
long PeakRssKb() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmHWM:", 0) == 0) return std::stol(Line.substr(6));
  return 0;
}

// DT as the file holds it: an ISO date, or empty.
std::string ShownDate(TField* Field) {
  if (Field->IsNull()) return {};
  if (Field->DataType() != ftDateTime && Field->DataType() != ftDate)
    return StringToUtf8(Field->AsString());
  return StringToUtf8(FormatDateTime(u"yyyy-mm-dd", Field->AsDateTime()));
}

// "nulldates": DT holds no date in any row, the floor of the open's memory with ISO dates.
bool NullDates = false;

void Fill(const std::string& File) {
  FillGridBenchTable(File, Rows);
  if (!NullDates) return;
  sqlite3* Db = nullptr;
  sqlite3_open(File.c_str(), &Db);
  sqlite3_exec(Db, "UPDATE T SET DT = NULL", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
}

// Median and 95th percentile of a series of times.
void Percentiles(const std::vector<double>& Times, double& Median, double& P95) {
  if (Times.empty()) return;
  const TMedianP95 K = MedianAndP95(Times);
  Median = K.Median;
  P95 = K.P95;
}

// A key as a user's key arrives: its press and release to the window that has the focus, then
// the events they caused (posted messages, the paints asked for), handled as the event loop
// handles them. Returns the milliseconds it all took.
double UserKey(QWidget* Target, Qt::Key Key, const QString& Text = {}) {
  return Ms([&] {
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &Release);
    QApplication::processEvents();
  });
}

// A window paints only once the window system has exposed it.
void WaitExposed(QWidget* W) {
  for (int I = 0; I < 200 && !(W->window()->windowHandle() && W->window()->windowHandle()->isExposed()); ++I)
    QApplication::processEvents();
}

// --- ours -----------------------------------------------------------------------------------------

TFigures RunOurs(const std::string& File) {
  TFigures F;
  InitControls();
  Application->Initialize();
  DBGridZkModuleInitialize();
  {
    auto* Form = new TForm(Application);
    Form->SetBounds(0, 0, ViewWidth + 20, ViewHeight + 20);
    auto* Conn = new TADOConnection(Form);
    Conn->SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                              Utf8ToString(File));
    auto* Q = new TADOQuery(Form);
    Q->SetConnection(Conn);
    Q->SQL()->SetText(Utf8ToString(OpenSql));
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Q);
    auto* Grid = new TDBGridZk(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, ViewWidth, ViewHeight);
    Grid->Font()->SetName(Utf8ToString(FontName));
    Grid->Font()->SetSize(FontPoints);
    Grid->TitleFont()->SetName(Utf8ToString(FontName));
    Grid->TitleFont()->SetSize(FontPoints);
    Grid->SetRowHeight(RowHeight - 1);
    Form->Show();
    Grid->SetDataSource(Source);
    Grid->HandleNeeded();
    auto* Widget = static_cast<QWidget*>(Grid->Surface());
    WaitExposed(Widget);
    if (Form->ClientWidth() < ViewWidth || Form->ClientHeight() < ViewHeight)
      throw Exception(u"the form does not fit the screen: its client area is " +
                      IntToStr(Form->ClientWidth()) + u" x " + IntToStr(Form->ClientHeight()));
    // The open as the user meets it: the persistent fields made, the stored values checked
    // as the rows are fetched, the rows counted, the first rows painted.
    F.Open = Ms([&] {
      Conn->Open();
      if (PersistentFields) {
        Q->FieldDefs()->Update();
        for (int I = 0; I < Q->FieldDefs()->Count(); ++I)
          Q->FieldDefs()->Items(I)->CreateField(Q);
      }
      Q->Open();
      Widget->repaint();
    });
    F.PeakKb = PeakRssKb();
    F.Count = Q->RecordCount();
    F.FirstId = Q->FieldByName(u"ID")->AsInteger();
    CopyName(F.FirstName, StringToUtf8(Q->FieldByName(u"NM")->AsString()));
    CopyName(F.FirstDate, ShownDate(Q->FieldByName(u"DT")));
    if (!OpenOnly) {
      Q->Last();
      F.LastId = Q->FieldByName(u"ID")->AsInteger();
      CopyName(F.LastName, StringToUtf8(Q->FieldByName(u"NM")->AsString()));
      Q->First();
      Widget->repaint();
    }
    if (OpenOnly) {
      delete Form;
      DBGridZkModuleFinalize();
      return F;
    }
    if (!KeysOnly && !EditsOnly) F.Paging = Ms([&] {
      while (Q->RecNo() < Rows) {
        Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
        Widget->repaint();
        ++F.Pages;
      }
    });
    Grid->SetFooterRowCount(1);
    Grid->SumList()->SetActive(true);
    Grid->ColumnByFieldName(u"PRICE")->Footer()->SetValueType(fvtSum);
    Q->First();
    Widget->repaint();
    if (!KeysOnly && !PagingOnly) F.Edits = Ms([&] {
      for (int I = 0; I < Edits; ++I) {
        Q->Edit();
        Q->FieldByName(u"PRICE")->SetAsFloat(EditedPrice(I));
        Q->Post();
        Q->Next();
        Widget->repaint();
      }
    });
    if (!KeysOnly && !PagingOnly) F.Recalc = Ms([&] { Grid->SumList()->RecalcAll(); });
    Grid->SetFooterRowCount(0);
    // (5) title clicks: the marked column and direction reopen the query.
    Grid->SetOptionsZk(Grid->OptionsZk() + TDBGridZkOptions{dghAutoSortMarking});
    // The columns are the grid's own from now on, so reopening the query keeps their buttons.
    Grid->Columns()->AddAllColumns(true);
    for (int I = 0; I < Grid->Columns()->Count(); ++I)
      Grid->Columns()->Items(I)->Title()->SetTitleButton(true);
    int Sorts = 0;
    Grid->SetOnSortMarkingChanged([&](TObject*) {
      TColumnZk* C = Grid->SortMarkedColumns().empty() ? nullptr : Grid->SortMarkedColumns()[0];
      if (!C) return;
      const String Dir = C->Title()->SortMarker() == smDownZk ? u" DESC" : u"";
      Q->Close();
      Q->SQL()->SetText(u"SELECT * FROM T ORDER BY " + C->FieldName() + Dir);
      Q->Open();
      ++Sorts;
    });
    auto TitlePoint = [&](const String& Field) {
      const auto& V = Grid->VisibleColumns();
      const auto It = std::find(V.begin(), V.end(), Grid->ColumnByFieldName(Field));
      const TRect R = Grid->CellScreenRect(Grid->IndicatorOffset() + int(It - V.begin()), 0);
      return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    };
    SetDoubleClickTime(1);   // four clicks in a row, none of them a double click
    const TPoint NmTitle = TitlePoint(u"NM"), PriceTitle = TitlePoint(u"PRICE");
    if (!KeysOnly && !PagingOnly) {
      const TPoint Titles[4] = {NmTitle, NmTitle, PriceTitle, PriceTitle};
      for (int S = 0; S < 4; ++S) {
        F.Sort += Ms([&] {
          SimulateClick(Grid, Titles[S]);
          Widget->repaint();
        });
        const bool IsPrice = S >= 2;
        auto Key = [&](char(&To)[128]) {
          CopyName(To, SortKey(IsPrice, StringToUtf8(Q->FieldByName(u"NM")->AsString()),
                               Q->FieldByName(u"PRICE")->AsFloat()));
        };
        Q->First();
        Key(F.SortKeys[S][0]);
        Q->Last();
        Key(F.SortKeys[S][1]);
        Q->First();
      }
    }
    F.Sorts = Sorts;
    if (EditsOnly) {
      delete Form;
      DBGridZkModuleFinalize();
      return F;
    }
    // (6) PageDown from the first row to the last.
    Q->First();
    Grid->SetFocus();
    Widget->repaint();
    if (!KeysOnly) F.PageKeys = Ms([&] {
      while (Q->RecNo() < Rows) {
        SimulateKeyPress(VK_NEXT);
        Widget->repaint();
        ++F.PageKeyCount;
      }
    });
    if (PagingOnly) {
      delete Form;
      DBGridZkModuleFinalize();
      return F;
    }
    // (7) Down at the bottom: the keys that only move the current row down come first.
    Q->First();
    Grid->SetFocus();
    QApplication::processEvents();
    auto TopRecord = [&] { return Grid->DataRowToRecNo(0); };
    for (int Guard = 0; TopRecord() == 1 && Guard < Rows; ++Guard) UserKey(Widget, Qt::Key_Down);
    const int TopBefore = TopRecord();
    std::vector<double> DownTimes;
    for (int I = 0; I < DownKeys; ++I) DownTimes.push_back(UserKey(Widget, Qt::Key_Down));
    F.DownScrolled = TopRecord() - TopBefore;
    F.DownRow = Q->RecNo() - 1;
    F.DownRowInView = Grid->Row() - Grid->TopRow();
    F.DownRowsInView = Grid->VisibleDataRowCount();
    Percentiles(DownTimes, F.DownMedian, F.DownP95);
    // (8) keys typed into the cell editor, a cell's worth per record, and (9) the grid under the
    // editor repainted.
    Q->First();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
    Grid->MoveCol(Grid->ColumnByFieldName(u"NM")->Index(), 0, false);
    std::vector<double> Times, Repaints;
    const String Full(KeysPerCell, u'a');
    const TRect Insets = Grid->NonClientInsets();
    for (int Cell = 0; Cell < KeyCells; ++Cell) {
      Grid->ShowCellEditor();
      TInplaceEdit* Editor = Grid->InplaceEditor();
      if (!Editor) break;
      Editor->SelectAll();
      QApplication::processEvents();
      auto* EditorWidget = static_cast<QWidget*>(Editor->Surface());
      for (int I = 0; I < KeysPerCell; ++I) Times.push_back(UserKey(EditorWidget, Qt::Key_A, "a"));
      if (Editor->Text() == Full) F.KeysTaken += KeysPerCell;
      TRect R = Grid->CellRect(Grid->Col() + 1, Grid->Row());
      OffsetRect(R, Insets.Left, Insets.Top);
      if (!R.IsEmpty()) F.CellRepaints += RepaintsPerCell;
      QApplication::processEvents();   // what the keys left to paint is not the cell's
      for (int I = 0; I < RepaintsPerCell; ++I)
        Repaints.push_back(Ms([&] { Widget->repaint(R.Left, R.Top, R.Width(), R.Height()); }));
      Q->Cancel();
      Grid->HideCellEditor();
      Q->Next();
    }
    Percentiles(Times, F.KeyMedian, F.KeyP95);
    Percentiles(Repaints, F.RepaintMedian, F.RepaintP95);
    delete Form;
  }
  DBGridZkModuleFinalize();
  return F;
}

// --- Qt -------------------------------------------------------------------------------------------

QTableView* NewView(QWidget* Parent) {
  auto* View = new QTableView(Parent);
  View->setFont(QFont(FontName, FontPoints));
  View->setWordWrap(false);
  View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  View->verticalHeader()->setDefaultSectionSize(RowHeight);
  return View;
}

TFigures RunQt(const std::string& File, bool Lazy, int Argc, char** Argv) {
  TFigures F;
  QApplication App(Argc, Argv);
  QSqlDatabase Db = QSqlDatabase::addDatabase("QSQLITE");
  Db.setDatabaseName(QString::fromStdString(File));
  QWidget Window;
  Window.resize(ViewWidth + 20, ViewHeight + 40);
  auto* Layout = new QVBoxLayout(&Window);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  QTableView* View = NewView(&Window);
  View->setFixedSize(ViewWidth, ViewHeight);
  auto* Footer = new QLabel(&Window);
  Footer->setFont(QFont(FontName, FontPoints));
  Layout->addWidget(View);
  Layout->addWidget(Footer);
  Window.show();
  WaitExposed(View);
  auto* Model = new QSqlQueryModel(&Window);
  const double Open = Ms([&] {
    Db.open();
    Model->setQuery(QString::fromStdString(OpenSql), Db);
    if (!Lazy)
      while (Model->canFetchMore()) Model->fetchMore();
    View->setModel(Model);
    View->viewport()->repaint();
  });
  F.FirstId = Model->index(0, 0).data().toInt();
  CopyName(F.FirstName, Model->index(0, 1).data().toString().toStdString());
  CopyName(F.FirstDate, Model->index(0, 4).data().toString().toStdString());
  if (Lazy) {
    F.LazyOpen = F.Open = Open;
    F.LazyPeakKb = PeakRssKb();
    return F;
  }
  F.Open = Open;
  F.PeakKb = PeakRssKb();
  F.Count = Model->rowCount();
  F.LastId = Model->index(F.Count - 1, 0).data().toInt();
  CopyName(F.LastName, Model->index(F.Count - 1, 1).data().toString().toStdString());
  if (OpenOnly) return F;
  QScrollBar* Bar = View->verticalScrollBar();
  if (!KeysOnly && !EditsOnly) F.Paging = Ms([&] {
    for (int Before = -1; Bar->value() != Before; ++F.Pages) {
      Before = Bar->value();
      Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      View->viewport()->repaint();
    }
  });
  auto* Table = new QSqlTableModel(&Window, Db);
  Table->setTable("T");
  Table->setSort(0, Qt::AscendingOrder);
  Table->select();
  while (Table->canFetchMore()) Table->fetchMore();  // every edited row in the model, as ours
  View->setModel(Table);
  delete Model;
  View->viewport()->repaint();
  const int Price = Table->record().indexOf("PRICE");
  QSqlQuery Sum(Db);
  Sum.prepare("SELECT SUM(PRICE) FROM T");
  if (!KeysOnly && !PagingOnly) F.Edits = Ms([&] {
    for (int I = 0; I < Edits; ++I) {
      if (!Table->setData(Table->index(I, Price), EditedPrice(I)) || !Table->submit())
        std::fprintf(stderr, "Qt edit %d: %s\n", I, Table->lastError().text().toUtf8().constData());
      Sum.exec();
      Sum.next();
      Footer->setText(QLocale().toString(Sum.value(0).toDouble(), 'f', 2));
      View->viewport()->repaint();
      Footer->repaint();
    }
  });
  // (5) header sorts, every row fetched.
  const int Nm = Table->record().indexOf("NM");
  if (!KeysOnly && !PagingOnly) {
    const std::pair<int, Qt::SortOrder> Sorts[] = {{Nm, Qt::DescendingOrder},
                                                   {Nm, Qt::AscendingOrder},
                                                   {Price, Qt::DescendingOrder},
                                                   {Price, Qt::AscendingOrder}};
    for (int S = 0; S < 4; ++S) {
      const auto [Column, Order] = Sorts[S];
      F.Sort += Ms([&] {
        View->sortByColumn(Column, Order);
        while (Table->canFetchMore()) Table->fetchMore();
        View->viewport()->repaint();
      });
      for (int End = 0; End < 2; ++End) {
        const int Row = End == 0 ? 0 : Table->rowCount() - 1;
        CopyName(F.SortKeys[S][End],
                 SortKey(S >= 2, Table->index(Row, Nm).data().toString().toStdString(),
                         Table->index(Row, Price).data().toDouble()));
      }
    }
  }
  if (EditsOnly) return F;
  // (6) PageDown from the first row to the last.
  View->setFocus();
  View->setCurrentIndex(Table->index(0, 0));
  View->viewport()->repaint();
  if (!KeysOnly) F.PageKeys = Ms([&] {
    while (View->currentIndex().row() < Table->rowCount() - 1) {
      QKeyEvent Key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
      QApplication::sendEvent(View, &Key);
      View->viewport()->repaint();
      ++F.PageKeyCount;
    }
  });
  if (PagingOnly) return F;
  // (7) Down at the bottom: the keys that only move the current row down come first.
  View->setCurrentIndex(Table->index(0, 0));
  View->scrollToTop();
  QApplication::processEvents();
  for (int Guard = 0; View->rowAt(0) == 0 && Guard < Table->rowCount(); ++Guard) UserKey(View, Qt::Key_Down);
  const int TopBefore = View->rowAt(0);
  std::vector<double> DownTimes;
  for (int I = 0; I < DownKeys; ++I) DownTimes.push_back(UserKey(View, Qt::Key_Down));
  F.DownScrolled = View->rowAt(0) - TopBefore;
  F.DownRow = View->currentIndex().row();
  F.DownRowInView = F.DownRow - View->rowAt(0);
  for (int Row = View->rowAt(0); Row >= 0 && Row < Table->rowCount() &&
                                 View->rowViewportPosition(Row) + View->rowHeight(Row) <= View->viewport()->height();
       ++Row)
    ++F.DownRowsInView;
  Percentiles(DownTimes, F.DownMedian, F.DownP95);
  // (8) keys typed into the line-edit delegate, a cell's worth per record, each edit reverted,
  // and (9) the view under the line edit repainted.
  std::vector<double> Times, Repaints;
  const QString Full(KeysPerCell, QChar(u'a'));
  for (int Cell = 0; Cell < KeyCells; ++Cell) {
    const QModelIndex Index = Table->index(Cell, Nm);
    View->setCurrentIndex(Index);
    View->edit(Index);
    QLineEdit* Editor = nullptr;
    for (QLineEdit* E : View->findChildren<QLineEdit*>())
      if (E->isVisible()) Editor = E;
    if (!Editor) break;
    Editor->selectAll();
    QApplication::processEvents();
    for (int I = 0; I < KeysPerCell; ++I) Times.push_back(UserKey(Editor, Qt::Key_A, "a"));
    if (Editor->text() == Full) F.KeysTaken += KeysPerCell;
    const QRect R = View->visualRect(Table->index(Cell, Nm + 1));
    if (!R.isEmpty()) F.CellRepaints += RepaintsPerCell;
    QApplication::processEvents();
    for (int I = 0; I < RepaintsPerCell; ++I) Repaints.push_back(Ms([&] { View->viewport()->repaint(R); }));
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Editor, &Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  Percentiles(Times, F.KeyMedian, F.KeyP95);
  Percentiles(Repaints, F.RepaintMedian, F.RepaintP95);
  return F;
}

// Runs one side in a child process and reads its figures back.
TFigures InChild(const std::function<TFigures()>& Side) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return {};
  const pid_t Pid = fork();
  if (Pid == 0) {
    close(Pipe[0]);
    TFigures F;
    try {
      F = Side();
    } catch (const Exception& E) {
      std::fprintf(stderr, "%s\n", StringToUtf8(E.Message()).c_str());
      _exit(1);
    }
    (void)!write(Pipe[1], &F, sizeof F);
    close(Pipe[1]);
    _exit(0);
  }
  close(Pipe[1]);
  TFigures F;
  if (read(Pipe[0], &F, sizeof F) != static_cast<ssize_t>(sizeof F)) std::fprintf(stderr, "a side failed\n");
  close(Pipe[0]);
  waitpid(Pid, nullptr, 0);
  return F;
}

// The prices the side posted in (3), read back from its file: an empty text when all 1,000 are
// stored, else the first that is not.
std::string CheckPostedPrices(const std::string& File) {
  sqlite3* Db = nullptr;
  sqlite3_open(File.c_str(), &Db);
  sqlite3_stmt* Select = nullptr;
  sqlite3_prepare_v2(Db, "SELECT ID, PRICE FROM T ORDER BY ID LIMIT ?", -1, &Select, nullptr);
  sqlite3_bind_int(Select, 1, Edits);
  std::string Fault;
  int I = 0;
  for (; Fault.empty() && sqlite3_step(Select) == SQLITE_ROW; ++I)
    if (sqlite3_column_double(Select, 1) != EditedPrice(I))
      Fault = "row " + std::to_string(sqlite3_column_int(Select, 0)) + " holds " +
              std::to_string(sqlite3_column_double(Select, 1)) + ", not " +
              std::to_string(EditedPrice(I));
  if (Fault.empty() && I != std::min(Edits, Rows)) Fault = std::to_string(I) + " rows read";
  sqlite3_finalize(Select);
  sqlite3_close(Db);
  return Fault;
}

// One round's three sides, each in its own process on its own copy of the table.
struct TRound {
  TFigures Ours, Qt, Lazy;
  TFigures NoReadAhead;  // ours with the file's read-ahead off (VORENTA_READ_AHEAD=0)
};

// Both sides showed the same rows and sorted alike; else says how they differ.
bool SameWork(const TRound& R) {
  const TFigures &Ours = R.Ours, &Qt = R.Qt, &Lazy = R.Lazy;
  const bool Same = Ours.Count == Qt.Count && Ours.FirstId == Qt.FirstId &&
                    Ours.FirstId == Lazy.FirstId && std::strcmp(Ours.FirstName, Qt.FirstName) == 0 &&
                    std::strcmp(Ours.FirstName, Lazy.FirstName) == 0 &&
                    std::strcmp(Ours.FirstDate, Qt.FirstDate) == 0 &&
                    std::strcmp(Ours.FirstDate, Lazy.FirstDate) == 0 &&
                    (OpenOnly || (Ours.LastId == Qt.LastId &&
                                  std::strcmp(Ours.LastName, Qt.LastName) == 0));
  if (!Same) {
    std::fprintf(stderr, "the sides differ: ours %d rows, first %d %s %s, last %d %s; Qt %d "
                 "rows, first %d %s %s, last %d %s; Qt lazy first %d %s %s\n",
                 Ours.Count, Ours.FirstId, Ours.FirstName, Ours.FirstDate, Ours.LastId,
                 Ours.LastName, Qt.Count, Qt.FirstId, Qt.FirstName, Qt.FirstDate, Qt.LastId,
                 Qt.LastName, Lazy.FirstId, Lazy.FirstName, Lazy.FirstDate);
    return false;
  }
  if (OpenOnly || PagingOnly) return true;
  // (7) to (9) ran unless "edits". Each side's keys scrolled one row each and left the current row on the last row wholly in
  // its view (the views may hold a row more or less: the row the keys end on may differ).
  auto AtTheBottom = [](const TFigures& F) {
    return F.DownScrolled == DownKeys && F.DownRowInView == F.DownRowsInView - 1;
  };
  if (!EditsOnly && (!AtTheBottom(Ours) || !AtTheBottom(Qt))) {
    std::fprintf(stderr, "(7) the Down keys scrolled %d (ours) and %d (Qt) of %d rows, to row %d, "
                 "%d of %d in view (ours) and %d, %d of %d (Qt)\n", Ours.DownScrolled, Qt.DownScrolled,
                 DownKeys, Ours.DownRow, Ours.DownRowInView + 1, Ours.DownRowsInView, Qt.DownRow,
                 Qt.DownRowInView + 1, Qt.DownRowsInView);
    return false;
  }
  if (!EditsOnly && (Ours.KeysTaken != Keys || Qt.KeysTaken != Keys)) {
    std::fprintf(stderr, "(8) the cells held %d (ours) and %d (Qt) of the %d typed keys\n",
                 Ours.KeysTaken, Qt.KeysTaken, Keys);
    return false;
  }
  if (!EditsOnly && (Ours.CellRepaints != KeyCells * RepaintsPerCell ||
                     Qt.CellRepaints != KeyCells * RepaintsPerCell)) {
    std::fprintf(stderr, "(9) %d (ours) and %d (Qt) of %d repaints had a cell beside the editor\n",
                 Ours.CellRepaints, Qt.CellRepaints, KeyCells * RepaintsPerCell);
    return false;
  }
  if (KeysOnly) return true;
  if (Ours.Sorts != 4) {
    std::fprintf(stderr, "ours: %d of 4 title clicks sorted\n", Ours.Sorts);
    return false;
  }
  for (int S = 0; S < 4; ++S)
    for (int End = 0; End < 2; ++End)
      if (std::strcmp(Ours.SortKeys[S][End], Qt.SortKeys[S][End]) != 0) {
        std::fprintf(stderr, "the sort by %s differs: %s row ours %s, Qt %s\n", SortNames[S],
                     End == 0 ? "first" : "last", Ours.SortKeys[S][End], Qt.SortKeys[S][End]);
        return false;
      }
  return true;
}

// Runs the sides of one round on fresh copies of Pristine, Round deciding which goes first.
bool RunRound(const std::filesystem::path& Dir, const std::string& Pristine, int Round, int Argc,
              char** Argv, TRound& R) {
  namespace fs = std::filesystem;
  const std::string OursFile = (Dir / "ours.data").string(), QtFile = (Dir / "qt.data").string(),
                    LazyFile = (Dir / "lazy.data").string();
  for (const std::string& Copy : {OursFile, QtFile, LazyFile})
    fs::copy_file(Pristine, Copy, fs::copy_options::overwrite_existing);
  const std::string OffFile = (Dir / "off.data").string();
  fs::copy_file(Pristine, OffFile, fs::copy_options::overwrite_existing);
  auto Ours = [&] { R.Ours = InChild([&] { return RunOurs(OursFile); }); };
  auto Qt = [&] { R.Qt = InChild([&] { return RunQt(QtFile, false, Argc, Argv); }); };
  // Ours again with the read-ahead off, beside ours with it on, the first alternating.
  const bool WithOff = !OpenOnly && !KeysOnly && !PagingOnly;
  auto Off = [&] {
    if (WithOff)
      R.NoReadAhead = InChild([&] {
        SqliteImpl::SetReadAhead(false);
        return RunOurs(OffFile);
      });
  };
  if (Round % 2 == 0) {
    Ours();
    Off();
    Qt();
  } else {
    Off();
    Qt();
    Ours();
  }
  if (!KeysOnly) R.Lazy = InChild([&] { return RunQt(LazyFile, true, Argc, Argv); });
  else
    R.Lazy.FirstId = R.Ours.FirstId, CopyName(R.Lazy.FirstName, R.Ours.FirstName),
    CopyName(R.Lazy.FirstDate, R.Ours.FirstDate);
  if (!SameWork(R)) return false;
  if (!OpenOnly && !KeysOnly && !PagingOnly)
    for (const auto& [Side, File] : {std::pair{"ours", OursFile}, std::pair{"Qt", QtFile}}) {
      const std::string Fault = CheckPostedPrices(File);
      if (!Fault.empty()) {
        std::fprintf(stderr, "%s did not store its edits: %s\n", Side, Fault.c_str());
        return false;
      }
    }
  return true;
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime shows them.
std::string LoadAverage() {
  std::ifstream In("/proc/loadavg");
  std::string One, Five, Fifteen;
  In >> One >> Five >> Fifteen;
  return One + " " + Five + " " + Fifteen;
}

// The offscreen platform's screen is 800 x 800 unless told otherwise: a window larger than it
// is made to fit and scrolls, so that a title may be out of reach and part of a view unseen.
// Both sides get a screen that holds their windows whole, as a user's would.
void GiveTheWindowsRoom(const std::filesystem::path& Dir) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (Platform && std::strcmp(Platform, "offscreen") != 0) return;
  const std::string Config = (Dir / "screen.json").string();
  std::ofstream(Config) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1600, )"
                           R"("height": 1200, "logicalDpi": 96}]})";
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + Config).c_str(), 1);
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

// One step over the rounds: the median of each side and of the rounds' ratios, with their range.
void Line(const char* Step, const std::vector<TRound>& Rounds, double TFigures::*Figure,
          const TFigures TRound::*Anchor = &TRound::Qt) {
  std::vector<double> Ours, Theirs, Ratios;
  for (const TRound& R : Rounds) {
    Ours.push_back(R.Ours.*Figure);
    Theirs.push_back((R.*Anchor).*Figure);
    if ((R.*Anchor).*Figure > 0) Ratios.push_back(R.Ours.*Figure / (R.*Anchor).*Figure);
  }
  std::sort(Ratios.begin(), Ratios.end());
  std::printf("%-40s %10.1f %10.1f %7.2f  %.2f-%.2f\n", Step, Median(Ours), Median(Theirs),
              Median(Ratios), Ratios.empty() ? 0.0 : Ratios.front(),
              Ratios.empty() ? 0.0 : Ratios.back());
}

// (7) to (9): per key or repaint, in ms with three decimals.
void KeyLines(const std::vector<TRound>& Rounds) {
  const std::pair<const char*, double TFigures::*> Steps[] = {
      {"(7) Down at the bottom, median", &TFigures::DownMedian},
      {"(7) Down at the bottom, p95", &TFigures::DownP95},
      {"(8) typed key, median", &TFigures::KeyMedian},
      {"(8) typed key, p95", &TFigures::KeyP95},
      {"(9) one cell beside the editor, median", &TFigures::RepaintMedian},
      {"(9) one cell beside the editor, p95", &TFigures::RepaintP95}};
  for (const auto& [Step, Figure] : Steps) {
    std::vector<double> Ours, Theirs, Ratios;
    for (const TRound& R : Rounds) {
      Ours.push_back(R.Ours.*Figure);
      Theirs.push_back(R.Qt.*Figure);
      if (R.Qt.*Figure > 0) Ratios.push_back(R.Ours.*Figure / R.Qt.*Figure);
    }
    std::sort(Ratios.begin(), Ratios.end());
    std::printf("%-40s %10.3f %10.3f %7.2f  %.2f-%.2f\n", Step, Median(Ours), Median(Theirs),
                Median(Ratios), Ratios.empty() ? 0.0 : Ratios.front(),
                Ratios.empty() ? 0.0 : Ratios.back());
  }
}

}  // namespace

int main(int Argc, char** Argv) {
  const std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("vorenta-dbgridbench-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  const std::string File = (Dir / "t.data").string();
  int Runs = 3;
  for (int I = 1; I < Argc; ++I) {
    if (std::strncmp(Argv[I], "rows=", 5) == 0) Rows = std::atoi(Argv[I] + 5);
    if (std::strncmp(Argv[I], "runs=", 5) == 0) Runs = std::max(1, std::atoi(Argv[I] + 5));
    if (std::strcmp(Argv[I], "open") == 0) OpenOnly = true;
    if (std::strcmp(Argv[I], "noclipshortcut") == 0) SetClipShortcut(false);
    if (std::strcmp(Argv[I], "datefields") == 0) PersistentFields = true;
    if (std::strcmp(Argv[I], "nulldates") == 0) NullDates = true;
    if (std::strcmp(Argv[I], "untyped") == 0)
      OpenSql = "SELECT *, PRICE * 1 AS P2 FROM T ORDER BY ID";
  }
  Fill(File);
  GiveTheWindowsRoom(Dir);
  KeysOnly = (Argc > 1 && std::strcmp(Argv[Argc - 1], "keys") == 0);
  PagingOnly = (Argc > 1 && std::strcmp(Argv[Argc - 1], "paging") == 0);
  EditsOnly = (Argc > 1 && std::strcmp(Argv[Argc - 1], "edits") == 0);
  if (Argc > 1 && std::strcmp(Argv[1], "ours") == 0) {  // our side alone, for a profiler
    const TFigures F = RunOurs(File);
    std::printf("open %.1f, paging %.1f, edits %.1f, sorts %.1f (%d of 4), PageDown keys %.1f ms, "
                "Down median %.3f p95 %.3f ms (%d of %d rows scrolled), typed key median %.3f "
                "p95 %.3f ms (%d of %d keys taken), one cell beside the editor repainted median "
                "%.3f p95 %.3f ms\n",
                F.Open, F.Paging, F.Edits, F.Sort, F.Sorts, F.PageKeys, F.DownMedian, F.DownP95,
                F.DownScrolled, DownKeys, F.KeyMedian, F.KeyP95, F.KeysTaken, Keys,
                F.RepaintMedian, F.RepaintP95);
    std::filesystem::remove_all(Dir);
    return 0;
  }
  const std::string LoadBefore = LoadAverage();
  std::vector<TRound> Rounds(Runs);
  for (int Round = 0; Round < Runs; ++Round)
    if (!RunRound(Dir, File, Round, Argc, Argv, Rounds[Round])) {
      std::filesystem::remove_all(Dir);
      return 1;
    }
  std::filesystem::remove_all(Dir);
  std::printf("DBGridBench, %d rows x 8 fields, %d rounds, medians\n", Rows, Runs);
  std::printf("load average (1, 5, 15 min) before: %s, after: %s\n", LoadBefore.c_str(),
              LoadAverage().c_str());
  std::printf("%-40s %10s %10s %7s  %s\n", "step", "ours ms", "Qt ms", "ratio", "range");
  if (KeysOnly) {
    KeyLines(Rounds);
    return 0;
  }
  Line("(1) open + first paint (Qt fetches all)", Rounds, &TFigures::Open);
  Line("    against Qt's lazy open (first rows)", Rounds, &TFigures::Open, &TRound::Lazy);
  const TRound& Last = Rounds.back();
  if (!OpenOnly) {
    if (!EditsOnly) {
      Line("(2) page down through all rows", Rounds, &TFigures::Paging);
      std::printf("    pages: ours %d, Qt %d\n", Last.Ours.Pages, Last.Qt.Pages);
    }
    if (PagingOnly) {
      Line("(6) PageDown key, first to last row", Rounds, &TFigures::PageKeys);
      std::printf("    keys: ours %d, Qt %d\n", Last.Ours.PageKeyCount, Last.Qt.PageKeyCount);
      return 0;
    }
    Line("(3) 1,000 posted edits + sum footer", Rounds, &TFigures::Edits);
    std::vector<double> Recalc;
    for (const TRound& R : Rounds) Recalc.push_back(R.Ours.Recalc);
    std::printf("(4) RecalcAll over all rows                %10.1f\n", Median(Recalc));
    Line("(5) four title-click sorts, all rows", Rounds, &TFigures::Sort);
    Line("    against ours with read-ahead off", Rounds, &TFigures::Sort, &TRound::NoReadAhead);
    if (EditsOnly) return 0;
    Line("(6) PageDown key, first to last row", Rounds, &TFigures::PageKeys);
    std::printf("    keys: ours %d, Qt %d\n", Last.Ours.PageKeyCount, Last.Qt.PageKeyCount);
    KeyLines(Rounds);
  }
  std::printf("peak RSS after (1), last round: ours %ld kB, Qt %ld kB (ratio %.2f), Qt lazy %ld kB\n",
              Last.Ours.PeakKb, Last.Qt.PeakKb,
              Last.Qt.PeakKb ? double(Last.Ours.PeakKb) / Last.Qt.PeakKb : 0.0, Last.Lazy.LazyPeakKb);
  return 0;
}
