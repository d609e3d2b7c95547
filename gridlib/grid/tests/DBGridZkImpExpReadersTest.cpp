// DBGridZkImpExpReadersTest.cpp - the readers: the text state machine's cells, where records go
// (overwritten from the current record and appended, inserted, a rectangle, columns), forged and
// cut VCLDBIF blocks that change nothing, random mutations, the error guard's answers, and copy
// then paste into an empty table.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/controls/Dialogs.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "gridlib/grid/tests/DBGridZkImpExpTestGrid.h"

namespace {

// Records the cells each record gets, by column position, instead of assigning them.
template <class TReader> class TCellRecorder : public TReader {
public:
  // One inner vector per record that reached at least one cell, holding the cells in the order the
  // reader handed them over.
  std::vector<std::vector<String>> Rows;

protected:
  // Raising the flag before the base reader walks the record's cells makes its first cell open a
  // new row.
  void ImportRecord(const TColumnsZkList& Columns) override {
    FNewRow = true;
    TReader::ImportRecord(Columns);
  }
  // The base ImportCell is never called, so no field is assigned: the grid's data stays as it was
  // and only the text of each cell is kept.
  void ImportCell(TColumnZk*) override {
    // The row is opened on the first cell, not in ImportRecord, so a record that reaches no cell
    // adds no row; this is how the empty input yields {}.
    if (FNewRow) Rows.emplace_back();
    FNewRow = false;
    Rows.back().push_back(this->CellString());
  }

private:
  bool FNewRow = false;
};

// Runs a recording reader over Bytes and returns the cells per record, leaving the grid's data
// untouched.
template <class TReader>
std::vector<std::vector<String>> CellsOf(TExchangeGrid& G, const std::string& Bytes) {
  TCellRecorder<TReader> R;
  R.SetDBGridZk(G.Grid);
  TMemoryStream S;
  S.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  // WriteBuffer leaves the position at the end; without the rewind the reader would see no input.
  S.SetPosition(0);
  R.ImportFromStream(&S, true);
  return R.Rows;
}

// Every test runs with Russian format settings, so numbers show a decimal comma as in "31,5".
// Dialogs go to a test answerer whose Messages and queued MessageAnswers the tests check.
class DBGridZkImpExpReaders : public ::testing::Test {
public:  // the case tables call the helpers
  void SetUp() override {
    FormatSettings = TFormatSettings::Russian();
    // The raw pointer is kept for the tests while the service owns the answerer; it stays usable
    // as long as that service stays installed.
    Answerer = new TTestDialogAnswerer;
    // SetDialogService hands back the service it replaces, and TearDown puts that one back.
    SavedDialogs = SetDialogService(std::unique_ptr<IDialogService>(Answerer));
  }
  void TearDown() override { SetDialogService(std::move(SavedDialogs)); }
  // Moves the cursor to RecNo as a side effect, so the last call leaves the cursor on its record.
  TBookmarkRef BookmarkOfRecord(TExchangeGrid& G, int RecNo) {
    G.Set->SetRecNo(RecNo);
    return std::make_shared<const TBookmark>(G.Set->GetBookmark());
  }

  TTestDialogAnswerer* Answerer = nullptr;
  std::unique_ptr<IDialogService> SavedDialogs;
  // A five-record grid shared by the tests that do not build their own.
  TExchangeGrid F{5};
};

using TRows = std::vector<std::vector<String>>;

TEST_F(DBGridZkImpExpReaders, TextStateMachine) {
  F.Columns({u"ID", u"NAME", u"QTY", u"FLAG", u"NOTE", u"PRICE"});
  // With appending allowed, the reader goes on past the five records; the case with seven records
  // would otherwise be cut short.
  F.Grid->SetAllowedOperations(F.Grid->AllowedOperations() + TDBGridZkAllowedOperations{alopAppendZk});
  struct TCase {
    const char* Name;
    std::string Ansi;
    TRows Rows;
  };
  // Each ANSI input with the cells of each record. A final terminator adds no record, while an
  // empty line between terminators is a record with one empty cell.
  const TCase Cases[] = {
      {"an empty cell between two TABs", "a\t\tb", {{u"a", u"", u"b"}}},
      {"a line starting with TAB, a TAB before CR LF", "\ta\r\nb\t\r\nc", {{u"", u"a"}, {u"b", u""}, {u"c"}}},
      {"no terminator", "a", {{u"a"}}},
      {"a trailing CR LF adds no record", "a\r\n", {{u"a"}}},
      {"an empty line is a record with an empty cell", "a\r\n\r\nb", {{u"a"}, {u""}, {u"b"}}},
      {"LF ends a line", "a\nb\tc", {{u"a"}, {u"b", u"c"}}},
      {"a lone CR ends a line", "a\rb\tc", {{u"a"}, {u"b", u"c"}}},
      {"LF, CR LF and CR mixed, a TAB before each", "a\t\nb\t\r\nc\t\rd",
       {{u"a", u""}, {u"b", u""}, {u"c", u""}, {u"d"}}},
      {"an empty line after CR LF, after LF, after CR", "a\r\n\nb\n\nc\r\rd",
       {{u"a"}, {u""}, {u"b"}, {u""}, {u"c"}, {u""}, {u"d"}}},
      {"a trailing LF or CR adds no record", "a\nb\r", {{u"a"}, {u"b"}}},
      {"NUL ends the input", std::string("a\tb\0c\td", 7), {{u"a", u"b"}}},
      {"nothing", "", {}},
      {"code page 1251", "\xca\xf0\xe0\xf1\xea\xe0", {{u"Краска"}}},
  };
  // SCOPED_TRACE names the failing case in the output of any EXPECT inside the loop.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(CellsOf<TDBGridZkImportAsText>(F, C.Ansi), C.Rows);
  }
  // A leading byte order mark is not stripped and becomes part of the first cell.
  EXPECT_EQ(CellsOf<TDBGridZkImportAsUnicodeText>(F, Utf16Bytes(u"\uFEFFa\tЖ\r\nb")),
            (TRows{{u"\uFEFFa", u"Ж"}, {u"b"}}));
  EXPECT_EQ(CellsOf<TDBGridZkImportAsUnicodeText>(F, Utf16Bytes(u"a\tЖ\nb\rc\r\n")),
            (TRows{{u"a", u"Ж"}, {u"b"}, {u"c"}}));
  // The odd trailing byte is dropped, leaving one record with the cell "ab".
  EXPECT_EQ(CellsOf<TDBGridZkImportAsUnicodeText>(F, Utf16Bytes(u"ab") + "x"), (TRows{{u"ab"}}))
      << "half a code unit at the end is no character";
}

