// MemTableDataFieldValueListZk.h - the distinct values of one field of a memory table's data
// container or records view, as the grid's column filter lists them. The list watches its
// data object and is filled again on the first read after any record event.
#pragma once

#include <memory>

#include "gridlib/toolkit/FieldValueListZk.h"

class TComponent;
class TDataSet;
class TDataSetExprParserZk;
class TRecordsListNotificatorZk;
class TStringList;

class TMemTableDataFieldValueListZk : public IMemTableDataFieldValueListZk {
public:
  // ADataSet is the table whose fields a restriction text names.
  explicit TMemTableDataFieldValueListZk(TDataSet* ADataSet);
  ~TMemTableDataFieldValueListZk() override;
  TMemTableDataFieldValueListZk(const TMemTableDataFieldValueListZk&) = delete;
  TMemTableDataFieldValueListZk& operator=(const TMemTableDataFieldValueListZk&) = delete;

  // The values as last filled; GetValues fills them first when they are out of date.
  TStrings* Values() const;
  const String& FieldName() const { return FFieldName; }
  // A new name marks the values out of date and fills them at once.
  void SetFieldName(const String& Value);
  // A TMemTableDataZk (every record passing the restriction) or a TRecordsViewZk (its rows).
  TComponent* DataObject() const;
  void SetDataObject(TComponent* Value);
  bool DataObsoleted() const { return FDataObsoleted; }
  virtual void MarkValuesObsolete() { FDataObsoleted = true; }

  TStrings* GetValues() override;
  // Restricts a container's values to the records the filter text accepts ("" for all); a
  // text that does not parse raises the parser's error.
  void SetFilter(const String& Filter) override;

private:
  void RefillValues();
  void FillFromContainer();
  void FillFromView();

  std::unique_ptr<TStringList> FValues;
  bool FDataObsoleted = true;
  String FFieldName;
  std::unique_ptr<TRecordsListNotificatorZk> FNotificator;
  std::unique_ptr<TDataSetExprParserZk> FFilterExpr;
  String FFilter;
};
