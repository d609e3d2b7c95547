// ControlMap.cpp - writes the named controls' screen rectangles for the acceptance test.
#include "app/ControlMap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gridlib/grid/DBGridZk.h"
#include "gridlib/grid/DBLookupGridsZk.h"
#include "gridlib/grid/DBLookupZk.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Timer.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A test waits for a map written after its input (the loop has run past it) before most of its
// moves: about two intervals each time. A map takes well under a millisecond to write.
constexpr unsigned MapInterval = 25;

// Spaces and line breaks in a caption would break the line format; captions stay readable.
std::string Text(const String& S) {
  std::string T = StringToUtf8(S);
  for (char& C : T)
    if (C == '\n' || C == '\r') C = ' ';
  return T;
}

// The caption of a button or label, after a space; an editor's text is not given away.
std::string ButtonCaption(const TControl* C) {
  // A plain combo box (the report windows' zoom and paper size) is listed by what it shows.
  if (auto* Combo = dynamic_cast<const TCustomComboBox*>(C))
    return std::string(" ").append(Text(Combo->Text()));
  const bool Captioned = dynamic_cast<const TButtonControl*>(C) || dynamic_cast<const TSpeedButton*>(C) ||
                         dynamic_cast<const TToolButton*>(C) || dynamic_cast<const TCustomLabel*>(C);
  return Captioned ? std::string(" ").append(Text(C->Caption())) : std::string();
}

std::string FormKey(const TCustomForm* Form) {
  return Form->Name().empty() ? Text(Form->ClassName()) : Text(Form->Name());
}

std::string Rect(TPoint TopLeft, int Width, int Height) {
  return std::to_string(TopLeft.X) + " " + std::to_string(TopLeft.Y) + " " + std::to_string(Width) +
         " " + std::to_string(Height);
}

// The part of C's screen rectangle its parents leave in view (a control past its parent's
// edge is cut or hidden).
std::string VisibleRect(const TControl* C) {
  const TPoint At = C->Parent()->ClientToScreen(TPoint{C->Left(), C->Top()});
  TRect R = Bounds(At.X, At.Y, C->Width(), C->Height());
  for (const TWinControl* P = C->Parent(); P; P = P->Parent()) {
    const TPoint O = P->ClientToScreen(TPoint{0, 0});
    const TRect Client = Bounds(O.X, O.Y, P->ClientWidth(), P->ClientHeight());
    R = TRect{std::max(R.Left, Client.Left), std::max(R.Top, Client.Top),
              std::min(R.Right, Client.Right), std::min(R.Bottom, Client.Bottom)};
    if (R.Right <= R.Left || R.Bottom <= R.Top) return Rect({0, 0}, 0, 0);
  }
  return Rect({R.Left, R.Top}, R.Width(), R.Height());
}

class TControlMapWriter {
public:
  explicit TControlMapWriter(std::string Path) : FPath(std::move(Path)) {}

  void Idled() { ++FIdle; }

  void Write() {
    std::string Out = "tick " + std::to_string(++FTick) + "\n";
    Out += "idle " + std::to_string(FIdle) + "\n";
    FUnnamed = 0;
    TCustomForm* Active = Screen->ActiveForm();
    Out += "active " + (Active ? FormKey(Active) : std::string("-")) + "\n";
    Out += FocusLine();
    for (int I = 0; I < Screen->FormCount(); ++I) AddForm(Out, Screen->Forms(I));
    const std::string Tmp = FPath + ".tmp";
    if (FILE* F = std::fopen(Tmp.c_str(), "wb")) {
      std::fwrite(Out.data(), 1, Out.size(), F);
      std::fclose(F);
      std::rename(Tmp.c_str(), FPath.c_str());
    }
  }

private:
  std::string FocusLine() const {
    TWinControl* Focused = Screen->ActiveControl();
    if (!Focused) return "focus -\n";
    TCustomForm* Form = GetParentForm(Focused);
    return "focus " + (Form ? FormKey(Form) : std::string("-")) + "." + Text(Focused->Name()) + " " +
           Text(Focused->ClassName()) + "\n";
  }

  void AddForm(std::string& Out, TCustomForm* Form) {
    const bool Shown = Form->Showing();
    Out += "form " + FormKey(Form) + " " + Text(Form->ClassName()) + " " + (Shown ? "1 " : "0 ") +
           Rect(Form->ClientOrigin(), Form->ClientWidth(), Form->ClientHeight()) + " " +
           Text(Form->Caption()) + "\n";
    if (Shown) AddChildren(Out, FormKey(Form), Form);
  }

