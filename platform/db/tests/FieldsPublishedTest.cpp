// FieldsPublishedTest.cpp - the published sections of the field classes, read from the type
// registry, and the members added there travelling through a component stream.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/db/IndexDefs.h"

namespace {

// Pairs a class accessor with the names it is expected to publish. Class is called inside the test
// to get the class info.
struct TPublished {
  TClass (*Class)();
  // Names are separated by blanks. The scan below skips the empty words that doubled blanks would
  // make.
  const char* Members;  // blank-separated
};

const TPublished kPublished[] = {
    {TField::ClassInfo,
     "Alignment AutoGenerateValue DefaultExpression DisplayLabel DisplayWidth FieldKind FieldName "
     "KeyFields LookupCache LookupDataSet LookupKeyFields LookupResultField Origin ProviderFlags ReadOnly "
     "Required Visible OnChange OnGetText OnSetText OnValidate"},
    {TStringField::ClassInfo, "EditMask FixedChar Size Transliterate"},
    {TIntegerField::ClassInfo, "Alignment DisplayFormat EditFormat MaxValue MinValue"},
    {TFloatField::ClassInfo, "Currency DisplayFormat EditFormat MaxValue MinValue Precision"},
    {TBooleanField::ClassInfo, "DisplayValues"},
    {TDateTimeField::ClassInfo, "DisplayFormat EditMask"},
    {TDataSource::ClassInfo, "AutoEdit DataSet Enabled OnDataChange OnStateChange OnUpdateData"},
    {TFieldDef::ClassInfo, "DataType Name Precision Required Size"},
    {TIndexDef::ClassInfo, "CaseInsFields DescFields Expression Fields Name Options"},
};

// Collects every name the class's FindProperty does not find, so one failure lists all missing
// names of a class at once rather than stopping at the first.
TEST(FieldsPublished, FieldClassesPublishTheirSections) {
  for (const TPublished& P : kPublished) {
    const TClass Class = P.Class();
    std::string Missing, Word;
    // The loop also reads the terminating zero: a blank or the zero ends a word, and only the zero
    // ends the loop. For "Size Transliterate" the blank flushes "Size" and the terminator flushes
    // "Transliterate".
    for (const char* C = P.Members;; ++C) {
      if (*C == ' ' || *C == 0) {
        // Each miss appends " Name", so a failing class prints e.g. " EditMask Size" against the
        // expected empty string.
        if (!Word.empty() && !Class->FindProperty(Utf8ToString(Word.c_str()))) Missing += " " + Word;
        Word.clear();
        if (*C == 0) break;
      } else {
        Word += *C;
      }
    }
    EXPECT_EQ(Missing, "") << StringToUtf8(Class->Name()) << " does not publish these";
  }
}

// The range travels through a stream; fields left as made write none of the members added.
TEST(FieldsPublished, RangeOfAnIntegerFieldIsStreamed) {
  // This field has no owner and is left as made. Its text must not contain "Value" anywhere, so
  // neither MinValue nor MaxValue is written while at its default.
  TIntegerField Fresh(nullptr);
  Fresh.SetName(u"Fresh");
  const String FreshText = ComponentToText(&Fresh);
  EXPECT_EQ(FreshText.find(u"Value"), String::npos) << StringToUtf8(FreshText);
  TFloatField Number(nullptr);
  TAutoIncField Counter(nullptr);
  TStringField Name(nullptr);
  // Every kind gets the same name and must write none of the listed members while they keep their
  // defaults. Text.find is a plain substring search.
  for (TField* F : std::initializer_list<TField*>{&Fresh, &Number, &Counter, &Name}) {
    F->SetName(u"Made1");
    const String Text = ComponentToText(F);
    for (const char16_t* Member : {u"Alignment", u"AutoGenerateValue", u"ProviderFlags", u"Transliterate",
                                   u"MinValue", u"MaxValue"})
      EXPECT_EQ(Text.find(Member), String::npos) << StringToUtf8(Text);
  }

  TIntegerField Source(nullptr);
  Source.SetName(u"Qty");
  Source.SetMinValue(-5);
  // 5000000000 lies outside the 32-bit int range, so the round trip shows the maximum is kept and
  // streamed as a 64-bit value.
  Source.SetMaxValue(5000000000LL);
  TIntegerField Copy(nullptr);
  // Writes Source to text and reads that text into a fresh field, which must then hold both
  // limits.
  TextToComponent(ComponentToText(&Source), &Copy);
  EXPECT_EQ(Copy.MinValue(), -5);
  EXPECT_EQ(Copy.MaxValue(), 5000000000LL);
}

}  // namespace
