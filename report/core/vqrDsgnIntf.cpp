// vqrDsgnIntf.cpp - the object, export-filter and property-editor registries.
#include "report/core/vqrDsgnIntf.h"

#include <memory>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/CursorIdents.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrPropertyEditors.h"

REGISTER_CLASS(TvqrObjectItem) {}
REGISTER_CLASS(TvqrObjectCollection) {}
REGISTER_CLASS(TvqrExportFilterItem) {}
REGISTER_CLASS(TvqrExportFilterCollection) {}
REGISTER_CLASS(TvqrPropertyEditorItem) {}
REGISTER_CLASS(TvqrPropertyEditorCollection) {}

namespace {

// Each registry lives in a function-local slot. The slot is filled on first access and emptied by
// vqrFreeRegistries.
std::unique_ptr<TvqrObjectCollection>& ObjectRegistrySlot() {
  static std::unique_ptr<TvqrObjectCollection> Slot;
  return Slot;
}

std::unique_ptr<TvqrExportFilterCollection>& ExportFilterRegistrySlot() {
  static std::unique_ptr<TvqrExportFilterCollection> Slot;
  return Slot;
}

std::unique_ptr<TvqrPropertyEditorCollection>& PropertyEditorRegistrySlot() {
  static std::unique_ptr<TvqrPropertyEditorCollection> Slot;
  return Slot;
}

// The standard editors, in the order they are registered at start.
void RegisterStandardEditors(TvqrPropertyEditorCollection& R) {
  // Entries with an empty property name match any property of that type. The font name and charset
  // editors are bound to TFont descendants, so other String or Integer properties do not reach
  // them.
  R.Register(u"TComponentName", nullptr, u"Name", TvqrNameProperty::ClassInfo());
  R.Register(u"TColor", nullptr, u"", TvqrColorProperty::ClassInfo());
  R.Register(u"TFont", nullptr, u"", TvqrFontProperty::ClassInfo());
  R.Register(u"String", TFont::ClassInfo(), u"Name", TvqrFontNameProperty::ClassInfo());
  R.Register(u"Integer", TFont::ClassInfo(), u"Charset", TvqrFontCharsetProperty::ClassInfo());
  R.Register(u"TModalResult", nullptr, u"", TvqrModalResultProperty::ClassInfo());
  R.Register(u"TShortCut", nullptr, u"", TvqrShortCutProperty::ClassInfo());
  R.Register(u"TCursor", nullptr, u"", TvqrCursorProperty::ClassInfo());
  R.Register(u"TDateTime", nullptr, u"", TvqrDateTimeProperty::ClassInfo());
  R.Register(u"TDate", nullptr, u"", TvqrDateProperty::ClassInfo());
  R.Register(u"TTime", nullptr, u"", TvqrTimeProperty::ClassInfo());
}

// Case-insensitive: the name starts with "tvqr" and ends with "event". The length of at least 9
// keeps prefix and suffix from overlapping, so "TvqrNotifyEvent" matches.
bool IsEventTypeName(const String& Name) {
  const String L = LowerCase(Name);
  return L.size() >= 9 && L.compare(0, 4, u"tvqr") == 0 && L.compare(L.size() - 5, 5, u"event") == 0;
}

// Classes of units that may not be linked in (databases, dialog controls) are known by name.
bool ClassDescendsFrom(TClass C, const char16_t* Name) {
  // Walks the class and its ancestors, comparing names case-insensitively.
  for (; C; C = C->Parent())
    if (SameText(C->Name(), Name)) return true;
  return false;
}

TvqrObjectCategories DefaultCategory(TClass C) {
  if (ClassDescendsFrom(C, u"TvqrDataSet") || ClassDescendsFrom(C, u"TvqrCustomDatabase"))
    return {ctData};
  if (ClassDescendsFrom(C, u"TvqrDialogControl") || ClassDescendsFrom(C, u"TvqrDialogComponent"))
    return {ctDialog};
  return {ctReport};
}

}  // namespace

// --- Object registry --------------------------------------------------------------------------

TvqrObjectCollection::TvqrObjectCollection() : TCollection(TvqrObjectItem::ClassInfo()) {}

TvqrObjectItem* TvqrObjectCollection::Items(int Index) const {
  return static_cast<TvqrObjectItem*>(TCollection::Items(Index));
}

