// Tests of the direct readers a property record keeps beside its std::function getter and
// stored predicate: for every kind of getter they must give what the record's own access gives.
#include "platform/classes/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace {

VORENTA_ENUM(TProbeShade, psLight, psDark, psDeep);
VORENTA_SET(TProbeShades, TProbeShade);

// A second base ahead of nothing in particular: its getters need the object's address moved.
class TProbeLevel {
public:
  virtual ~TProbeLevel() = default;
  int Level() const { return FLevel; }
  void SetLevel(int Value) { FLevel = Value; }
  // Public so the test can set it directly on each object.
  int FLevel = 0;
};

// Level is registered from TProbeLevel's getter, the second base, so its direct reader must move
// the TDirectProbe address to that base before reading; Set and Child check it with 41 and -5.
class TDirectProbe : public TComponent, public TProbeLevel {
  VORENTA_CLASS(TDirectProbe, TComponent)
public:
  using TComponent::TComponent;
  int Count() const { return FCount; }
  void SetCount(int Value) { FCount = Value; }
  // Count is stored only when it differs from 3, its registered default: Plain reads as not
  // stored, Set with -7 as stored.
  bool IsCountStored() const { return FCount != 3; }
  Int64 Big() const { return FBig; }
  void SetBig(Int64 Value) { FBig = Value; }
  char16_t Letter() const { return FLetter; }
  void SetLetter(char16_t Value) { FLetter = Value; }
  TProbeShade Shade() const { return FShade; }
  void SetShade(TProbeShade Value) { FShade = Value; }
  bool Flag() const { return FFlag; }
  void SetFlag(bool Value) { FFlag = Value; }
  TProbeShades Shades() const { return FShades; }
  void SetShades(TProbeShades Value) { FShades = Value; }
  // Registered through this base member pointer, yet the direct reader must still dispatch to an
  // override: Set gives -7 times 10, -70, and Child's override gives -12.
  virtual int Rank() const { return FCount * 10; }
  void SetRank(int) {}
  double Width() const { return FWidth; }
  void SetWidth(double Value) { FWidth = Value; }

  int FCount = 3;
  Int64 FBig = 0;
  char16_t FLetter = u'a';
  TProbeShade FShade = psLight;
  bool FFlag = false;
  TProbeShades FShades;
  double FWidth = 0;
};

// Overrides a getter its class's record was made with.
class TDirectProbeChild : public TDirectProbe {
public:
  using TDirectProbe::TDirectProbe;
  int Rank() const override { return -FCount; }
};

}  // namespace

REGISTER_CLASS(TDirectProbe) {
  const std::string Suffix = "kept by value";  // a getter too large to keep as bytes
  // Count's condition is a method, Big's a constant false, Letter's a constant true, and the test
  // expects each of the three to get a StoredReader. Tagged's getter is a capturing lambda with no
  // setter and Width is a double, so neither is expected to get an OrdReader.
  Class.Property("Count", &TDirectProbe::Count, &TDirectProbe::SetCount, 3)
       .Stored(&TDirectProbe::IsCountStored)
       .Property("Big", &TDirectProbe::Big, &TDirectProbe::SetBig).Stored(false)
       .Property("Letter", &TDirectProbe::Letter, &TDirectProbe::SetLetter).Stored(true)
       .Property("Shade", &TDirectProbe::Shade, &TDirectProbe::SetShade, psLight)
       .Property("Flag", &TDirectProbe::Flag, &TDirectProbe::SetFlag, false)
       .Property("Shades", &TDirectProbe::Shades, &TDirectProbe::SetShades)
       .Property("Level", &TDirectProbe::Level, &TDirectProbe::SetLevel)
       .Property("Rank", &TDirectProbe::Rank, &TDirectProbe::SetRank)
       .Property("Tagged", [Suffix](const TDirectProbe& P) { return P.FCount + static_cast<int>(Suffix.size()); },
                 nullptr)
       .Property("Width", &TDirectProbe::Width, &TDirectProbe::SetWidth);
}

