// ks_idialogsrtti.cpp - the dialog bindings.
#include "scriptui/ks_idialogsrtti.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "script/ks_ibindings.h"
#include "script/ks_iinterpreter.h"

namespace {

// Builds every dialog binding in its constructor and keeps no state of its own. It adds the option
// types, the dialog classes and four global functions to S.
class TDialogsFunctions : public TksRTTIModule {
public:
  explicit TDialogsFunctions(TksScript* S) : TksRTTIModule(S) {
    // Each set type is declared from one comma-separated list of its element names, so one value
    // of the type can hold any mix of those names.
    S->AddEnumSet(u"TOpenOptions",
                  u"ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, "
                  u"ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, "
                  u"ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, "
                  u"ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing");
    S->AddEnumSet(u"TColorDialogOptions", u"cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor");
    S->AddEnumSet(u"TFontDialogOptions",
                  u"fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, "
                  u"fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, "
                  u"fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton");
    S->AddEnumSet(u"TPrintDialogOptions",
                  u"poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile");
    S->AddEnumSet(u"TMsgDlgButtons",
                  u"mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp");
    // Unlike the sets above, these types are plain enumerations, so a value holds exactly one of
    // the listed names.
    S->AddEnum(u"TFileEditStyle", u"fsEdit, fsComboBox");
    S->AddEnum(u"TFontDialogDevice", u"fdScreen, fdPrinter, fdBoth");
    S->AddEnum(u"TPrintRange", u"prAllPages, prSelection, prPageNums");
    S->AddEnum(u"TMsgDlgType", u"mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");

    // Execute is bound only when AddClass returns a class. Because it is bound on TCommonDialog,
    // each dialog class added below under that ancestor reaches it too.
    if (TksClassVariable* C = S->AddClass(TCommonDialog::ClassInfo(), u"TComponent"))
      C->AddMethod(u"function Execute: Boolean", [](TObject* I, TksClassRef, const String&, TksMethodHelper*) {
        // The script may pass an object that is not a TCommonDialog. The failed cast then raises
        // the handle error instead of calling through a null pointer.
        auto* D = dynamic_cast<TCommonDialog*>(I);
        if (!D) throw EHandleError(u"Object handle is nil");
        return Variant(D->Execute());
      });
    // These six classes get no members of their own here, only TCommonDialog as their ancestor.
    for (TClass C : {TOpenDialog::ClassInfo(), TSaveDialog::ClassInfo(), TColorDialog::ClassInfo(),
                     TFontDialog::ClassInfo(), TPrintDialog::ClassInfo(), TPrinterSetupDialog::ClassInfo()})
      S->AddClass(C, u"TCommonDialog");

    // GetParam and ksStrArg count the arguments from 0 in the order of the declaration: Msg,
    // DlgType, Buttons, HelpCtx.
    S->AddMethod(
        u"function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer",
        [](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
          int Type = H->GetParam(1).AsInteger();
          // DlgType arrives as a plain integer. Any value outside mtWarning..mtCustom raises the
          // range error before the cast to TMsgDlgType.
          if (Type < mtWarning || Type > mtCustom) throw ERangeError(u"Range check error");
          // The mask keeps the low eleven bits, one for each of the eleven names of
          // TMsgDlgButtons. Any higher bit a script sets is dropped.
          auto Buttons = TMsgDlgButtons::FromBits(static_cast<std::uint64_t>(H->GetParam(2).AsInt64()) & 0x7FF);
          return Variant(static_cast<int>(
              MessageDlg(ksStrArg(H, 0), static_cast<TMsgDlgType>(Type), Buttons, H->GetParam(3).AsInteger())));
        },
        u"ctOther");
    S->AddMethod(u"function InputBox(ACaption, APrompt, ADefault: string): string",
                 [](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
                   return Variant(InputBox(ksStrArg(H, 0), ksStrArg(H, 1), ksStrArg(H, 2)));
                 },
                 u"ctOther");
    // Value is declared var. Its current text goes in as the default, and the edited text is
    // written back through SetArgValue at index 2 so the script's variable sees it. This happens
    // whether or not the user confirmed.
    S->AddMethod(u"function InputQuery(ACaption, APrompt: string; var Value: string): Boolean",
                 [](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
                   String Value = ksStrArg(H, 2);
                   bool Ok = InputQuery(ksStrArg(H, 0), ksStrArg(H, 1), Value);
                   H->SetArgValue(2, Variant(Value));
                   return Variant(Ok);
                 },
                 u"ctOther");
    // Msg is a Variant, so any value the script passes is turned to text by ksStrArg. The
    // procedure's result is always 0.
    S->AddMethod(u"procedure ShowMessage(Msg: Variant)",
                 [](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
                   ShowMessage(ksStrArg(H, 0));
                   return Variant(0);
                 },
                 u"ctOther");
  }
};

}  // namespace

// Each call builds a new module that registers its bindings into Script. ksRegisterUIModules hands
// this factory to RegisterRTTIModule.
TksRTTIModule* ksCreateDialogsRTTI(TksScript* Script) { return new TDialogsFunctions(Script); }
