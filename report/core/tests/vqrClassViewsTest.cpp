// vqrClassViewsTest.cpp - views drawn on the recording canvas (thick lines, frame ends, shapes,
// arrows, pictures), the picture format sniffing, frame-line Diff texts and the text object's
// Diff, the rarely set texts held apart from the object and the highlight made when first
// asked for.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/classes/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClass.h"

namespace {

// Keeps the order the canvas recorded them in, so a test can index the result by drawing order.
std::vector<const TMetaRecord*> Records(const TMetafile& M, TMetaRecordKind Kind) {
  std::vector<const TMetaRecord*> Out;
  for (const TMetaRecord& R : M.Records())
    if (R.Kind == Kind) Out.push_back(&R);
  return Out;
}

// FrameTypBits of this set is 15, and a frame Diff writes it as Typ="15".
TvqrFrameTypes AllSides() {
  TvqrFrameTypes T;
  T << ftLeft << ftRight << ftTop << ftBottom;
  return T;
}

}  // namespace

TEST(vqrViewDraw, ThickLinesSpreadAcrossTheirLongerDirection) {
  struct TCase {
    int W;
    std::vector<int> Offsets;
  };
  // Offsets start at minus half the width in whole pixels: width 4 runs from -2 to 1 and width 3
  // from -1 to 1. An even width puts its extra line on the negative side, and width 0 still draws
  // one line.
  for (const TCase& C : {TCase{4, {-2, -1, 0, 1}}, TCase{3, {-1, 0, 1}}, TCase{0, {0}}}) {
    TMetafile M;
    TMetafileCanvas Canvas(&M);
    TvqrMemoView View(nullptr);
    // DrawThickLine is called right after BeginDraw, without Draw, so only its own polylines are
    // recorded.
    View.BeginDraw(&Canvas, 1, 1, 0, 0);
    View.DrawThickLine(10, 20, 110, 20, C.W);
    View.DrawThickLine(10, 20, 10, 120, C.W);
    const auto Lines = Records(M, mrPolyline);
    // The first half of the records belongs to the horizontal line and the second half to the
    // vertical one, in call order.
    ASSERT_EQ(Lines.size(), 2 * C.Offsets.size()) << C.W;
    for (std::size_t I = 0; I < C.Offsets.size(); ++I) {
      // The horizontal line's copies move in y and the vertical line's copies move in x; only the
      // first point of each copy is checked.
      EXPECT_EQ(Lines[I]->Points[0], (TPoint{10, 20 + C.Offsets[I]})) << C.W;
      EXPECT_EQ(Lines[C.Offsets.size() + I]->Points[0], (TPoint{10 + C.Offsets[I], 20})) << C.W;
    }
  }
}

TEST(vqrViewDraw, AFrameSideWithoutNeighboursIsPulledInByHalfItsWidth) {
  for (bool Alone : {true, false}) {
    TMetafile M;
    TMetafileCanvas Canvas(&M);
    TvqrMemoView View(nullptr);
    View.SetBounds(10, 10, 100, 50);
    TvqrFrameTypes Left;
    Left << ftLeft;
    View.Frame()->SetTyp(Alone ? Left : AllSides());
    View.Frame()->SetWidth(3);
    View.Draw(&Canvas, 1, 1, 0, 0);
    const auto Lines = Records(M, mrPolyline);
    ASSERT_FALSE(Lines.empty());
    // Width 3 halved in whole pixels gives 1, so a lone left side runs from y 11 to 59. With all
    // four sides set, its ends stay on the corners at 10 and 60 (top 10 plus height 50).
    const int Pull = Alone ? 1 : 0;
    EXPECT_EQ(Lines[0]->Points[0], (TPoint{10, 10 + Pull})) << Alone;
    EXPECT_EQ(Lines[0]->Points.back(), (TPoint{10, 60 - Pull})) << Alone;
    // The frame side carries its width in the pen of a single polyline.
    EXPECT_EQ(Lines[0]->Pen.Width, 3);
  }
}