// Text copied on Linux ends its lines with LF alone: each line is a record, in a number column
// too, where the lines once ran together into one number.
TEST_F(DBGridZkImpExpReaders, LinesEndedByLfFillOneRecordEach) {
  // Both endings must give the same records. The grid has three records: the two lines overwrite
  // records 1 and 2, and record 3 keeps "a\tb" and 31,5.
  for (const char* Block : {"прим1\t111\nприм2\t222\n", "прим1\t111\r\nприм2\t222\r\n"}) {
    SCOPED_TRACE(Block);
    TExchangeGrid G(3);
    G.Columns({u"NAME", u"PRICE"});
    // Utf8ToString turns the UTF-8 literal into a String, and Utf16Bytes encodes it as the UTF-16
    // input.
    G.Import(NewGridImporter<TDBGridZkImportAsUnicodeText>, Utf16Bytes(Utf8ToString(Block)));
    EXPECT_EQ(G.Digest({1, 2}), "прим1|111|\nприм2|222|\na\tb|31,5|\n");
  }
  // The price column alone, from the first record: "150", "160", never 150160.
  F.Columns({u"PRICE"});
  // F has five records: the two lines overwrite PRICE in records 1 and 2, and records 3 to 5 keep
  // 31,5, 42 and 52,5.
  F.Import(NewGridImporter<TDBGridZkImportAsText>, "150\n160\n");
  EXPECT_EQ(F.Digest({2}), "150|\n160|\n31,5|\n42|\n52,5|\n");
  // No message means neither line was refused.
  EXPECT_TRUE(Answerer->Messages.empty());
}

// A value a number field cannot take is refused through the error guard, naming the value and
// the column; blanks around a number and those grouping its digits are no such value.
TEST_F(DBGridZkImpExpReaders, PastedNumbersAreTakenWholeOrRefused) {
  struct TCase {
    const char* Name;
    const char* Cell;
    const char* Stored;   // PRICE afterwards
    bool Refused;
  };
  const TCase Cases[] = {
      {"letters and digits", "прим2", "10,5", true},
      {"digits behind a word", "12 шт", "10,5", true},
      {"a blank before the decimal comma", "12 ,5", "10,5", true},
      {"blanks around, as a copied cell", " 250 ", "250", false},
      {"digits grouped by a blank and a no-break space", "1 250\u00A0000", "1250000", false},
      {"digits grouped by narrow no-break spaces", "1\u202F250\u202F000", "1250000", false},
      {"a decimal comma", "12,5", "12,5", false},
  };
  // Each case starts from a fresh one-record grid whose PRICE is 10,5, which is what a refused
  // cell leaves behind.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Answerer->Messages.clear();
    // One queued Yes skips a refusal, so the import goes on instead of ending.
    Answerer->MessageAnswers.assign({mrYes});
    TExchangeGrid G(1);
    G.Columns({u"PRICE", u"QTY"});
    // The caption is set so the message can be seen to name the column by its title, "Цена",
    // rather than by the field name PRICE.
    G.Grid->Columns()->Items(0)->Title()->SetCaption(u"Цена");
    G.Import(NewGridImporter<TDBGridZkImportAsUnicodeText>, Utf16Bytes(Utf8ToString(C.Cell)));
    EXPECT_EQ(G.Digest({2}), std::string(C.Stored) + "|\n");
    // ASSERT stops the case before Messages[0] is read when no message came.
    ASSERT_EQ(Answerer->Messages.size(), C.Refused ? 1u : 0u);
    if (C.Refused) {
      EXPECT_NE(Answerer->Messages[0].Text.find(u"Значение \"" + Utf8ToString(C.Cell) +
                                                u"\" не подходит для поля \"Цена\""),
                String::npos);
    }
  }
}

