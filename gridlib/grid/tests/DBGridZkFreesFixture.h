// DBGridZkFreesFixture.h - what the generators of handlers that free parts of a grid's world
// share: the Qt platform started for a run, the parts of a case found again by handle, the check
// that what was asked to go went and nothing else did, and the rows the grid paints.
#pragma once

#include <QWidget>
#include <QtGlobal>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"

// The grid's module and the application started for a run, the module finalised after it.
struct TGridFreesPlatform {
  TGridFreesPlatform() {
    DBGridZkModuleInitialize();
    InitControls();
    Application->Initialize();
  }
  ~TGridFreesPlatform() { DBGridZkModuleFinalize(); }
  TGridFreesPlatform(const TGridFreesPlatform&) = delete;
  TGridFreesPlatform& operator=(const TGridFreesPlatform&) = delete;
};

// Whether the run is on X (the generators' runs under X are skipped elsewhere).
inline bool RunsOnX() {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  return Platform && std::string(Platform) == "xcb";
}

// The parts of a case by handle, in the order added: any of them may be gone when the next is
// asked for.
class TPartHandles {
public:
  void Add(TComponent* Part) { FOf.push_back(DefaultHandleRegistry().Register(Part, "TObject")); }
  TComponent* Find(int Part) const {
    return static_cast<TComponent*>(DefaultHandleRegistry().Find(FOf[std::size_t(Part)]));
  }
  int Count() const { return int(FOf.size()); }

  // Waits for every part asked to go (all of them when the form, which owns them, was asked)
  // to be gone, and checks that no other went; what went wrong, or "".
  std::string GoneAsAsked(const std::vector<int>& Asked, int Form, const char* const Names[]) const {
    auto AskedFor = [&](int Part) {
      for (const int A : Asked)
        if (A == Part || A == Form) return true;
      return false;
    };
    std::string Wrong;
    const bool AllGone = xinput::WaitFor([&] {
      for (int P = 0; P < Count(); ++P)
        if (AskedFor(P) && Find(P)) return false;
      return true;
    }, 2000);
    if (!AllGone) Wrong += " what was freed stayed;";
    for (int P = 0; P < Count(); ++P)
      if (!AskedFor(P) && !Find(P)) Wrong += std::string(" ") + Names[P] + " went unasked;";
    return Wrong;
  }

  // Frees what is left, the form first.
  void FreeLeft(int Form) const {
    if (TComponent* F = Find(Form)) delete F;
    for (int P = 0; P < Count(); ++P)
      if (TComponent* Part = Find(P)) delete Part;
  }

private:
  std::vector<TObjectHandle> FOf;
};

// The grid's rows as its paint draws them, top down, each "KEY/SECOND" ("-" where no column
// shows SECOND); the paint comes through Qt.
inline std::vector<std::string> RowsShown(TDBGridZk* Grid, const std::string& Key, const std::string& Second) {
  std::map<int, std::map<std::string, std::string>> Cells;
  Grid->SetOnDrawColumnCell([&](TObject*, const TRect& Rect, int, TColumnZk* Column, TGridDrawState) {
    if (TField* F = Column->Field()) Cells[Rect.Top][ToUtf8(F->FieldName())] = ToUtf8(F->DisplayText());
  });
  // The first paint may come for a part only (what a move invalidated): the whole grid then.
  static_cast<QWidget*>(Grid->Surface())->update();
  xinput::WaitFor([&] { return !Cells.empty(); }, 2000);
  Cells.clear();
  static_cast<QWidget*>(Grid->Surface())->repaint();
  Grid->SetOnDrawColumnCell(nullptr);
  std::vector<std::string> Shown;
  for (auto& [Top, Row] : Cells) Shown.push_back(Row[Key] + "/" + (Row.count(Second) ? Row[Second] : "-"));
  return Shown;
}

// Qt's own messages printed while it lives (the previous handler gets them too).
class TQtMessages {
public:
  TQtMessages() {
    Messages().clear();
    Previous() = qInstallMessageHandler(&TQtMessages::Note);
  }
  ~TQtMessages() { qInstallMessageHandler(Previous()); }
  TQtMessages(const TQtMessages&) = delete;
  TQtMessages& operator=(const TQtMessages&) = delete;
  void Clear() { Messages().clear(); }
  // Those that hold Part.
  std::vector<std::string> With(const std::string& Part) const {
    std::vector<std::string> Found;
    for (const std::string& M : Messages())
      if (M.find(Part) != std::string::npos) Found.push_back(M);
    return Found;
  }

private:
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> All;
    return All;
  }
  static void Note(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    Messages().push_back(Text.toStdString());
    if (Previous()) Previous()(Type, Context, Text);
  }
  static QtMessageHandler& Previous() {
    static QtMessageHandler Handler = nullptr;
    return Handler;
  }
};