TEST(vqrViewDraw, DottedFramesAreStampedInTheLineColour) {
  TMetafile M;
  TMetafileCanvas Canvas(&M);
  TvqrMemoView View(nullptr);
  View.SetBounds(0, 0, 100, 20);
  TvqrFrameTypes Top;
  Top << ftTop;
  View.Frame()->SetTyp(Top);
  View.Frame()->SetStyle(fsAltDot);
  View.Frame()->SetWidth(2);
  View.Frame()->SetColor(clBlue);
  View.Draw(&Canvas, 1, 1, 0, 0);
  // The canvas records the stamp as the line colour painted where the pattern is black.
  const auto Stamps = Records(M, mrImage);
  ASSERT_EQ(Stamps.size(), 1u);
  // Width 2 centres the stamp on the top edge, from y -1 to 1. It starts one pixel left of the
  // view and ends at its right edge, 100.
  EXPECT_EQ(Stamps[0]->Bounds, Rect(-1, -1, 100, 1));
  // A dotted side is drawn only as the stamp, with no polyline.
  EXPECT_TRUE(Records(M, mrPolyline).empty());
}

TEST(vqrViewDraw, AnEmptyViewDrawsNothing) {
  TMetafile M;
  TMetafileCanvas Canvas(&M);
  TvqrMemoView View(nullptr);
  View.SetBounds(0, 0, 50, 20);
  View.Draw(&Canvas, 1, 1, 0, 0);
  // With no frame sides and nothing else set, Draw records neither polylines nor mrPatBlt fills.
  EXPECT_TRUE(Records(M, mrPolyline).empty());
  EXPECT_TRUE(Records(M, mrPatBlt).empty());
}

TEST(vqrShapeDraw, ARoundedRectangleWithoutCurveHasCornersOfAQuarterOfItsSide) {
  TMetafile M;
  TMetafileCanvas Canvas(&M);
  TvqrShapeView Shape(nullptr);
  Shape.SetShape(TvqrShapeKind::skRoundRectangle);
  Shape.SetBounds(0, 0, 100, 40);
  Shape.Draw(&Canvas, 1, 1, 0, 0);
  const auto Shapes = Records(M, mrShape);
  ASSERT_EQ(Shapes.size(), 1u);
  // The bounds are 100 by 40, so the corner is a quarter of the shorter side, 40 / 4 = 10, in both
  // directions.
  EXPECT_EQ(Shapes[0]->Shape.Corner, (TSize{10, 10}));
}

TEST(vqrShapeDraw, ADoubleEllipseDrawsTheInnerOneFourPixelsInsideAndRestoresItself) {
  TMetafile M;
  TMetafileCanvas Canvas(&M);
  TvqrShapeView Shape(nullptr);
  Shape.SetShape(TvqrShapeKind::skEllipse);
  Shape.SetBounds(10, 20, 100, 60);
  Shape.Frame()->SetStyle(fsDouble);
  Shape.Frame()->SetWidth(2);
  Shape.Draw(&Canvas, 1, 1, 0, 0);
  const auto Shapes = Records(M, mrShape);
  ASSERT_EQ(Shapes.size(), 2u);
  // The outer ellipse reaches one past the bounds: 10 + 100 + 1 = 111 and 20 + 60 + 1 = 81. The
  // inner ellipse is 4 in on every side.
  EXPECT_EQ(Shapes[0]->Shape.Bounds, Rect(10, 20, 111, 81));
  EXPECT_EQ(Shapes[1]->Shape.Bounds, Rect(14, 24, 107, 77));
  // Whatever Draw changes to draw the inner ellipse, the bounds and the double style read back as
  // they were set.
  EXPECT_EQ(double(Shape.Left()), 10.0);
  EXPECT_EQ(double(Shape.Width()), 100.0);
  EXPECT_EQ(double(Shape.Height()), 60.0);
  EXPECT_EQ(Shape.Frame()->Style(), fsDouble);
}