// The text is read in pieces, however long: a CR LF split between two pieces and a memo cell
// over several pieces come through whole. A cell is kept up to what its field takes (the rest
// is never held): a memo all of it; a name longer than its string field, like a number longer
// than any number, is refused with a message and the field keeps its value, never cut.
TEST_F(DBGridZkImpExpReaders, LongInputIsReadInPiecesAndCellsKeepWhatTheirFieldTakes) {
  F.Columns({u"ID", u"NAME", u"NOTE", u"QTY"});
  const String Name40(40, u'н');
  for (bool Wide : {false, true}) {
    SCOPED_TRACE(Wide ? "UTF-16" : "ANSI");
    // The first record's CR is the last unit of the first piece of 64 KiB.
    const std::size_t Piece = Wide ? 32768 : 65536;
    const String Head = u"1\t" + Name40 + u"\t";
    // The length puts the CR exactly at the end of the piece. For UTF-16, Head is 43 units, Note1
    // is 32768-1-43-2 = 32722, and "\t5\r" adds 3, giving 32768; the LF then opens the second
    // piece.
    const String Note1(Piece - 1 - Head.size() - 2, u'a');
    const String Note2(200000, u'b');
    // Record 2 carries a 200000-character memo spanning several pieces and a QTY of 5000 digits.
    const String Text = Head + Note1 + u"\t5\r\n2\tb\t" + Note2 + u"\t" + String(5000, u'7') + u"\r\n";
    const std::string Bytes = Wide ? Utf16Bytes(Text) : StringToAnsi(Text);
    const TRows Cells = Wide ? CellsOf<TDBGridZkImportAsUnicodeText>(F, Bytes)
                             : CellsOf<TDBGridZkImportAsText>(F, Bytes);
    ASSERT_EQ(Cells.size(), 2u);
    EXPECT_EQ(Cells[0], (TRows::value_type{u"1", Name40.substr(0, 30), Note1, u"5"}));
    EXPECT_EQ(Cells[1][2], Note2);
    // Only the first 4096 digits are kept before the cell is refused; the rest is never held.
    EXPECT_EQ(Cells[1][3], String(4096, u'7'));  // kept up to the limit, then refused below
    // Going to the first record makes the import overwrite from record 1; NameBefore then shows
    // that NAME was refused, not cut.
    F.Set->First();
    const String NameBefore = F.Set->FieldByName(u"NAME")->AsString();
    Answerer->Messages.clear();
    // Two Yes answers skip the two refusals, NAME in record 1 and then QTY in record 2, in that
    // order.
    Answerer->MessageAnswers = {mrYes, mrYes};
    if (Wide)
      F.Import(NewGridImporter<TDBGridZkImportAsUnicodeText>, Bytes, true);
    else
      F.Import(NewGridImporter<TDBGridZkImportAsText>, Bytes, true);
    F.Set->First();
    EXPECT_EQ(F.Set->FieldByName(u"NAME")->AsString(), NameBefore);
    EXPECT_EQ(F.Set->FieldByName(u"QTY")->AsInteger(), 5);
    ASSERT_EQ(Answerer->Messages.size(), 2u);
    EXPECT_NE(Answerer->Messages[0].Text.find(u"Текст ячейки длиннее, чем принимает поле \"NAME\""),
              String::npos);
    EXPECT_NE(Answerer->Messages[1].Text.find(u"Текст ячейки длиннее, чем принимает поле \"QTY\""),
              String::npos);
  }
}

// The binary block is read as it goes: a memo value longer than the reader's window reaches
// its cell whole while the window stays smaller than it; a name longer than its field's 30
// characters and a number's value longer than any number are each refused with a message.
template <class TReader> class TWindowWatch : public TReader {
public:
  // The largest size of the reader's FData seen when any cell arrives.
  std::size_t Widest = 0;
  std::vector<String> Values;   // each value as it reached its cell

protected:
  // The value is recorded before the base assigns it, so it shows what reached the cell even if
  // the field then refuses it.
  void ImportCell(TColumnZk* Column) override {
    Widest = std::max(Widest, this->FData.size());
    Values.push_back(VarToStr(this->LastValue));
    TReader::ImportCell(Column);
  }
};

