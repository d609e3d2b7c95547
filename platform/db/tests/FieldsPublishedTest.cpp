// FieldsPublishedTest.cpp - the published sections of the field classes, read from the type
// registry, and the members added there travelling through a component stream.
#include <gtest/gtest.h>

#include <string>

#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/Fields.h"

namespace {

struct TPublished {
  TClass (*Class)();
  const char* Members;  // blank-separated
};

const TPublished kPublished[] = {
    {TIntegerField::ClassInfo,
     "DisplayFormat DisplayLabel DisplayWidth EditFormat FieldKind FieldName MaxValue MinValue ReadOnly "
     "Required Visible"},
    {TFloatField::ClassInfo, "Currency DisplayFormat EditFormat MaxValue MinValue Precision"},
};

TEST(FieldsPublished, FieldClassesPublishTheirSections) {
  for (const TPublished& P : kPublished) {
    const TClass Class = P.Class();
    std::string Missing, Word;
    for (const char* C = P.Members;; ++C) {
      if (*C == ' ' || *C == 0) {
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

// The range travels through a stream; a field left as made writes none of it.
TEST(FieldsPublished, RangeOfAnIntegerFieldIsStreamed) {
  TIntegerField Fresh(nullptr);
  Fresh.SetName(u"Fresh");
  const String FreshText = ComponentToText(&Fresh);
  EXPECT_EQ(FreshText.find(u"Value"), String::npos) << StringToUtf8(FreshText);

  TIntegerField Source(nullptr);
  Source.SetName(u"Qty");
  Source.SetMinValue(-5);
  Source.SetMaxValue(5000000000LL);
  TIntegerField Copy(nullptr);
  TextToComponent(ComponentToText(&Source), &Copy);
  EXPECT_EQ(Copy.MinValue(), -5);
  EXPECT_EQ(Copy.MaxValue(), 5000000000LL);
}

}  // namespace