TEST(vqrLineView, ArrowWings) {
  TvqrLineView Line(nullptr);
  Extended WX1, WY1, WX2, WY2;
  // Ends 5 pixels apart in x: drawn as on a vertical line.
  Line.ArrowWings(100, 0, 105, 100, WX1, WY1, WX2, WY2);
  // The wings sit 20 back from the end (100 - 20 = 80) and 5 to either side of its x of 105, at
  // 100 and 110.
  EXPECT_EQ(double(WX1), 100.0);
  EXPECT_EQ(double(WY1), 80.0);
  EXPECT_EQ(double(WX2), 110.0);
  EXPECT_EQ(double(WY2), 80.0);
  // For a horizontal line from (0,50) to (100,50), the wings sit 20 back at x 80 and 5 to either
  // side at y 45 and 55.
  Line.ArrowWings(0, 50, 100, 50, WX1, WY1, WX2, WY2);
  EXPECT_NEAR(double(WX1), 80.0, 1e-9);
  EXPECT_NEAR(double(WY1), 45.0, 1e-9);
  EXPECT_NEAR(double(WY2), 55.0, 1e-9);
}

TEST(vqrLineView, AStraightLineBecomesVerticalOrHorizontal) {
  TMetafile M;
  TMetafileCanvas Canvas(&M);
  TvqrLineView Tall(nullptr), Wide(nullptr);
  Tall.SetBounds(0, 0, 0.5L, 30);
  Wide.SetBounds(0, 0, 30, 0.5L);
  Tall.Draw(&Canvas, 1, 1, 0, 0);
  Wide.Draw(&Canvas, 1, 1, 0, 0);
  // A line less than one unit across is straightened: once Draw has run, the thin side is 0. The
  // line is then drawn as the left frame side when tall, or as the top side when wide.
  EXPECT_EQ(double(Tall.Width()), 0.0);
  EXPECT_TRUE(Tall.Frame()->Typ().Contains(ftLeft));
  EXPECT_EQ(double(Wide.Height()), 0.0);
  EXPECT_TRUE(Wide.Frame()->Typ().Contains(ftTop));
}

TEST(vqrPictureView, AStretchedPictureKeepsItsAspectAndCentres) {
  TMetafile M;
  TMetafileCanvas Canvas(&M);
  TvqrPictureView View(nullptr);
  View.SetBounds(0, 0, 100, 100);
  View.BeginDraw(&Canvas, 1, 1, 0, 0);
  // The aspect is kept by default. A 200 by 100 picture scaled by 100 / 200 = 0.5 gives 100 by 50,
  // placed at the top left.
  EXPECT_EQ(View.PictureRect(200, 100), Rect(0, 0, 100, 50));
  View.SetCenter(true);
  // When centred, the spare 50 of height is split into 25 above and 25 below.
  EXPECT_EQ(View.PictureRect(200, 100), Rect(0, 25, 100, 75));
  View.SetKeepAspectRatio(false);
  EXPECT_EQ(View.PictureRect(200, 100), Rect(0, 0, 100, 100));
  // Transparency is held in the view's colour: clNone while transparent and clWhite once it is
  // turned off.
  View.SetTransparent(true);
  EXPECT_EQ(View.Color(), clNone);
  View.SetTransparent(false);
  EXPECT_EQ(View.Color(), clWhite);
}