// Builds a VCLDBIF block by hand: an 8-byte signature, a 32-bit column count of 4, the four names,
// then one record with an integer ID, NAME and NOTE as wide strings, a 5000-digit ANSI QTY, and an
// end tag.
TEST_F(DBGridZkImpExpReaders, VclDbifIsReadInPiecesAndValuesKeepWhatTheirFieldTakes) {
  F.Columns({u"ID", u"NAME", u"NOTE", u"QTY"});
  // Writes V as four little-endian bytes, lowest first; for example 80 becomes 0x50, 0, 0, 0.
  auto Int32 = [](std::size_t V) {
    std::string B(4, '\0');
    for (int I = 0; I < 4; ++I) B[std::size_t(I)] = char((V >> (8 * I)) & 0xFF);
    return B;
  };
  // A wide value is its tag, its length in bytes (two per UTF-16 unit), then the bytes themselves;
  // Name40 gets a length of 80.
  auto Wide = [&](const String& S) { return char(vtWideString) + Int32(2 * S.size()) + Utf16Bytes(S); };
  const String Name40(40, u'н'), Note(200000, u'b');
  std::string Block = std::string("VCLDBIF\x01", 8) + Int32(4);
  // Each column name is a tag byte followed by the name's bytes and a terminating NUL.
  for (const char* Name : {"ID", "NAME", "NOTE", "QTY"}) Block += std::string(1, char(vtWideString)) + Name + '\0';
  Block += char(vtInteger) + Int32(1) + Wide(Name40) + Wide(Note) + char(vtAnsiString) + Int32(5000) +
           std::string(5000, '7') + char(vtEnd);
  Answerer->MessageAnswers = {mrYes, mrYes};
  F.Set->First();
  const String NameBefore = F.Set->FieldByName(u"NAME")->AsString();
  TWindowWatch<TDBGridZkImportAsVCLDBIF> Reader;
  Reader.SetDBGridZk(F.Grid);
  TMemoryStream S;
  S.WriteBuffer(Block.data(), static_cast<Int64>(Block.size()));
  S.SetPosition(0);
  // The import writes from the current record, so the cursor goes back to record 1 just before it
  // runs.
  F.Set->First();
  Reader.ImportFromStream(&S, true);
  F.Set->First();
  EXPECT_EQ(F.Set->FieldByName(u"ID")->AsInteger(), 1);
  EXPECT_EQ(F.Set->FieldByName(u"NAME")->AsString(), NameBefore);
  // One value per column of the single record, in order ID, NAME, NOTE, QTY.
  ASSERT_EQ(Reader.Values.size(), 4u);
  EXPECT_EQ(Reader.Values[2], Note);
  // 2 * Note.size() is the memo's length in bytes, so a smaller window means the value was never
  // held whole in FData.
  EXPECT_LT(Reader.Widest, 2 * Note.size()) << "the window held the memo's value whole";
  ASSERT_EQ(Answerer->Messages.size(), 2u);
  EXPECT_NE(Answerer->Messages[0].Text.find(u"Текст ячейки длиннее, чем принимает поле \"NAME\""),
            String::npos);
  EXPECT_NE(Answerer->Messages[1].Text.find(u"Текст ячейки длиннее, чем принимает поле \"QTY\""),
            String::npos);
}

