// DBRegister.cpp - the type-registry records of the field kinds and of TDataSource.
//
// Fields stream as components of their form with a DataSet reference (so a data module's text
// form lists them after their datasets); the reference is resolved when the whole form has
// been read, which adds the fields to their datasets in the order they stand in the form.
#include "platform/db/DBRegister.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/db/IndexDefs.h"
#include "platform/db/Params.h"

// Each property names its getter, its setter and, where given, the value a field has as made.
REGISTER_CLASS(TField) {
  // DataSet is the reference resolved after the whole form has been read; the other properties are
  // the field's own settings.
  Class.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind, fkData)
      .Property("FieldName", &TField::FieldName, &TField::SetFieldName)
      .Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
      .Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
      .Property("Visible", &TField::Visible, &TField::SetVisible, true)
      .Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly, false)
      .Property("Required", &TField::Required, &TField::SetRequired, false)
      .Property("Origin", &TField::Origin, &TField::SetOrigin)
      .Property("KeyFields", &TField::KeyFields, &TField::SetKeyFields)
      .Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet)
      .Property("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields)
      .Property("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField)
      .Property("LookupCache", &TField::LookupCache, &TField::SetLookupCache, false)
      .Property("DataSet", &TField::DataSet, &TField::SetDataSet)
      .Property("Alignment", &TField::Alignment, &TField::SetAlignment, taLeftJustify)
      .Property("AutoGenerateValue", &TField::AutoGenerateValue, &TField::SetAutoGenerateValue, arNone)
      .Property("DefaultExpression", &TField::DefaultExpression, &TField::SetDefaultExpression)
      .Property("ProviderFlags", &TField::ProviderFlags, &TField::SetProviderFlags,
                TProviderFlags{pfInUpdate, pfInWhere})
      .Property("OnChange", &TField::OnChange, &TField::SetOnChange)
      .Property("OnGetText", &TField::OnGetText, &TField::SetOnGetText)
      .Property("OnSetText", &TField::OnSetText, &TField::SetOnSetText)
      .Property("OnValidate", &TField::OnValidate, &TField::SetOnValidate);
}

// A string field as made is 20 characters wide and transliterates.
REGISTER_CLASS(TStringField) {
  Class.Property("Size", &TStringField::Size, &TStringField::SetSize, 20)
      .Property("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar, false)
      .Property("EditMask", &TStringField::EditMask, &TStringField::SetEditMask)
      .Property("Transliterate", &TStringField::Transliterate, &TStringField::SetTransliterate, true);
}
// Wide string fields register no properties of their own here.
REGISTER_CLASS(TWideStringField) {}

REGISTER_CLASS(TNumericField) {
  // These entries apply to every numeric field kind registered below.
  Class.Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat)
      .Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat)
      // Numbers are right-justified as made.
      .Property("Alignment", &TNumericField::Alignment, &TNumericField::SetAlignment, taRightJustify);
}
REGISTER_CLASS(TIntegerField) {
  // Both limits are 0 as made.
  Class.Property("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue, 0)
      .Property("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue, 0);
}
REGISTER_CLASS(TSmallintField) {}
// Generated as made.
REGISTER_CLASS(TAutoIncField) {
  // This entry overrides TField's arNone default for auto-increment fields.
  Class.Property("AutoGenerateValue", &TAutoIncField::AutoGenerateValue, &TAutoIncField::SetAutoGenerateValue,
                 arAutoInc);
}
REGISTER_CLASS(TLargeintField) {}
// Precision is 15 as made; the two limits are registered with no default value.
REGISTER_CLASS(TFloatField) {
  Class.Property("Currency", &TFloatField::currency, &TFloatField::SetCurrency, false)
      .Property("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue)
      .Property("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue)
      .Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision, 15);
}
REGISTER_CLASS(TCurrencyField) {}
REGISTER_CLASS(TBooleanField) {
  // DisplayValues is registered with no default value.
  Class.Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
}
REGISTER_CLASS(TDateTimeField) {
  // The date-time entries apply to TDateField, registered below, as well.
  Class.Property("DisplayFormat", &TDateTimeField::DisplayFormat,
                 &TDateTimeField::SetDisplayFormat)
      .Property("EditMask", &TDateTimeField::EditMask, &TDateTimeField::SetEditMask);
}
REGISTER_CLASS(TDateField) {}

REGISTER_CLASS(TDataSource) {
  // A data source as made is enabled and starts editing on its own.
  Class.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true)
      .Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet)
      .Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true)
      .Property("OnDataChange", &TDataSource::OnDataChange, &TDataSource::SetOnDataChange)
      .Property("OnStateChange", &TDataSource::OnStateChange, &TDataSource::SetOnStateChange)
      .Property("OnUpdateData", &TDataSource::OnUpdateData, &TDataSource::SetOnUpdateData);
}

void RegisterDBClasses() {
  // The concrete field kinds are registered together with TDataSource and the parameter,
  // field-definition and index-definition classes and their collections.
  RegisterClasses({TStringField::ClassInfo(), TWideStringField::ClassInfo(),
                   TIntegerField::ClassInfo(), TSmallintField::ClassInfo(),
                   TAutoIncField::ClassInfo(), TLargeintField::ClassInfo(),
                   TFloatField::ClassInfo(), TCurrencyField::ClassInfo(),
                   TBooleanField::ClassInfo(), TDateTimeField::ClassInfo(),
                   TDateField::ClassInfo(), TDataSource::ClassInfo(),
                   TParam::ClassInfo(), TParams::ClassInfo(),
                   TFieldDef::ClassInfo(), TFieldDefs::ClassInfo(),
                   TIndexDef::ClassInfo(), TIndexDefs::ClassInfo()});
}