// A class is skipped only when it is already registered with the same Flags, so the same class
// with other Flags gets a second entry. Category entries (null class) are never de-duplicated. A
// class's category is derived from its ancestry only when the caller passes an empty set.
void TvqrObjectCollection::RegisterObject1(TClass ClassRef, TBitmap* ButtonBmp,
                                           const String& ButtonHint, const String& CategoryName,
                                           Word Flags, int ImageIndex,
                                           TvqrObjectCategories Category) {
  for (int I = 0; I < Count(); ++I)
    if (ClassRef && Items(I)->ClassRef == ClassRef && Items(I)->Flags == Flags) return;
  if (ClassRef) RegisterClass(ClassRef);
  auto* Item = static_cast<TvqrObjectItem*>(Add());
  Item->ClassRef = ClassRef;
  Item->ButtonBmp = ButtonBmp;
  Item->ButtonImageIndex = ImageIndex;
  Item->ButtonHint = ButtonHint;
  Item->CategoryName = CategoryName;
  Item->Flags = Flags;
  Item->Category = ClassRef && Category.Empty() ? DefaultCategory(ClassRef) : Category;
}

void TvqrObjectCollection::RegisterObject(TClass ClassRef, TBitmap* ButtonBmp,
                                          const String& CategoryName) {
  RegisterObject1(ClassRef, ButtonBmp, {}, CategoryName, 0, -1, {});
}

void TvqrObjectCollection::RegisterCategory(const String& CategoryName, TBitmap* ButtonBmp,
                                            const String& ButtonHint, int ImageIndex) {
  RegisterObject1(nullptr, ButtonBmp, ButtonHint, CategoryName, 0, ImageIndex, {});
}

// Deletes from the end so removals do not skip items. A null ClassRef removes every category
// entry.
void TvqrObjectCollection::Unregister(TClass ClassRef) {
  for (int I = Count() - 1; I >= 0; --I)
    if (Items(I)->ClassRef == ClassRef) Delete(I);
}

// The image index of the first matching entry, or -1 when there is none.
int TvqrObjectCollection::ImageIndexOf(TClass ClassRef) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->ClassRef == ClassRef) return Items(I)->ButtonImageIndex;
  return -1;
}

// --- Export-filter registry -------------------------------------------------------------------

TvqrExportFilterCollection::TvqrExportFilterCollection()
    : TCollection(TvqrExportFilterItem::ClassInfo()) {}

TvqrExportFilterItem* TvqrExportFilterCollection::Items(int Index) const {
  return static_cast<TvqrExportFilterItem*>(TCollection::Items(Index));
}

// Null and already-registered filters are ignored.
void TvqrExportFilterCollection::Register(TvqrCustomExportFilter* Filter) {
  if (!Filter) return;
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->Filter == Filter) return;
  static_cast<TvqrExportFilterItem*>(Add())->Filter = Filter;
}

void TvqrExportFilterCollection::Unregister(TvqrCustomExportFilter* Filter) {
  for (int I = Count() - 1; I >= 0; --I)
    if (Items(I)->Filter == Filter) Delete(I);
}

// --- Property-editor registry -----------------------------------------------------------------

TvqrPropertyEditorCollection::TvqrPropertyEditorCollection()
    : TCollection(TvqrPropertyEditorItem::ClassInfo()) {}

TvqrPropertyEditorItem* TvqrPropertyEditorCollection::Items(int Index) const {
  return static_cast<TvqrPropertyEditorItem*>(TCollection::Items(Index));
}

// No duplicate check. GetPropertyEditor scans from the end, so for named and class-bound entries
// the later registration wins.
void TvqrPropertyEditorCollection::Register(const String& PropertyType, TClass ComponentClass,
                                            const String& PropertyName, TClass EditorClass) {
  auto* Item = static_cast<TvqrPropertyEditorItem*>(Add());
  Item->PropertyType = PropertyType;
  Item->ComponentClass = ComponentClass;
  Item->PropertyName = PropertyName;
  Item->EditorClass = EditorClass;
}

// Register appends, so the event editor is the last item.
void TvqrPropertyEditorCollection::RegisterEventEditor(TClass EditorClass) {
  Register(String(), nullptr, String(), EditorClass);
  FEventEditorItem = Count() - 1;
}

// Keeps FEventEditorItem on the same item: items after a deleted one move down one index. Deleting
// the event editor itself sets it to -1.
void TvqrPropertyEditorCollection::UnRegister(TClass EditorClass) {
  for (int I = Count() - 1; I >= 0; --I) {
    if (Items(I)->EditorClass != EditorClass) continue;
    Delete(I);
    if (FEventEditorItem == I) FEventEditorItem = -1;
    else if (FEventEditorItem > I) --FEventEditorItem;
  }
}