TEST_F(DBGridZkImpExpReaders, WhereRecordsGo) {
  std::string Lines;
  // Ten lines, "L1\t101" through "L10\t110", each giving a NAME and the next cell.
  for (int I = 1; I <= 10; ++I) Lines += "L" + std::to_string(I) + "\t" + std::to_string(100 + I) + "\r\n";
  struct TCase {
    const char* Name;
    std::function<void(DBGridZkImpExpReaders*, TExchangeGrid&)> Prepare;
    std::vector<std::string> Rows;   // ID|NAME|QTY of every row in storage order
  };
  // Reads the stored rows by index, in storage order, rather than through the cursor; positions 0,
  // 1 and 3 give ID, NAME and QTY.
  auto Names = [](TExchangeGrid& G) {
    std::vector<std::string> Out;
    for (int R = 0; R < G.Set->RowCount(); ++R) {
      const auto& V = G.Set->Row(R);
      Out.push_back(StringToUtf8(VarToStr(V[0])) + "|" + StringToUtf8(VarToStr(V[1])) + "|" +
                    StringToUtf8(VarToStr(V[3])));
    }
    return Out;
  };
  const TCase Cases[] = {
      {"records 3 to 5 from the second column, the rest appended",
       [](DBGridZkImpExpReaders*, TExchangeGrid& G) {
         G.Grid->SetAllowedOperations(G.Grid->AllowedOperations() + TDBGridZkAllowedOperations{alopAppendZk});
         G.Set->SetRecNo(3);
         G.Grid->SetCol(G.Grid->IndicatorOffset() + 1);
       },
       {"1|Краска|2", "2|O'Neil|4", "3|L1|101", "4|L2|102", "5|L3|103", "|L4|104", "|L5|105",
        "|L6|106", "|L7|107", "|L8|108", "|L9|109", "|L10|110"}},
      {"without appending the rest is left unread",
       [](DBGridZkImpExpReaders*, TExchangeGrid& G) {
         // With appending off and the start at record 4, only records 4 and 5 take lines; the
         // other eight lines are never read.
         G.Grid->SetAllowedOperations(G.Grid->AllowedOperations() - TDBGridZkAllowedOperations{alopAppendZk});
         G.Set->SetRecNo(4);
         G.Grid->SetCol(G.Grid->IndicatorOffset() + 1);
       },
       {"1|Краска|2", "2|O'Neil|4", "3|a\tb|6", "4|L1|101", "5|L2|102"}},
      {"a rectangle of two columns over records 2 to 3",
       [](DBGridZkImpExpReaders* T, TExchangeGrid& G) {
         // The rectangle spans columns 1 to 2 over records 2 to 3, so only L1 and L2 are written.
         // Writing starts at record 2 even though the second bookmark call left the cursor on
         // record 3.
         G.Grid->Selection()->Rect()->Select(1, T->BookmarkOfRecord(G, 2), false);
         G.Grid->Selection()->Rect()->Select(2, T->BookmarkOfRecord(G, 3), true);
       },
       {"1|Краска|2", "2|L1|101", "3|L2|102", "4||8", "5||10"}},
      {"a selected column takes the first cells of every record",
       [](DBGridZkImpExpReaders*, TExchangeGrid& G) {
         G.Grid->Selection()->Columns()->Select(G.Grid->Columns()->Items(1), false);
       },
       {"1|L1|2", "2|L2|4", "3|L3|6", "4|L4|8", "5|L5|10"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TExchangeGrid G(5);
    // Multi-select together with these allowed selections lets the rectangle and column cases make
    // their selections.
    G.Grid->SetOptions(G.Grid->Options() + TDBGridOptions{dgMultiSelect});
    G.Grid->SetAllowedSelections(TDBGridZkAllowedSelections{gstRecordBookmarksAS, gstRectangleAS,
                                                            gstColumnsAS, gstAllAS});
    C.Prepare(this, G);
    G.Import(NewGridImporter<TDBGridZkImportAsText>, StringToAnsi(Utf8ToString(Lines)));
    EXPECT_EQ(Names(G), C.Rows);
  }
}

TEST_F(DBGridZkImpExpReaders, LookupAndKeyListCellsTakeTheirKeys) {
  // NAME looked up by the colour's name (case and a prefix do), QTY through a key list.
  TExchangeGrid G(0);
  // The dataset is closed so a lookup field can be added. A field is made for each field def, so
  // the data fields sit alongside COLOUR.
  G.Set->Close();
  auto* Colours = new TArrayDataSet(G.Form);
  Colours->FieldDefs()->Add(u"CID", ftInteger);
  Colours->FieldDefs()->Add(u"CNAME", ftWideString, 20);
  Colours->AddRow({7, String(u"Охра")});
  Colours->AddRow({8, String(u"Умбра")});
  Colours->Open();
  for (int I = 0; I < G.Set->FieldDefs()->Count(); ++I) G.Set->FieldDefs()->Items(I)->CreateField(G.Set);
  // COLOUR matches the record's ID against Colours.CID and shows CNAME; importing a name into it
  // sets ID to the matching CID.
  TField* L = new TWideStringField(G.Set);
  L->SetFieldName(u"COLOUR");
  L->SetFieldKind(fkLookup);
  L->SetKeyFields(u"ID");
  L->SetLookupDataSet(Colours);
  L->SetLookupKeyFields(u"CID");
  L->SetLookupResultField(u"CNAME");
  L->SetDataSet(G.Set);
  G.Set->Open();
  G.Set->AppendRecord({1, String(u"a"), Null(), 5});
  G.Set->AppendRecord({2, String(u"b"), Null(), 5});
  G.Columns({u"COLOUR", u"QTY"});
  TColumnZk* Qty = G.Grid->Columns()->Items(1);
  // The pick list texts "один" and "два" stand for the keys 1 and 2 stored in QTY.
  Qty->PickList()->SetCommaText(u"один,два");
  Qty->KeyList()->SetCommaText(u"1,2");
  G.Set->First();
  G.Import(NewGridImporter<TDBGridZkImportAsText>, StringToAnsi(u"умб\tдва\r\nнет такого\tтри"), true);
  G.Set->First();
  EXPECT_EQ(G.Set->FieldByName(u"ID")->AsInteger(), 8);
  EXPECT_EQ(G.Set->FieldByName(u"QTY")->AsInteger(), 2);
  G.Set->Next();
  EXPECT_EQ(G.Set->FieldByName(u"ID")->AsInteger(), 2) << "a name not in the list changes nothing";
  EXPECT_TRUE(G.Set->FieldByName(u"QTY")->IsNull()) << "a text not in the pick list clears";
}

// A path inside a folder that does not exist: export must throw EFCreateError, and import must
// throw EFOpenError without touching the data.
TEST_F(DBGridZkImpExpReaders, FilesThatCannotBeOpenedOrCreated) {
  TDBGridZkExportAsText E;
  E.SetDBGridZk(F.Grid);
  EXPECT_THROW(E.ExportToFile(u"/nonexistent-folder/out.txt", true), EFCreateError);
  TDBGridZkImportAsText I;
  I.SetDBGridZk(F.Grid);
  const std::string Before = F.Digest();
  EXPECT_THROW(I.ImportFromFile(u"/nonexistent-folder/in.txt", true), EFOpenError);
  EXPECT_EQ(F.Digest(), Before);
}

// With the dataset in insert state at record 2, the two lines are inserted before it in order,
// giving IDs 1, 7, 8, 2, 3.
TEST_F(DBGridZkImpExpReaders, InsertStateInsertsBeforeTheCurrentRecordInOrder) {
  TExchangeGrid G(3);
  G.Set->SetRecNo(2);
  G.Set->Insert();
  G.Import(NewGridImporter<TDBGridZkImportAsText>, "7\tx\t1\r\n8\ty\t2");
  std::vector<int> Ids;
  for (G.Set->First(); !G.Set->Eof(); G.Set->Next()) Ids.push_back(G.Set->FieldByName(u"ID")->AsInteger());
  EXPECT_EQ(Ids, (std::vector<int>{1, 7, 8, 2, 3}));
}

// A golden block: three columns, five records.
std::string GoldenBlock(TExchangeGrid& G) { return G.Export(NewGridExporter<TDBGridZkExportAsVCLDBIF>); }

// Every cut or forged block must raise the same message and leave the data, the cursor on record
// 2, and the enabled controls just as they were.
TEST_F(DBGridZkImpExpReaders, ForgedOrCutVclDbifChangesNothing) {
  const std::string Golden = GoldenBlock(F);
  const String Error = u"TDBGridZkImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF";
  std::vector<std::pair<std::string, std::string>> Bad;
  // Every prefix from empty up to one byte short of the whole block.
  for (std::size_t Cut = 0; Cut < Golden.size(); ++Cut)
    Bad.push_back({"cut at " + std::to_string(Cut), Golden.substr(0, Cut)});
  // Overwrites as many bytes at At as Bytes holds, so the block keeps its length.
  auto Forge = [&](const char* Name, std::size_t At, std::string Bytes) {
    std::string B = Golden;
    B.replace(At, Bytes.size(), Bytes);
    Bad.push_back({Name, B});
  };
  Forge("signature", 0, "vCLDBIF");
  // Read as a signed 32-bit value, all four bytes 0xFF give -1.
  Forge("negative column count", 8, std::string("\xff\xff\xff\xff", 4));
  // Little-endian 0x1000 is 4096 columns, more than the block holds.
  Forge("column count beyond the data", 8, std::string("\x00\x10\x00\x00", 4));
  // Record 1: tag 3 at 18, then NAME (tag 7) at 23 with its length at 24.
  Forge("negative length", 24, std::string("\xff\xff\xff\xff", 4));
  // Little-endian 0x00010000 is a 65536-byte length, past the end of the block.
  Forge("length beyond the data", 24, std::string("\x00\x00\x01\x00", 4));
  // A length of 11 bytes is not a whole number of UTF-16 units.
  Forge("odd UTF-16 length", 24, std::string("\x0b\x00\x00\x00", 4));
  // Seven tags, 8, 45, 82, 119, 156, 193 and 230, each put in place of record 1's first tag.
  for (int Tag = 8; Tag < 256; Tag += 37) Forge("unknown tag", 18, std::string(1, char(Tag)));
  {
    // Fourteen bytes: the signature, a column count of zero, then a value tag anyway.
    std::string NoColumns("VCLDBIF\x01\0\0\0\0\x01\0", 14);
    Bad.push_back({"values without columns", NoColumns});
  }
  const std::string Before = F.Digest();
  for (auto& [Name, Bytes] : Bad) {
    SCOPED_TRACE(Name);
    F.Set->SetRecNo(2);
    try {
      F.Import(NewGridImporter<TDBGridZkImportAsVCLDBIF>, Bytes, true);
      // Reached only when the import returned without throwing.
      ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), Error);
    }
    EXPECT_EQ(F.Digest(), Before);
    EXPECT_EQ(F.Set->RecNo(), 2);
    EXPECT_FALSE(F.Set->ControlsDisabled());
  }
  // The version is not checked, and tag 1 leaves a field while tag 2 clears it.
  std::string V2 = Golden;
  // The byte after "VCLDBIF", at offset 7, is changed to 2, and the block is still read.
  V2[7] = 2;
  // The 5 bytes at 18 are tag 3 plus ID's 32-bit value; a lone tag 1 replaces them, so ID keeps 1.
  V2.replace(18, 5, std::string("\x01", 1));   // ID of record 1: empty
  // Searching from 18 finds record 1's QTY of 2 before record 2's ID, and tag 2 replaces it so QTY
  // becomes Null.
  V2.replace(V2.find("\x03\x02\0\0\0", 18), 5, std::string("\x02", 1));   // its QTY 2: Null
  F.Set->First();
  F.Import(NewGridImporter<TDBGridZkImportAsVCLDBIF>, V2, true);
  F.Set->First();
  EXPECT_EQ(F.Set->FieldByName(u"ID")->AsInteger(), 1);
  EXPECT_TRUE(F.Set->FieldByName(u"QTY")->IsNull());
}