TEST(vqrPictureView, FormatsAreRecognisedFromTheBytes) {
  TBitmap Source(3, 2);
  const std::string Bmp = Source.SaveToBytes();
  // This builds an 8-byte header whose last four bytes hold the bitmap's length, copied in the
  // machine's byte order. The third case shows that this length must match the bytes that follow
  // exactly.
  std::string Header(8, '\0');
  Header[0] = 1, Header[3] = 1;
  const std::uint32_t Size = static_cast<std::uint32_t>(Bmp.size());
  std::memcpy(&Header[4], &Size, 4);
  struct TCase {
    const char* Name;
    std::string Bytes;
    int Result;
    bool HasPicture;
  };
  const TCase Cases[] = {
      {"bitmap", Bmp, 0, true},
      {"bitmap behind the database header", Header + Bmp, 0, true},
      {"header with a wrong size", Header + Bmp + "x", vqrE_INVALIDARG, false},
      {"empty", "", vqrE_INVALIDARG, false},
      {"one byte", "B", vqrE_INVALIDARG, false},
      {"five bytes of JPEG start: recognised, too short to decode", "\xFF\xD8\xFF\xE0\x00", 0, false},
      {"ten bytes starting BM", "BM\x02\x02\x02\x02\x02\x02\x02\x02", vqrE_INVALIDARG, false},
  };
  for (const TCase& C : Cases) {
    TvqrPictureView View(nullptr);
    TMemoryStream S;
    S.WriteBuffer(C.Bytes.data(), static_cast<Int64>(C.Bytes.size()));
    // A recognised format that is too short to decode still returns 0. Bytes that are rejected
    // return vqrE_INVALIDARG.
    EXPECT_EQ(View.LoadPictureFromStream(&S, true), C.Result) << C.Name;
    // A picture counts only if a graphic exists and is not empty, so the JPEG case returns 0 but
    // still has no picture.
    const bool Has = View.Picture()->Graphic() && !View.Picture()->Graphic()->Empty();
    EXPECT_EQ(Has, C.HasPicture) << C.Name;
  }
}

TEST(vqrPictureView, ATransparentPictureIsDrawnWithoutItsTransparentColour) {
  TMetafile M;
  TMetafileCanvas Canvas(&M);
  TvqrPictureView View(nullptr);
  View.SetBounds(0, 0, 40, 20);
  TBitmap Source(4, 2);
  View.Picture()->SetGraphic(&Source);
  View.SetTransparent(true);
  View.SetTransparentColor(clRed);
  View.Draw(&Canvas, 1, 1, 0, 0);
  const auto Images = Records(M, mrImage);
  ASSERT_EQ(Images.size(), 1u);
  // A 4 by 2 bitmap has the same 2:1 shape as the bounds, so it fills 40 by 20 exactly.
  EXPECT_EQ(Images[0]->Bounds, Rect(0, 0, 40, 20));
  // The transparent colour travels with the image record, converted to TColorRef.
  ASSERT_TRUE(Images[0]->TransparentColor.has_value());
  EXPECT_EQ(*Images[0]->TransparentColor, TColorRef(clRed));
}

// --- Diff texts ---------------------------------------------------------------------------------

TEST(vqrFrameDiff, FrameLinesAreWrittenAgainstTheirFrameOrTheTemplate) {
  TvqrFrame Template, Copy;
  Copy.SetColor(255);
  EXPECT_EQ(Copy.LeftLine()->Color(), 255);
  // A line that follows its frame's colour is not stored, even though it reads back that colour.
  EXPECT_FALSE(Copy.LeftLine()->IsColorStored());
  Copy.LeftLine()->SetColor(0);  // back to the template's colour
  EXPECT_TRUE(Copy.LeftLine()->IsColorStored());
  // The left line is written even though it equals the template's left line, because it differs
  // from its own frame's 255.
  EXPECT_EQ(Copy.Diff(&Template), u" Frame.Color=\"255\" Frame.LeftLine.Color=\"0\"");

  TvqrFrame Lines;
  Lines.TopLine()->SetWidth(2);
  Lines.SetTyp(AllSides());
  // Typ is written as its bit set, 15 for all four sides. The top line's width, set before SetTyp,
  // is still written after it.
  EXPECT_EQ(Lines.Diff(&Template), u" Frame.Typ=\"15\" Frame.TopLine.Width=\"2\"");
}

TEST(vqrMemoDiff, TheTextIsAlwaysWrittenAndParagraphFlagsMoveOn) {
  // Russian settings make the decimal separator a comma, which Diff uses when writing GapX.
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  TvqrMemoView Template(nullptr), Copy(nullptr);
  Copy.SetText(u"строка 1\r\nстрока \"2\"");
  Copy.SetHAlign(haRight);
  Copy.SetGapX(2.5L);
  Copy.SetLastParaBreak(true);
  // The text goes out as the u attribute, with CR LF written as &#13;&#10; and quotes as &#34;.
  EXPECT_EQ(Copy.Diff(&Template), u" GapX=\"2,5\" HAlign=\"1\" u=\"строка 1&#13;&#10;строка "
                                  u"&#34;2&#34;\" LastParaBreak=\"1\"");
  // Diff changes the copy: afterwards FirstParaBreak reads true and LastParaBreak reads false.
  EXPECT_TRUE(Copy.FirstParaBreak());
  EXPECT_FALSE(Copy.LastParaBreak());
  Copy.SetRotation(450);
  // Rotation is reduced by whole turns (450 - 360 = 90), but a negative angle is kept as given.
  EXPECT_EQ(Copy.Rotation(), 90);
  Copy.SetRotation(-90);
  EXPECT_EQ(Copy.Rotation(), -90);
}