// Event types return the event editor's index, which may be -1. Class-bound entries match on
// component class ancestry and property name alone, without comparing the type. Generic entries
// must match the type. A named generic match returns at once. Among empty-name generic matches,
// the earliest registered wins, since the downward scan overwrites Result. The event editor entry
// never serves as a generic match.
int TvqrPropertyEditorCollection::GetPropertyEditor(const String& PropertyType, TClass ComponentClass,
                                                    const String& PropertyName) const {
  if (IsEventTypeName(PropertyType)) return FEventEditorItem;
  int Result = -1;
  for (int I = Count() - 1; I >= 0; --I) {
    const TvqrPropertyEditorItem* Item = Items(I);
    if (!Item->ComponentClass) {
      if (Item->PropertyType != PropertyType || I == FEventEditorItem) continue;
      if (Item->PropertyName.empty()) Result = I;
      else if (SameText(Item->PropertyName, PropertyName)) return I;
    } else if (ComponentClass && ComponentClass->InheritsFrom(Item->ComponentClass) &&
               SameText(Item->PropertyName, PropertyName)) {
      return I;
    }
  }
  return Result;
}

// Integer properties are told apart by the identity of their ident table, so only the very same
// table counts. A string Name on a component class maps to TComponentName so the Name editor is
// chosen.
String vqrPropertyTypeName(const TPropInfo* Prop) {
  const TTypeKind Kind = Prop->Kind();
  if (Kind == tkInteger) {
    if (Prop->Idents().data() == ColorIdents().data()) return u"TColor";
    if (Prop->Idents().data() == CursorIdents().data()) return u"TCursor";
    if (SameText(Prop->Name(), u"ModalResult")) return u"TModalResult";
    if (SameText(Prop->Name(), u"ShortCut")) return u"TShortCut";
  }
  if (Kind == tkString && SameText(Prop->Name(), u"Name") && Prop->OwnerClass() &&
      Prop->OwnerClass()->IsComponentClass())
    return u"TComponentName";
  return Prop->TypeName();
}

// Returns nullptr for a null component or an unknown property name. Without a registered editor,
// one is chosen by the property's kind.
std::unique_ptr<TvqrPropertyEditor> vqrPropertyEditorFor(TPersistent* Component, const String& Name,
                                                         TvqrDesigner* Designer) {
  if (!Component) return nullptr;
  const TPropInfo* Prop = Component->ClassType()->FindProperty(Name);
  if (!Prop) return nullptr;
  TvqrPropertyEditorCollection* R = PropertyEditorRegistry();
  const int Index = R->GetPropertyEditor(vqrPropertyTypeName(Prop), Component->ClassType(), Prop->Name());
  TClass Editor = Index >= 0 ? R->Items(Index)->EditorClass : nullptr;
  if (!Editor) {
    switch (Prop->Kind()) {
      case tkInteger: case tkInt64: Editor = TvqrIntegerProperty::ClassInfo(); break;
      case tkString: Editor = TvqrStringProperty::ClassInfo(); break;
      case tkClass: Editor = TvqrClassProperty::ClassInfo(); break;
      default: Editor = TvqrPropertyEditor::ClassInfo(); break;
    }
  }
  auto Result = vqrCreatePropertyEditor(Editor, Designer);
  Result->Add(Component, Prop);
  return Result;
}

// --- Accessors --------------------------------------------------------------------------------

TvqrObjectCollection* ObjectRegistry() {
  auto& Slot = ObjectRegistrySlot();
  if (!Slot) Slot = std::make_unique<TvqrObjectCollection>();
  return Slot.get();
}

TvqrExportFilterCollection* ExportFilterRegistry() {
  auto& Slot = ExportFilterRegistrySlot();
  if (!Slot) Slot = std::make_unique<TvqrExportFilterCollection>();
  return Slot.get();
}

// The standard editors are added whenever the registry is created, including again after
// vqrFreeRegistries.
TvqrPropertyEditorCollection* PropertyEditorRegistry() {
  auto& Slot = PropertyEditorRegistrySlot();
  if (!Slot) {
    Slot = std::make_unique<TvqrPropertyEditorCollection>();
    RegisterStandardEditors(*Slot);
  }
  return Slot.get();
}

// Pointers obtained from the three accessors are invalid afterwards. The next access builds an
// empty registry, apart from the standard editors.
void vqrFreeRegistries() {
  ObjectRegistrySlot().reset();
  ExportFilterRegistrySlot().reset();
  PropertyEditorRegistrySlot().reset();
}