// The fixed seed makes the 3000 rounds repeat exactly. Any error other than an Exception leaves
// the loop and fails the test, and the controls must never be left disabled.
TEST_F(DBGridZkImpExpReaders, RandomMutationsNeverEscapeAsForeignErrors) {
  const std::string Golden = GoldenBlock(F);
  std::mt19937 Random(24);
  // Enough Yes answers for every message the mutated values can raise.
  Answerer->MessageAnswers.assign(100000, mrYes);
  int Failures = 0;
  for (int Round = 0; Round < 3000; ++Round) {
    std::string B = Golden;
    const int Changes = 1 + static_cast<int>(Random() % 4);
    for (int I = 0; I < Changes; ++I) B[Random() % B.size()] = static_cast<char>(Random() & 0xFF);
    // In about one round in four the block is also cut to a random length from 0 to one byte
    // short.
    if (Random() % 4 == 0) B.resize(Random() % B.size());
    try {
      F.Set->First();
      F.Import(NewGridImporter<TDBGridZkImportAsVCLDBIF>, B, Random() % 2 == 0);
    } catch (const Exception&) {
      ++Failures;
    }
    ASSERT_FALSE(F.Set->ControlsDisabled());
  }
  // At least one mutated block must have been rejected.
  EXPECT_GT(Failures, 0);
}