TEST(vqrMemoStyle, AStyleGivesColourFontAndFrame) {
  RegisterReportClasses();
  TvqrReport Report(nullptr);
  TvqrStyleItem* Item = Report.Styles()->Add();
  Item->SetName(u"Рамка");
  Item->SetColor(clYellow);
  Item->Font()->SetSize(14);
  Item->Frame()->SetTyp(AllSides());
  Item->Frame()->SetColor(clRed);
  auto* Page = new TvqrReportPage(&Report);
  auto* Band = new TvqrMasterData(Page);
  auto* Memo = new TvqrMemoView(Band);
  // The lookup ignores case: the item is named with a capital letter and found by its lower-case
  // name.
  Memo->SetStyle(u"рамка");
  EXPECT_EQ(Memo->Color(), clYellow);
  EXPECT_EQ(Memo->Font()->Size(), 14);
  // Taking the style's font turns ParentFont off.
  EXPECT_FALSE(Memo->ParentFont());
  EXPECT_EQ(FrameTypBits(Memo->Frame()->Typ()), 15);
  EXPECT_EQ(Memo->Frame()->LeftLine()->Color(), clRed);
  // An unknown name is kept as the Style text, but it changes nothing that was already applied.
  Memo->SetStyle(u"нет такого");
  EXPECT_EQ(Memo->Style(), u"нет такого");
  EXPECT_EQ(Memo->Color(), clYellow);
}