namespace {

TEST(TypeRegistryDirectReaders, GiveWhatTheRecordGivesForEveryGetterAndObject) {
  const TDirectProbe Plain(nullptr);
  TDirectProbe Set(nullptr);
  Set.FCount = -7;
  Set.FBig = INT64_MIN;
  Set.FLetter = u'\xFFFF';
  Set.FShade = psDeep;
  Set.FFlag = true;
  Set.FShades << psLight << psDeep;
  Set.FLevel = 41;
  TDirectProbeChild Child(nullptr);
  Child.FCount = 12;
  Child.FLevel = -5;

  // Defaults, changed values at their extremes, and a subclass with an override.
  const TDirectProbe* const Objects[] = {&Plain, &Set, &Child};
  const TClass Class = TDirectProbe::ClassInfo();
  for (const TPropInfo* Prop : Class->Properties()) {
    // An ordinal kind is expected to have a direct OrdReader, except Tagged.
    const bool Ordinal = Prop->Kind() == tkInteger || Prop->Kind() == tkInt64 ||
                         Prop->Kind() == tkChar || Prop->Kind() == tkEnumeration ||
                         Prop->Kind() == tkSet;
    const bool Kept = Ordinal && Prop->Name() != u"Tagged";
    EXPECT_EQ(static_cast<bool>(Prop->OrdReader()), Kept) << ToUtf8(Prop->Name());
    // TComponent's own properties bring conditions of their own.
    const bool Conditioned = Prop->OwnerClass() == Class
                                 ? Prop->Name() == u"Count" || Prop->Name() == u"Big" ||
                                       Prop->Name() == u"Letter"
                                 : Prop->HasStoredCondition();
    EXPECT_EQ(Prop->HasStoredCondition(), Conditioned) << ToUtf8(Prop->Name());
    EXPECT_EQ(static_cast<bool>(Prop->StoredReader()), Conditioned) << ToUtf8(Prop->Name());
    // For every object the direct readers must agree with GetOrd and IsStored of the same record.
    for (const TDirectProbe* Obj : Objects) {
      if (Kept) {
        EXPECT_EQ(Prop->OrdReader()(Obj), Prop->GetOrd(Obj)) << ToUtf8(Prop->Name());
      }
      if (Conditioned) {
        EXPECT_EQ(Prop->StoredReader()(Obj), Prop->IsStored(Obj)) << ToUtf8(Prop->Name());
      }
    }
  }
  // The values themselves, where a wrong adjustment or dispatch would show.
  EXPECT_EQ(Class->FindProperty(u"Level")->OrdReader()(&Set), 41);
  EXPECT_EQ(Class->FindProperty(u"Level")->OrdReader()(&Child), -5);
  EXPECT_EQ(Class->FindProperty(u"Rank")->OrdReader()(&Set), -70);
  EXPECT_EQ(Class->FindProperty(u"Rank")->OrdReader()(&Child), -12);
  // Shades holds psLight and psDeep, ordinals 0 and 2, so the set reads as 1 + 4 = 5.
  EXPECT_EQ(Class->FindProperty(u"Shades")->OrdReader()(&Set), 5);
  // The char 0xFFFF reads back as 65535, not as -1, and INT64_MIN passes through whole.
  EXPECT_EQ(Class->FindProperty(u"Letter")->OrdReader()(&Set), 0xFFFF);
  EXPECT_EQ(Class->FindProperty(u"Big")->OrdReader()(&Set), INT64_MIN);
  // Plain keeps Count at its default 3, so it is not stored; Big's false and Letter's true hold
  // for any object.
  EXPECT_FALSE(Class->FindProperty(u"Count")->StoredReader()(&Plain));
  EXPECT_TRUE(Class->FindProperty(u"Count")->StoredReader()(&Set));
  EXPECT_FALSE(Class->FindProperty(u"Big")->StoredReader()(&Set));
  EXPECT_TRUE(Class->FindProperty(u"Letter")->StoredReader()(&Set));
}

}  // namespace