  void AddChildren(std::string& Out, const std::string& Key, TWinControl* Parent) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
      TControl* C = Parent->Controls(I);
      // An unnamed button or label is listed by a number of its own, to be found by caption.
      const std::string Caption = ButtonCaption(C);
      if (!C->Name().empty() || !Caption.empty()) {
        std::string Name = Key + ".";
        if (C->Name().empty())
          Name.append("#").append(std::to_string(++FUnnamed));
        else
          Name += Text(C->Name());
        Out += "ctl " + Name + " " + Text(C->ClassName()) + " " + (C->Showing() ? "1 " : "0 ") +
               (C->Enabled() ? "1 " : "0 ") +
               Rect(Parent->ClientToScreen(TPoint{C->Left(), C->Top()}), C->Width(), C->Height()) +
               Caption + "\n";
        Out += "clip " + Name + " " + VisibleRect(C) + "\n";
        if (auto* Grid = dynamic_cast<TCustomDBGridZk*>(C); Grid && Grid->Showing()) AddGrid(Out, Name, Grid);
        if (auto* Pages = dynamic_cast<TPageControl*>(C); Pages && Pages->Showing()) AddTabs(Out, Name, Pages);
        if (auto* Box = dynamic_cast<TCustomDBLookupComboboxZk*>(C); Box && Box->ListVisible()) {
          TCustomDBGridZk* List = Box->DataList();
          Out += "ctl " + Name + ".list " + Text(List->ClassName()) + " 1 1 " +
                 Rect(List->ClientToScreen(TPoint{0, 0}), List->Width(), List->Height()) + "\n";
          AddGrid(Out, Name + ".list", List);
        }
      }
      if (auto* W = dynamic_cast<TWinControl*>(C)) AddChildren(Out, Key, W);
    }
  }

  // The tabs' places, by page name.
  void AddTabs(std::string& Out, const std::string& Name, TPageControl* Pages) {
    for (int I = 0; I < Pages->PageCount(); ++I) {
      const TRect R = Pages->TabRect(I);
      Out += "tab " + Name + " " + Text(Pages->Pages(I)->Name()) + " " +
             Rect(Pages->ClientToScreen(TPoint{R.Left, R.Top}), R.Width(), R.Height()) + "\n";
    }
  }

  // Columns by field and the data rows in view, so that a cell can be aimed at.
  void AddGrid(std::string& Out, const std::string& Name, TCustomDBGridZk* Grid) {
    const int FirstRow = Grid->TopRow();
    for (int Col = Grid->IndicatorOffset(); Col < Grid->ColCount(); ++Col) {
      TColumnZk* Column = Grid->ColumnAtGridCol(Col);
      if (!Column) continue;
      const TRect R = Grid->CellRect(Col, FirstRow);
      if (R.Width() <= 0) continue;
      Out += "col " + Name + " " + Text(Column->FieldName()) + " " +
             std::to_string(Grid->ClientToScreen(TPoint{R.Left, 0}).X) + " " + std::to_string(R.Width()) + "\n";
    }
    // The rows are measured on the first column in view: a grid scrolled sideways has the first
    // data columns out of view, and their cells have no height.
    const int InView = std::max(Grid->LeftCol(), Grid->IndicatorOffset());
    const TRect First = Grid->CellRect(InView, FirstRow);
    Out += "firstrow " + Name + " " + std::to_string(Grid->ClientToScreen(TPoint{0, First.Top}).Y) + " " +
           std::to_string(First.Height()) + "\n";
    TDataLink* Link = Grid->DataLink();
    if (!Link->Active()) return;
    for (int I = 0; I < Link->RecordCount(); ++I) {
      const TRect R = Grid->CellRect(InView, FirstRow + I);
      if (R.Height() <= 0) break;
      Out += "row " + Name + " " + std::to_string(I) + " " +
             std::to_string(Grid->ClientToScreen(TPoint{0, R.Top}).Y) + " " + std::to_string(R.Height()) +
             (I == Link->ActiveRecord() ? " 1\n" : " 0\n");
    }
  }

  std::string FPath;
  unsigned long FTick = 0;
  unsigned long FIdle = 0;
  int FUnnamed = 0;
};

// Counts each time the program's loop goes to wait for input with nothing left to do: no
// handler running (one that pumps messages while it works, as a report's progress box does,
// does not wait), nothing queued.
void CountIdle(const std::shared_ptr<TControlMapWriter>& Writer) {
  Application->CallWhenIdle([Writer] {
    Writer->Idled();
    CountIdle(Writer);
  });
}

}  // namespace

void StartControlMapIfAsked(TComponent* Owner) {
  const char* Path = std::getenv("VORENTA_CONTROL_MAP");
  if (!Path || !*Path) return;
  auto Writer = std::make_shared<TControlMapWriter>(Path);
  auto* Timer = new TTimer(Owner);
  Timer->SetInterval(MapInterval);
  Timer->SetOnTimer([Writer](TObject*) { Writer->Write(); });
  CountIdle(Writer);
}
