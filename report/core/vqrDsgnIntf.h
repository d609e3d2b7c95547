// vqrDsgnIntf.h - the report engine's process-wide registries: report object classes with
// their palette data, every live export filter, and which property editor edits which property.
//
// Each registry is created on first use by its accessor and freed by vqrFreeRegistries (the
// module's end). The property-editor registry starts with the standard editors (colours,
// fonts, font names and character sets, modal results, shortcuts, cursors, dates, names). Export filters register themselves when created and leave when freed, so
// the export-filter registry holds exactly the live filters, in creation order (the order of
// the preview's export menu).
#pragma once

#include <memory>

#include "platform/classes/Collection.h"
#include "platform/classes/TypeInfo.h"

class TBitmap;
class TPersistent;
class TPropInfo;
class TvqrCustomExportFilter;
class TvqrDesigner;
class TvqrPropertyEditor;

VORENTA_ENUM(TvqrObjectCategory, ctData, ctReport, ctDialog, ctDMP);
VORENTA_SET(TvqrObjectCategories, TvqrObjectCategory);

// A report object class (or, without a class, a palette category) and its palette data.
class TvqrObjectItem : public TCollectionItem {
  VORENTA_CLASS(TvqrObjectItem, TCollectionItem)
public:
  explicit TvqrObjectItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

  TClass ClassRef = nullptr;
  TBitmap* ButtonBmp = nullptr;  // not owned
  int ButtonImageIndex = -1;
  String ButtonHint;
  String CategoryName;
  Word Flags = 0;
  TvqrObjectCategories Category;
};

class TvqrObjectCollection : public TCollection {
  VORENTA_CLASS(TvqrObjectCollection, TCollection)
public:
  TvqrObjectCollection();

  TvqrObjectItem* Items(int Index) const;
  // Appends an entry unless one with the same class and Flags exists; a class is also made
  // findable by name. A class given with an empty Category gets [ctData] for data sources
  // and databases, [ctDialog] for dialog controls and components, else [ctReport].
  void RegisterObject1(TClass ClassRef, TBitmap* ButtonBmp, const String& ButtonHint = {},
                       const String& CategoryName = {}, Word Flags = 0, int ImageIndex = -1,
                       TvqrObjectCategories Category = {});
  void RegisterObject(TClass ClassRef, TBitmap* ButtonBmp, const String& CategoryName = {});
  void RegisterCategory(const String& CategoryName, TBitmap* ButtonBmp,
                        const String& ButtonHint = {}, int ImageIndex = -1);
  // Removes every entry of the class.
  void Unregister(TClass ClassRef);
  // The image index registered for the class, or -1 when it is not registered.
  int ImageIndexOf(TClass ClassRef) const;
};

class TvqrExportFilterItem : public TCollectionItem {
  VORENTA_CLASS(TvqrExportFilterItem, TCollectionItem)
public:
  explicit TvqrExportFilterItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

  TvqrCustomExportFilter* Filter = nullptr;  // not owned
};

class TvqrExportFilterCollection : public TCollection {
  VORENTA_CLASS(TvqrExportFilterCollection, TCollection)
public:
  TvqrExportFilterCollection();

  TvqrExportFilterItem* Items(int Index) const;
  // Ignores nullptr and a filter already present.
  void Register(TvqrCustomExportFilter* Filter);
  // Removes every entry holding the filter.
  void Unregister(TvqrCustomExportFilter* Filter);
};

// Which editor class (a TvqrPropertyEditor descendant) edits properties of a type (a type
// name: "TColor", "Integer", "String", "TFont", ...), of a component class or of a name.
class TvqrPropertyEditorItem : public TCollectionItem {
  VORENTA_CLASS(TvqrPropertyEditorItem, TCollectionItem)
public:
  explicit TvqrPropertyEditorItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

  String PropertyType;             // empty: any type
  TClass ComponentClass = nullptr;  // nullptr: any class
  String PropertyName;             // empty: any name
  TClass EditorClass = nullptr;
};

class TvqrPropertyEditorCollection : public TCollection {
  VORENTA_CLASS(TvqrPropertyEditorCollection, TCollection)
public:
  TvqrPropertyEditorCollection();

  TvqrPropertyEditorItem* Items(int Index) const;
  void Register(const String& PropertyType, TClass ComponentClass, const String& PropertyName,
                TClass EditorClass);
  // The editor of every event property (types named "Tvqr...Event").
  void RegisterEventEditor(TClass EditorClass);
  // Removes every entry of the editor class.
  void UnRegister(TClass EditorClass);
  // The index of the entry for a property, or -1. An event type gives the event editor's
  // entry. Otherwise the last registered entry matching the name, with the component's class
  // or an ancestor or with the type and no class, wins; failing that the first registered
  // entry for the type alone.
  int GetPropertyEditor(const String& PropertyType, TClass ComponentClass, const String& PropertyName) const;
  int EventEditorItem() const { return FEventEditorItem; }

private:
  int FEventEditorItem = -1;
};

TvqrObjectCollection* ObjectRegistry();
TvqrExportFilterCollection* ExportFilterRegistry();
TvqrPropertyEditorCollection* PropertyEditorRegistry();
// Frees the registries (the next accessor call makes a new one).
void vqrFreeRegistries();

// The type name by which the property-editor registry knows a published property: the
// registry's type name, told apart where the library's types are aliases here: "TColor" and
// "TCursor" for properties named by colour or cursor names, "TModalResult" and "TShortCut"
// for integer properties of those names, "TComponentName" for a component's Name.
String vqrPropertyTypeName(const TPropInfo* Prop);

// An editor for the property Name of Component, chosen by the registry, or else by the
// property's kind (integer, string, class, or the base editor); nullptr when the component
// publishes no such property.
std::unique_ptr<TvqrPropertyEditor> vqrPropertyEditorFor(TPersistent* Component, const String& Name,
                                                         TvqrDesigner* Designer = nullptr);
