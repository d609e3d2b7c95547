// vqrDBSet.h - TvqrDBDataset, the data source over a platform dataset: it opens the dataset
// on first use, walks it within its range (first/current record to last/current record),
// maps aliases to fields and converts field values by field class.
//
// While a run uses it, the adapter puts its own AfterOpen and BeforeClose hooks on the
// dataset and calls the dataset's own handlers from them; Finalize puts the handlers back.
#pragma once

#include <unordered_map>

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/TextMap.h"
#include "report/core/vqrClassDataSet.h"

class TDataSource;

class TvqrDBDataset : public TvqrCustomDBDataSet {
  VORENTA_CLASS(TvqrDBDataset, TvqrCustomDBDataSet)
public:
  explicit TvqrDBDataset(TComponent* AOwner) : TvqrCustomDBDataSet(AOwner) {}
  ~TvqrDBDataset() override;

  TDataSet* DataSet() const { return FDataSet; }
  // A given dataset clears DataSource.
  void SetDataSet(TDataSet* Value);
  TDataSource* DataSource() const { return FDataSource; }
  // A given data source clears DataSet.
  void SetDataSource(TDataSource* Value);
  bool BCDToCurrency() const { return FBCDToCurrency; }
  void SetBCDToCurrency(bool Value) { FBCDToCurrency = Value; }
  // DataSet and DataSource are stored only when the adapter belongs to no report.
  bool IsDataSetStored() const;
  // The dataset every operation uses: DataSet, else the data source's dataset.
  TDataSet* GetDataSet() const;

  // Raises "dbNotConn" when no dataset is bound; installs the hooks.
  void Initialize() override;
  // Goes back to the record current at Open, closes when CloseDataSource, and restores the
  // dataset's handlers when this run installed them.
  void Finalize() override;
  void Open() override;
  void Close() override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() override;
  int RecordCount() override;
  Variant Value(const String& Alias) override;
  Variant SlotValue(const String& Alias, TvqrValueRef& Ref) override;
  String DisplayText(const String& Alias) override;
  int DisplayWidth(const String& Alias) override;
  TvqrFieldType FieldType(const String& Alias) override;
  bool HasNeutralValue(const String& Alias) override;
  bool IsBlobField(const String& Alias) override;
  // Into a TvqrWideStrings or a stream; other objects are left alone.
  void AssignBlobTo(const String& Alias, TObject* Obj) override;
  void GetFieldList(TStrings* List) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void OpenIfNeeded();
  void AfterOpenHook(TDataSet* D);
  void BeforeCloseHook(TDataSet* D);
  // The entry's field for Alias; Found false when the alias is not in the field list.
  TField* AliasField(const String& Alias, bool& Found) const;
  // How Value reads a field: its kind, found once per field.
  enum class TValueKind : unsigned char { Plain, BCD, Largeint, Blob };
  struct TValueSlot {
    TField* Field = nullptr;
    TValueKind Kind = TValueKind::Plain;
  };
  static TValueKind KindOf(TField* F);
  static Variant ReadValue(TField* F, TValueKind Kind, bool BCDToCurrency);
  // The slot of Alias while the dataset stays open (vqrFastPaths); nullptr when not listed.
  const TValueSlot* CachedSlot(const String& Alias);
  void AddFieldNotFound(const String& Alias);
  String FieldReference(const String& Alias) const;

  TBookmark FBookmark;
  TDataSet* FDataSet = nullptr;
  TDataSource* FDataSource = nullptr;
  TDataSet* FDS = nullptr;
  bool FRangeEof = false;
  bool FBCDToCurrency = false;
  // True while this run's hooks sit on FDS (so Finalize knows what to restore).
  bool FHooksInstalled = false;
  TDataSetNotifyEvent FSaveOpenEvent, FSaveCloseEvent;
  // Value's fields by alias, filled as the run reads them; emptied on open and close, when
  // the generation moves on (no other adapter ever had it) and the refs handed out lapse.
  TExactTextMap<TValueSlot> FValueSlots;
  static std::uint64_t NextSlotsGeneration();
  std::uint64_t FSlotsGeneration = NextSlotsGeneration();
  void ClearValueSlots();
};
