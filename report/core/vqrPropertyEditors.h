// vqrPropertyEditors.h - property editors: each reads and sets one property of the components
// being edited as a text, offers a list of values, and may edit the value in a dialog.
//
// The editors work on the platform's type registry: Add gives an editor a component and the
// record of the property it edits (several with a multiple selection; reading takes the
// first, setting writes every one that has a setter). Which editor edits which property is
// decided by the property-editor registry (vqrDsgnIntf.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypeInfo.h"
#include "platform/graphics/Graphics.h"

class TCanvas;
class TPropInfo;
class TWinControl;
class TvqrComponent;
class TvqrDesigner;   // the report designer; this program has none

// ORDER PROPERTYATTRIBUTE: bit values 1, 2, 4, ... in this order.
VORENTA_ENUM(TvqrPropertyAttribute, paValueList, paSortList, paDialog, paMultiSelect,
             paSubProperties, paReadOnly, paOwnerDraw);
VORENTA_SET(TvqrPropertyAttributes, TvqrPropertyAttribute);

VORENTA_ENUM(TvqrOwnerDrawStateItem, odsSelected, odsFocused);
VORENTA_SET(TvqrOwnerDrawState, TvqrOwnerDrawStateItem);

class TvqrPropertyEditor : public TObject {
  VORENTA_CLASS(TvqrPropertyEditor, TObject)
public:
  TvqrPropertyEditor();
  ~TvqrPropertyEditor() override;

  // Adds a component and the record of its edited property (the same property of each).
  void Add(TPersistent* Component, const TPropInfo* Prop);

  virtual bool Edit();
  virtual TvqrPropertyAttributes GetAttributes();
  virtual String GetName();
  virtual int GetExtraLBSize();
  virtual String GetValue();
  virtual void GetValues();
  virtual void SetValue(const String& Value);
  virtual void OnDrawLBItem(TWinControl* Control, int Index, const TRect& ARect, TvqrOwnerDrawState State);
  virtual void OnDrawItem(TCanvas* Canvas, const TRect& ARect);

  Extended GetFloatValue() const;
  Int64 GetOrdValue() const;
  String GetStrValue() const;
  void SetFloatValue(Extended Value);
  void SetOrdValue(Int64 Value);
  void SetStrValue(const String& Value);
  void AddValue(const String& Value);

  TvqrDesigner* Designer() const { return FDesigner; }
  void SetDesigner(TvqrDesigner* Value) { FDesigner = Value; }
  // The first edited component, and the same when it is a report object (else nullptr).
  TPersistent* Component() const;
  TvqrComponent* frComponent() const;
  const TPropInfo* PropInfo() const;
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value) { FItemHeight = Value; }
  TStrings* Values() const { return FValues.get(); }
  String Value() { return GetValue(); }

protected:
  // Writes the value with Write on every edited component whose property has a setter.
  template <class F>
  void ForEachWritable(F Write);

private:
  TvqrDesigner* FDesigner = nullptr;
  std::vector<TPersistent*> FCompList;
  std::vector<const TPropInfo*> FPropList;
  int FItemHeight = 0;
  std::unique_ptr<TStringList> FValues;
};

// The editor for a class of editors: a new one of Class (a TvqrPropertyEditor descendant).
std::unique_ptr<TvqrPropertyEditor> vqrCreatePropertyEditor(TClass Class, TvqrDesigner* Designer);

class TvqrIntegerProperty : public TvqrPropertyEditor {
  VORENTA_CLASS(TvqrIntegerProperty, TvqrPropertyEditor)
public:
  String GetValue() override;
  void SetValue(const String& Value) override;
};

class TvqrStringProperty : public TvqrPropertyEditor {
  VORENTA_CLASS(TvqrStringProperty, TvqrPropertyEditor)
public:
  String GetValue() override;
  void SetValue(const String& Value) override;
};

class TvqrClassProperty : public TvqrPropertyEditor {
  VORENTA_CLASS(TvqrClassProperty, TvqrPropertyEditor)
public:
  TvqrPropertyAttributes GetAttributes() override;
  String GetValue() override;
};

class TvqrNameProperty : public TvqrStringProperty {
  VORENTA_CLASS(TvqrNameProperty, TvqrStringProperty)
public:
  TvqrPropertyAttributes GetAttributes() override;
};

class TvqrColorProperty : public TvqrIntegerProperty {
  VORENTA_CLASS(TvqrColorProperty, TvqrIntegerProperty)
public:
  bool Edit() override;
  TvqrPropertyAttributes GetAttributes() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
  void OnDrawLBItem(TWinControl* Control, int Index, const TRect& ARect, TvqrOwnerDrawState State) override;
  void OnDrawItem(TCanvas* Canvas, const TRect& ARect) override;
};

class TvqrFontProperty : public TvqrClassProperty {
  VORENTA_CLASS(TvqrFontProperty, TvqrClassProperty)
public:
  bool Edit() override;
  TvqrPropertyAttributes GetAttributes() override;
};

class TvqrFontNameProperty : public TvqrStringProperty {
  VORENTA_CLASS(TvqrFontNameProperty, TvqrStringProperty)
public:
  TvqrPropertyAttributes GetAttributes() override;
  void GetValues() override;
};

class TvqrFontCharsetProperty : public TvqrIntegerProperty {
  VORENTA_CLASS(TvqrFontCharsetProperty, TvqrIntegerProperty)
public:
  TvqrPropertyAttributes GetAttributes() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
};

class TvqrModalResultProperty : public TvqrIntegerProperty {
  VORENTA_CLASS(TvqrModalResultProperty, TvqrIntegerProperty)
public:
  TvqrPropertyAttributes GetAttributes() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
};

class TvqrShortCutProperty : public TvqrPropertyEditor {
  VORENTA_CLASS(TvqrShortCutProperty, TvqrPropertyEditor)
public:
  TvqrPropertyAttributes GetAttributes() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
};

class TvqrCursorProperty : public TvqrIntegerProperty {
  VORENTA_CLASS(TvqrCursorProperty, TvqrIntegerProperty)
public:
  TvqrPropertyAttributes GetAttributes() override;
  String GetValue() override;
  void GetValues() override;
  void SetValue(const String& Value) override;
};

// Dates and times as the short formats show them; 0 reads as the empty text.
class TvqrDateTimeProperty : public TvqrPropertyEditor {
  VORENTA_CLASS(TvqrDateTimeProperty, TvqrPropertyEditor)
public:
  String GetValue() override;
  void SetValue(const String& Value) override;

protected:
  virtual String FormatValue(TDateTime Value);
  virtual TDateTime ParseValue(const String& Text);
};

class TvqrDateProperty : public TvqrDateTimeProperty {
  VORENTA_CLASS(TvqrDateProperty, TvqrDateTimeProperty)
protected:
  String FormatValue(TDateTime Value) override;
  TDateTime ParseValue(const String& Text) override;
};

class TvqrTimeProperty : public TvqrDateTimeProperty {
  VORENTA_CLASS(TvqrTimeProperty, TvqrDateTimeProperty)
protected:
  String FormatValue(TDateTime Value) override;
  TDateTime ParseValue(const String& Text) override;
};