TEST_F(DBGridZkImpExpReaders, ErrorGuardAnswers) {
  // QTY refuses numbers over 100: three lines with such numbers fail three times.
  const std::string Bad = "1\tp\t101\r\n2\tq\t102\r\n3\tr\t103";
  struct TCase {
    const char* Name;
    std::vector<TModalResult> Answers;
    std::size_t Questions;
    std::string NamesAfter;   // NAME of records 1 to 3
    bool Aborted;
  };
  // Yes is asked once per bad value, three times. All is asked once and covers every later value.
  // No ends the import with EAbort after record 1's NAME "p" was written, before its QTY failed.
  const TCase Cases[] = {
      {"Yes skips each value", {mrYes, mrYes, mrYes}, 3, "pqr", false},
      {"All skips this and every later value", {mrAll}, 1, "pqr", false},
      {"No ends the import, keeping what was written", {mrNo}, 1, "p", true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TExchangeGrid G(3);
    // The validator rejects every QTY over 100, so each of the three lines fails once.
    G.Set->FieldByName(u"QTY")->SetOnValidate([](TField* Field) {
      if (Field->AsInteger() > 100) throw Exception(u"Не больше 100");
    });
    Answerer->Messages.clear();
    Answerer->MessageAnswers.assign(C.Answers.begin(), C.Answers.end());
    bool Aborted = false;
    try {
      G.Import(NewGridImporter<TDBGridZkImportAsText>, Bad, true);
    } catch (const EAbort&) {
      Aborted = true;
    }
    EXPECT_EQ(Aborted, C.Aborted);
    ASSERT_EQ(Answerer->Messages.size(), C.Questions);
    // Only the first message's wording is checked: the fixed head, the validator's text, then the
    // fixed question at the end.
    const String Text = Answerer->Messages[0].Text;
    const String Head = u"Ошибка при вставке значения:\n", Tail = u"\n\nИгнорировать ошибку?";
    EXPECT_EQ(Text.substr(0, Head.size()), Head);
    EXPECT_NE(Text.find(u"Не больше 100"), String::npos);
    EXPECT_EQ(Text.substr(Text.size() - Tail.size()), Tail);
    std::string Names;
    // The stored names before import, "Краска", "O'Neil" and "a\tb", are longer than one
    // character, so only imported single-letter names are collected.
    for (int R = 0; R < 3; ++R) {
      const String N = VarToStr(G.Set->Row(R)[1]);
      if (N.size() == 1) Names += static_cast<char>(N[0]);
    }
    EXPECT_EQ(Names, C.NamesAfter);
    EXPECT_FALSE(G.Set->ControlsDisabled());
  }
}

// Overwriting from the current record moves the cursor down the table; afterwards the current
// record is back on its screen row with the same records above it, also when an answer ends
// the import.
TEST_F(DBGridZkImpExpReaders, ImportKeepsTheCurrentRecordOnItsScreenRow) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<TModalResult> Answers;
    bool Aborted;
  };
  const TCase Cases[] = {
      {"the whole input written", "p\t1\r\nq\t2\r\nr\t3", {}, false},
      {"ended by No at the second record", "p\t1\r\nq\t500\r\nr\t3", {mrNo}, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // One hundred records with appending off. The cursor starts at record 50 and then moves down
    // two rows by key presses, and writing starts in the NAME column.
    TExchangeGrid G(100);
    TDBGridZk* Grid = G.Grid;
    Grid->SetAllowedOperations(Grid->AllowedOperations() - TDBGridZkAllowedOperations{alopAppendZk});
    G.Set->FieldByName(u"QTY")->SetOnValidate([](TField* Field) {
      if (Field->AsInteger() > 100) throw Exception(u"Не больше 100");
    });
    Answerer->MessageAnswers.assign(C.Answers.begin(), C.Answers.end());
    G.Set->SetRecNo(50);
    Grid->Perform(WM_KEYDOWN, VK_DOWN, 0);
    Grid->Perform(WM_KEYDOWN, VK_DOWN, 0);
    Grid->SetCol(Grid->IndicatorOffset() + 1);
    const int RecNo = G.Set->RecNo(), ScreenRow = Grid->DataLink()->ActiveRecord();
    ASSERT_NE(ScreenRow, (Grid->DataLink()->RecordCount() - 1) / 2) << "not the middle row";
    bool Aborted = false;
    try {
      G.Import(NewGridImporter<TDBGridZkImportAsText>, C.Bytes);
    } catch (const EAbort&) {
      Aborted = true;
    }
    EXPECT_EQ(Aborted, C.Aborted);
    // RecNo counts from 1 and storage rows from 0.
    EXPECT_EQ(VarToStr(G.Set->Row(RecNo - 1)[1]), u"p") << "written from the current record";
    EXPECT_EQ(G.Set->RecNo(), RecNo);
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), ScreenRow);
    // The top screen row shows record RecNo - ScreenRow, so the same records sit above the current
    // one.
    EXPECT_EQ(Grid->DataRowToRecNo(0), RecNo - ScreenRow);
  }
}