// Texts most objects leave empty are held apart, in a block allocated at the first value:
// each reads back as last set whatever else was set before or after it, and a reference to
// one stays right while the others are set.
TEST(vqrRareTexts, EachTextReadsBackAsLastSet) {
  using TGet = const String& (*)(TvqrMemoView&);
  using TSet = void (*)(TvqrMemoView&, const String&);
  struct TCase {
    const char* Name;
    TGet Get;
    TSet Set;
  };
  const TCase Cases[] = {
      {"Description", [](TvqrMemoView& M) -> const String& { return M.Description(); },
       [](TvqrMemoView& M, const String& V) { M.SetDescription(V); }},
      {"AliasName", [](TvqrMemoView& M) -> const String& { return M.AliasName(); },
       [](TvqrMemoView& M, const String& V) { M.SetAliasName(V); }},
      {"OnAfterData", [](TvqrMemoView& M) -> const String& { return M.OnAfterData(); },
       [](TvqrMemoView& M, const String& V) { M.SetOnAfterData(V); }},
      {"OnAfterPrint", [](TvqrMemoView& M) -> const String& { return M.OnAfterPrint(); },
       [](TvqrMemoView& M, const String& V) { M.SetOnAfterPrint(V); }},
      {"OnBeforePrint", [](TvqrMemoView& M) -> const String& { return M.OnBeforePrint(); },
       [](TvqrMemoView& M, const String& V) { M.SetOnBeforePrint(V); }},
      {"OnPreviewClick", [](TvqrMemoView& M) -> const String& { return M.OnPreviewClick(); },
       [](TvqrMemoView& M, const String& V) { M.SetOnPreviewClick(V); }},
      {"OnPreviewDblClick",
       [](TvqrMemoView& M) -> const String& { return M.OnPreviewDblClick(); },
       [](TvqrMemoView& M, const String& V) { M.SetOnPreviewDblClick(V); }},
      {"Hint", [](TvqrMemoView& M) -> const String& { return M.Hint(); },
       [](TvqrMemoView& M, const String& V) { M.SetHint(V); }},
      {"URL", [](TvqrMemoView& M) -> const String& { return M.URL(); },
       [](TvqrMemoView& M, const String& V) { M.SetURL(V); }},
      {"Style", [](TvqrMemoView& M) -> const String& { return M.Style(); },
       [](TvqrMemoView& M, const String& V) { M.SetStyle(V); }},
  };
  // Each other text gets a value of its own, so two texts sharing a slot would show.
  auto OtherValue = [](std::size_t I) {
    return u"другое значение " + IntToStr(static_cast<int>(I));
  };
  const std::size_t N = std::size(Cases);
  for (std::size_t I = 0; I < N; ++I) {
    const TCase& C = Cases[I];
    SCOPED_TRACE(C.Name);
    TvqrMemoView Memo(nullptr);
    // Before any value is set, each text reads as empty.
    EXPECT_EQ(C.Get(Memo), u"");
    C.Set(Memo, u"");  // empty on an empty object: still empty
    EXPECT_EQ(C.Get(Memo), u"");
    C.Set(Memo, u"первое значение, длиннее строки в объекте");
    // Held is a reference to the stored text. It must stay right while every other text gets its
    // first value.
    const String& Held = C.Get(Memo);
    for (std::size_t J = 0; J < N; ++J)
      if (J != I) Cases[J].Set(Memo, OtherValue(J));
    EXPECT_EQ(Held, u"первое значение, длиннее строки в объекте");
    // Setting a text from a reference to itself must keep the value.
    C.Set(Memo, C.Get(Memo));  // set from its own reference
    EXPECT_EQ(C.Get(Memo), u"первое значение, длиннее строки в объекте");
    C.Set(Memo, u"");
    EXPECT_EQ(C.Get(Memo), u"");
    for (std::size_t J = 0; J < N; ++J) {
      if (J != I) {
        // Clearing one text leaves every other text as it was last set.
        EXPECT_EQ(Cases[J].Get(Memo), OtherValue(J)) << Cases[J].Name;
      }
    }
  }

  TvqrMemoView Named(nullptr);
  EXPECT_EQ(Named.BaseName(), u"Memo");
  Named.SetBaseName(u"Текст");
  EXPECT_EQ(Named.BaseName(), u"Текст");
  Named.SetBaseName(u"");
  // An empty BaseName reads back as Memo, not as empty.
  EXPECT_EQ(Named.BaseName(), u"Memo");
}

TEST(vqrRareTexts, ExpressionDelimitersAreStoredOnlyWhenNotTheDefault) {
  TvqrMemoView Memo(nullptr);
  EXPECT_EQ(Memo.ExpressionDelimiters(), u"[,]");
  EXPECT_FALSE(Memo.IsExpressionDelimitersStored());
  // A value is stored only when it differs from [,]. The empty string and the partial "[," are
  // both stored, and setting [,] again clears the flag.
  const struct {
    const char16_t* Value;
    bool Stored;
  } Cases[] = {{u"", true}, {u"<%,%>", true}, {u"[,]", false}, {u"[,", true}, {u"[,]", false}};
  for (const auto& C : Cases) {
    Memo.SetExpressionDelimiters(C.Value);
    EXPECT_EQ(Memo.ExpressionDelimiters(), C.Value);
    EXPECT_EQ(Memo.IsExpressionDelimitersStored(), C.Stored) << StringToUtf8(C.Value);
  }
  Memo.SetExpressionDelimiters(u"<,>");
  // Setting the value from its own reference keeps it.
  Memo.SetExpressionDelimiters(Memo.ExpressionDelimiters());
  EXPECT_EQ(Memo.ExpressionDelimiters(), u"<,>");
}