TEST_F(DBGridZkImpExpReaders, CopyThenPasteIntoAnEmptyTable) {
  F.Columns({u"ID", u"NAME", u"PRICE", u"QTY", u"FLAG", u"NOTE"});
  // With titles off, the copy holds only data rows.
  F.Grid->SetOptions(F.Grid->Options() - TDBGridOptions{dgTitles});
  CopyGridSelectionToClipboard(F.Grid, true);
  {
    SCOPED_TRACE("VCLDBIF: Null and the TAB come back (the grid writes no memo)");
    TExchangeGrid Copy(0);
    Copy.Columns({u"ID", u"NAME", u"PRICE", u"QTY", u"FLAG", u"NOTE"});
    Copy.Grid->SetAllowedOperations(Copy.Grid->AllowedOperations() + TDBGridZkAllowedOperations{alopAppendZk});
    // The grid pastes into an empty table with appending on. NOTE, position 5, is left out of the
    // comparison because the grid writes no memo.
    PasteClipboardIntoGrid(Copy.Grid, false);
    EXPECT_EQ(Copy.Digest({0, 1, 2, 3, 4}), F.Digest({0, 1, 2, 3, 4}));
  }
  {
    SCOPED_TRACE("UTF-16 text of cells without TABs or Null");
    TExchangeGrid Source(4);
    Source.Columns({u"ID", u"NAME", u"QTY", u"FLAG"});
    Source.Grid->SetOptions(Source.Grid->Options() - TDBGridOptions{dgTitles});
    // Record 3's NAME "a\tb" is replaced because a TAB inside a cell would split it in plain text.
    Source.Set->SetRecNo(3);
    Source.Set->Edit();
    Source.Set->FieldByName(u"NAME")->SetAsString(u"Охра золотистая");
    Source.Set->Post();
    CopyGridSelectionToClipboard(Source.Grid, true);
    TMemoryStream Text;
    // The copied UTF-16 text is taken from the clipboard into a stream and rewound, then fed
    // straight to the Unicode text reader.
    ReadClipboardFormatToStream(CF_UNICODETEXT, &Text);
    Text.SetPosition(0);
    TExchangeGrid Copy(0);
    Copy.Columns({u"ID", u"NAME", u"QTY", u"FLAG"});
    Copy.Grid->SetAllowedOperations(Copy.Grid->AllowedOperations() + TDBGridZkAllowedOperations{alopAppendZk});
    RunGridImporter(NewGridImporter<TDBGridZkImportAsUnicodeText>, Copy.Grid, &Text, false);
    // PRICE, position 2, is not among the grid's columns, so it is left out of the comparison.
    EXPECT_EQ(Copy.Digest({0, 1, 3, 4}), Source.Digest({0, 1, 3, 4}));
  }
}

}  // namespace