// A run changes TagStr and URL and puts back what they were, empty or not.
TEST(vqrRareTexts, APrintRestoresTagStrAndURL) {
  const struct {
    const char16_t* Tag;
    const char16_t* URL;
  } Cases[] = {{u"", u""}, {u"метка", u""}, {u"", u"http://x/[Поле]"}, {u"a", u"b"}};
  for (const auto& C : Cases) {
    TvqrShapeView View(nullptr);
    View.SetTagStr(C.Tag);
    View.SetURL(C.URL);
    View.BeforePrint();
    View.SetTagStr(u"значение при печати");
    View.SetURL(u"http://напечатано");
    View.AfterPrint();
    EXPECT_EQ(View.TagStr(), C.Tag);
    EXPECT_EQ(View.URL(), C.URL);
  }
}

// A text object makes its highlight only when asked for it; until then it must read, store,
// save and differ exactly as one whose default highlight has been made.
TEST(vqrMemoHighlight, AHighlightNotYetMadeActsAsTheDefaultOne) {
  RegisterReportClasses();
  // This saves the object to memory and returns the bytes, so the saved forms of two objects can
  // be compared.
  auto SavedText = [](TvqrMemoView& Memo) {
    TMemoryStream S;
    Memo.SaveToStream(&S);
    return std::string(static_cast<const char*>(S.Memory()), static_cast<std::size_t>(S.Size()));
  };
  TvqrMemoView Untouched(nullptr), Made(nullptr);
  // Made creates its default highlight here; Untouched does not ask for its highlight until later.
  Made.Highlight();
  EXPECT_FALSE(Untouched.IsHighlightStored());
  EXPECT_FALSE(Untouched.HighlightActive());
  // Diff gives the same result in both directions and has no Highlight part, so a made but default
  // highlight and one not yet made differ in nothing.
  EXPECT_EQ(Untouched.Diff(&Made), Made.Diff(&Untouched));
  EXPECT_EQ(Untouched.Diff(&Made).find(u"Highlight"), String::npos);
  EXPECT_EQ(SavedText(Untouched), SavedText(Made));
  // The first call makes the highlight, and later calls return the same object.
  TvqrHighlight* H = Untouched.Highlight();
  EXPECT_EQ(H, Untouched.Highlight());
  EXPECT_FALSE(H->Active());
  EXPECT_EQ(H->Color(), clNone);
  EXPECT_EQ(H->Condition(), u"");
  EXPECT_EQ(H->Font()->Name(), u"Arial");
  EXPECT_EQ(H->Font()->Size(), 10);
  EXPECT_EQ(H->Font()->Color(), 255);

  // Stored follows a real condition only: a condition of spaces is not stored even when active,
  // while a real one is stored either way. Active is written only when set, and the reverse Diff
  // writes it as 0.
  const struct {
    const char16_t* Condition;
    bool Active, Stored;
    const char16_t* Diff;  // the highlight's part of Diff against an untouched object
  } Cases[] = {{u"", false, false, nullptr},
               {u"   ", true, false, u" Highlight.Active=\"1\""},
               {u"[ds.\"AMT\"] > 1", false, true, nullptr},
               {u"[ds.\"AMT\"] > 1", true, true, u" Highlight.Active=\"1\""}};
  for (const auto& C : Cases) {
    TvqrMemoView Fresh(nullptr), Set(nullptr);
    Set.Highlight()->SetCondition(C.Condition);
    Set.Highlight()->SetActive(C.Active);
    EXPECT_EQ(Set.IsHighlightStored(), C.Stored) << StringToUtf8(C.Condition);
    EXPECT_EQ(Set.HighlightActive(), C.Active);
    const String D = Set.Diff(&Fresh);
    EXPECT_EQ(D.find(u"Highlight.Active") != String::npos, C.Diff != nullptr);
    if (C.Diff) {
      EXPECT_NE(D.find(C.Diff), String::npos) << StringToUtf8(D);
      EXPECT_NE(Fresh.Diff(&Set).find(u" Highlight.Active=\"0\""), String::npos);
    }
    TvqrMemoView Copy(nullptr);
    Copy.SetHighlight(Set.Highlight());
    EXPECT_FALSE(Copy.HighlightActive()) << "Assign copies all but Active";
    Copy.Highlight()->SetActive(C.Active);
    // Once Active is set by hand, the copy saves exactly as its source does.
    EXPECT_EQ(SavedText(Copy), SavedText(Set));
  }
}
