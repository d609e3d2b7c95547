// vqrXMLTest.cpp - the XML dialect: value codes, attribute edits, parsing, writing, unloading.
#include "report/core/vqrXML.h"

#include <gtest/gtest.h>

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrExpression.h"

namespace {

std::string Save(TvqrXMLDocument& Doc) {
  TStringStream Out{std::string_view()};
  Doc.SaveToStream(&Out);
  return Out.Bytes();
}

void Load(TvqrXMLDocument& Doc, const std::string& Text) {
  TStringStream In{std::string_view(Text)};
  Doc.LoadFromStream(&In);
}

const std::string kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";

}  // namespace

TEST(VqrXMLValues, EncodeAndDecode) {
  struct {
    const char16_t* Plain;
    const char16_t* Encoded;
  } Cases[] = {
      {u"a\r\nb", u"a&#13;&#10;b"},
      {u"\"x\" & <y>", u"&#34;x&#34; &#38; &#60;y&#62;"},
      {u"Краска ' / é", u"Краска ' / é"},
      {u"&", u"&#38;"},
      // 64 or 256 above a character written as a reference
      {u"JMbf|~\x10A\x40D\x0A0A", u"JMbf|~\x10A\x40D\x0A0A"},
      {u"0123456789012345678901234567890123456789&", u"0123456789012345678901234567890123456789&#38;"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(EncodeXMLValue(C.Plain), C.Encoded) << ToUtf8(C.Plain);
    EXPECT_EQ(DecodeXMLValue(C.Encoded), C.Plain) << ToUtf8(C.Plain);
  }
  // "&quot;" is written as one reference and so reads back as one double quote.
  EXPECT_EQ(EncodeXMLValue(u"a&quot;b"), u"a&#34;b");
  // One pass: an ampersand made from &amp; starts no new reference.
  EXPECT_EQ(DecodeXMLValue(u"&amp;lt;"), u"&lt;");
  EXPECT_EQ(DecodeXMLValue(u"&quot;&lt;&gt;&amp;&x;"), u"\"<>&&x;");
  EXPECT_EQ(DecodeXMLValue(u"&#128512;"), u"\xD83D\xDE00");
}

// Plain runs are found eight characters at a time with the run's shortcuts on: each encoded
// character, at every place in and across those groups, is found as the general way finds it.
TEST(VqrXMLValues, EncodedCharactersFoundAtEveryPlace) {
  const String Plain = u"Краска 0123 ab\x8000\xFFFF-=?@;";  // 21: neighbours of the six
  for (Char Special : {u'\n', u'\r', u'"', u'&', u'<', u'>'})
    for (std::size_t At = 0; At <= Plain.size(); ++At) {
      String Text = Plain;
      Text.insert(At, 1, Special);
      Text += Plain;  // a second group of plain characters after it
      const String Reference = u"&#" + IntToStr(static_cast<int>(Special)) + u";";
      const String Want = Plain.substr(0, At) + Reference + Plain.substr(At) + Plain;
      for (bool Fast : {true, false}) {
        vqrSetFastPaths(Fast);
        EXPECT_EQ(EncodeXMLValue(Text), Want) << At << (Fast ? " shortcuts on" : " off");
      }
    }
  vqrSetFastPaths(true);
  String Lts;
  for (int I = 0; I < 9; ++I) Lts += u"&#60;";
  EXPECT_EQ(EncodeXMLValue(String(40, u'x') + u"&quot;" + String(9, u'<')),
            String(40, u'x') + u"&#34;" + Lts);
}

// Fault: the search for the semicolon of a numeric reference ran past the end of the value.
TEST(VqrXMLValues, UnterminatedReferenceStaysText) {
  EXPECT_EQ(DecodeXMLValue(u"a&#12"), u"a&#12");
  EXPECT_EQ(DecodeXMLValue(u"&#1234567"), u"&#1234567");
  EXPECT_EQ(DecodeXMLValue(u"&#"), u"&#");
  EXPECT_THROW(DecodeXMLValue(u"&#1a;"), EConvertError);
}

TEST(VqrXMLItem, AttributeEdits) {
  TvqrXMLItem Item;
  Item.SetText(u"a=\"1\" l=\"2\" b=\"3\"");
  Item.SetProp(u"l", u"9");
  EXPECT_EQ(Item.Text(), u"a=\"1\" l=\"9\" b=\"3\"");
  EXPECT_EQ(Item.Prop(u"L"), u"9");
  EXPECT_EQ(Item.Prop(u"xl"), u"");
  EXPECT_FALSE(Item.PropExists(u"x"));

  TvqrXMLItem Empty;
  Empty.SetProp(u"l", u"9");
  EXPECT_EQ(Empty.Text(), u"l=\"9\"");
  Empty.SetProp(u"t", u"a\"b");
  EXPECT_EQ(Empty.Text(), u"l=\"9\" t=\"a&#34;b\"");
  EXPECT_EQ(Empty.Prop(u"t"), u"a\"b");

  // A name matches only whole: "Name" is not found inside "UserName".
  TvqrXMLItem Names;
  Names.SetText(u"UserName=\"u\" Name=\"n\"");
  EXPECT_EQ(Names.Prop(u"Name"), u"n");
  // Text before the name whose upper case is longer (ß, the ligature ﬁ) does not shift the
  // value read or replaced.
  TvqrXMLItem Wide;
  Wide.SetText(u"t=\"Straße ﬁ\" l=\"2\"");
  EXPECT_EQ(Wide.Prop(u"L"), u"2");
  Wide.SetProp(u"l", u"7");
  EXPECT_EQ(Wide.Text(), u"t=\"Straße ﬁ\" l=\"7\"");

  TvqrXMLItem Del1;
  Del1.SetText(u"a=\"1\" b=\"2\"");
  Del1.DeleteProp(u"a");
  EXPECT_EQ(Del1.Text(), u"b=\"2\"");
  TvqrXMLItem Del2;
  Del2.SetText(u"b=\"2\" a=\"1\"");
  Del2.DeleteProp(u"a");
  EXPECT_EQ(Del2.Text(), u"b=\"2\" ");
}

TEST(VqrXMLItem, TreeOperations) {
  TvqrXMLItem Root;
  TvqrXMLItem* A = Root.Add();
  A->SetName(u"Страница");
  TvqrXMLItem* B = Root.FindItem(u"b");
  EXPECT_EQ(Root.Count(), 2);
  EXPECT_EQ(Root.Find(u"СТРАНИЦА"), 0);
  TvqrXMLItem* C = A->Add();
  EXPECT_EQ(C->Root(), &Root);
  B->AddItem(C);  // moves
  EXPECT_EQ(A->Count(), 0);
  EXPECT_EQ(C->Parent(), B);
  delete B;  // leaves the parent's list and frees its child
  EXPECT_EQ(Root.Count(), 1);
}

TEST(VqrXMLDocument, ParsingCases) {
  struct {
    const char* Name;
    std::string Body;
    bool Fails;
  } Cases[] = {
      {"empty element", "<a/>", false},
      {"attribute then slash", "<a x=\"1\"/>", false},
      {"closing tag in other case", "<a></A>", false},
      {"comments before and between", "<!-- c --><a><!--x-y--><b/><!-- --></a>", false},
      {"brackets inside comments", "<!-- a<b> --><a><!--<c/>--><!-- x < y --><b/></a>", false},
      {"< after an unfinished comment opener", "<!-<a/>", true},
      {"text between tags", "<a> text <b/> more </a>", false},
      {"mismatched closing tag", "<a></b>", true},
      {"< inside a tag", "<a <b/>", true},
      {"end inside a tag", "<a x=\"1\"", true},
  };
  for (const auto& C : Cases) {
    TvqrXMLDocument Doc;
    if (C.Fails) {
      EXPECT_THROW(Load(Doc, kXmlDeclaration + C.Body), TvqrInvalidXMLException) << C.Name;
      continue;
    }
    ASSERT_NO_THROW(Load(Doc, kXmlDeclaration + C.Body)) << C.Name;
    EXPECT_EQ(Doc.Root()->Name(), u"a") << C.Name;
  }
  TvqrXMLDocument Doc;
  EXPECT_THROW(Load(Doc, "<a/>"), TvqrInvalidXMLException);
  try {
    Load(Doc, "<x/>");
  } catch (const TvqrInvalidXMLException& E) {
    EXPECT_EQ(E.Message(), u"Invalid file format");
  }
  // A stream that ends before the closing tags is an error, not a half-read document.
  EXPECT_THROW(Load(Doc, kXmlDeclaration + "<a><b x=\"1\"/><c>"), TvqrInvalidXMLException);
}

namespace {

// The tree of an item as text: name, attribute text and children, nested in brackets.
std::string Shape(const TvqrXMLItem* Item) {
  std::string Out = ToUtf8(Item->Name()) + "|" + ToUtf8(Item->Text()) + "[";
  for (int I = 0; I < Item->Count(); ++I) Out += Shape(Item->Items(I));
  return Out + "]";
}

std::string Shape(const TvqrXMLTree& Tree, std::size_t Index) {
  std::string Out = ToUtf8(Tree.Name(Index)) + "|" + ToUtf8(Tree.Text(Index)) + "[";
  for (std::size_t I = Index + 1; I < Tree.Next(Index); I = Tree.Next(I)) Out += Shape(Tree, I);
  return Out + "]";
}

}  // namespace

// The flat tree must read every document exactly as the item tree does, and fail where it fails.
TEST(VqrXMLTree, ReadsWhatTheDocumentReads) {
  std::string TooDeep, DeepEnough;
  for (int I = 0; I < 1002; ++I) TooDeep += "<e>";
  for (int I = 0; I < 900; ++I) DeepEnough += "<e>";
  for (int I = 0; I < 900; ++I) DeepEnough += "</e>";
  const std::string Cases[] = {
      kXmlDeclaration + "<a/>",
      kXmlDeclaration + "<a x=\"1\" y=\"&#34;\"/>",
      kXmlDeclaration + "<a/ x=\"1\">",
      kXmlDeclaration + "<a></A>",
      kXmlDeclaration + "<!-- c --><a><!--x-y--><b/><!-- --></a>",
      kXmlDeclaration + "<a> text <b/> more </a>",
      kXmlDeclaration + "<a n=\"1\"><b n=\"2\"><c/><d n=\"Цвет\"/></b><e/></a>",
      kXmlDeclaration + "<a ld=\"0\" n=\"1\"><b LD=\"0\"/><c n=\"2\" Ld=\"0\"><d/></c></a>",
      kXmlDeclaration + "<a   x=\"1\"  ><b  /></a  >",
      kXmlDeclaration + "</a>",
      kXmlDeclaration,
      kXmlDeclaration + "<\xC0\xC1 x=\"1\"/>",
      "<?xml version=\"1.0\"?><r t=\"\xC0&#200;\"><s u=\"\xD6\"/></r>",
      kXmlDeclaration + DeepEnough,
      kXmlDeclaration + "<a></b>",
      kXmlDeclaration + "<a <b/>",
      kXmlDeclaration + "<a x=\"1\"",
      kXmlDeclaration + "<a><b x=\"1\"/><c>",
      kXmlDeclaration + "<a>< b/></a>",
      kXmlDeclaration + TooDeep,
      "<a/>",
  };
  for (const std::string& Body : Cases) {
    TvqrXMLDocument Doc;
    std::string Expected = "throws";
    try {
      Load(Doc, Body);
      Expected = Shape(Doc.Root()) + (Doc.OldVersion() ? " old" : "");
    } catch (const TvqrInvalidXMLException&) {
    }
    TvqrXMLTree Tree;
    std::string Got = "throws";
    try {
      TStringStream In{std::string_view(Body)};
      Tree.LoadFromStream(&In);
      Got = Shape(Tree, 0) + (Tree.OldFormat() ? " old" : "");
      EXPECT_EQ(Tree.Next(0), Tree.Count()) << Body.substr(0, 80);
    } catch (const TvqrInvalidXMLException&) {
    }
    EXPECT_EQ(Got, Expected) << Body.substr(0, 80);
  }
}

TEST(VqrXMLDocument, OldFormatReadsEightBitAttributes) {
  TvqrXMLDocument Doc;
  Load(Doc, "<?xml version=\"1.0\"?><r t=\"\xC0&#200;\"/>");
  EXPECT_TRUE(Doc.OldVersion());
  EXPECT_EQ(Doc.Root()->Prop(u"t"), u"А\u00C8");
  Load(Doc, kXmlDeclaration + "<r t=\"Ц\"/>");
  EXPECT_FALSE(Doc.OldVersion());
  EXPECT_EQ(Doc.Root()->Prop(u"t"), u"Ц");
}

// Items dropped by Clear or Drop come back from Add: nothing of their past may show, neither
// in the item nor in what a document writes.
TEST(VqrXMLItem, DroppedItemsComeBackEmpty) {
  auto Fill = [](TvqrXMLItem* Parent) {
    for (int I = 0; I < 3; ++I) {
      TvqrXMLItem* Item = Parent->Add();
      Item->SetName(u"старое" + IntToStr(I));
      Item->SetText(u" u=\"длинный текст, который не помещается в строку без памяти\"");
      Item->SetValue(u"<old/>");
      Item->SetData(Item);
      Item->SetModified(true);
      Item->SetUnloadable(true);
      Item->SetOffset(77);
      Item->Add()->SetName(u"child");
    }
  };
  TvqrXMLDocument Doc;
  Doc.Root()->SetName(u"r");
  Fill(Doc.Root());
  Doc.Root()->Clear();
  Fill(Doc.Root()->Add());
  TvqrXMLItem::Drop(Doc.Root()->Items(0));
  EXPECT_EQ(Doc.Root()->Count(), 0);
  for (int I = 0; I < 12; ++I) {
    TvqrXMLItem* Item = Doc.Root()->Add();
    EXPECT_EQ(Item->Parent(), Doc.Root());
    EXPECT_TRUE(Item->Name().empty() && Item->Text().empty() && Item->Value().empty());
    EXPECT_EQ(Item->Count(), 0);
    EXPECT_EQ(Item->Data(), nullptr);
    EXPECT_FALSE(Item->Modified() || Item->Unloadable());
    EXPECT_TRUE(Item->Loaded());
    EXPECT_EQ(Item->Offset(), 0u);
    EXPECT_EQ(Item->SourceStream(), nullptr);
    Item->SetName(u"n");
  }
  EXPECT_EQ(Save(Doc), kXmlDeclaration + "<r>" + [] {
    std::string All;
    for (int I = 0; I < 12; ++I) All += "<n/>";
    return All;
  }() + "</r>");
}

TEST(VqrXMLDocument, WritesCompactAndIndented) {
  TvqrXMLDocument Doc;
  TvqrXMLItem* Root = Doc.Root();
  Root->SetName(u"r");
  Root->SetText(u" v=\"1\"");
  TvqrXMLItem* Page = Root->Add();
  Page->SetName(u"page3");
  Page->SetUnloadable(true);
  Page->Add()->SetName(u"m1");
  TvqrXMLItem* Val = Root->Add();
  Val->SetName(u"v");
  Val->SetValue(u"<raw>");
  Root->Add()->SetName(u"previewpages");
  EXPECT_EQ(Save(Doc), kXmlDeclaration +
                           "<r v=\"1\"><page3  ld=\"0\"><m1/></page3><v><raw></v><previewpages/></r>");
  Doc.SetAutoIndent(true);
  EXPECT_EQ(Save(Doc), kXmlDeclaration + "\r\n<r v=\"1\">\r\n  <page3  ld=\"0\">\r\n    <m1/>\r\n"
                                 "  </page3>\r\n  <v><raw></v>\r\n  <previewpages/>\r\n</r>\r\n");
}

TEST(VqrXMLDocument, RoundTripKeepsAttributeTextRaw) {
  // Element names are 8-bit (1251) text, attribute texts UTF-8.
  const std::string Text = kXmlDeclaration + "<r a=\"x&#13;&#10;y\"  b=\"&amp;\"><\xD6 n=\"ё\"/></r>";
  TvqrXMLDocument Doc;
  Load(Doc, Text);
  EXPECT_EQ(Doc.Root()->Text(), u"a=\"x&#13;&#10;y\"  b=\"&amp;\"");
  EXPECT_EQ(Doc.Root()->Items(0)->Name(), u"Ц");
  EXPECT_EQ(Save(Doc), Text);

  // Tags longer than the reader's buffer, and tags that straddle its end, arrive whole.
  std::string Long = kXmlDeclaration + "<r>";
  for (int I = 0; I < 40; ++I) Long += "<i v=\"" + std::string(397 + I * 13, 'a' + I % 26) + "\"/>";
  Long += "<i v=\"" + std::string(9000, 'z') + "\"/></r>";
  TvqrXMLDocument Big;
  Load(Big, Long);
  ASSERT_EQ(Big.Root()->Count(), 41);
  EXPECT_EQ(Big.Root()->Items(39)->Prop(u"v"), String(397 + 39 * 13, u'a' + 39 % 26));
  EXPECT_EQ(Big.Root()->Items(40)->Prop(u"v").size(), 9000u);
  EXPECT_EQ(Save(Big), Long);
}

TEST(VqrXMLDocument, PartialLoadLeavesUnloadableItemsInTheStream) {
  TvqrXMLDocument Source;
  Source.Root()->SetName(u"pages");
  for (int I = 0; I < 3; ++I) {
    TvqrXMLItem* Page = Source.Root()->Add();
    Page->SetName(u"page" + IntToStr(I));
    Page->SetText(u"n=\"" + IntToStr(I) + u"\"");
    Page->SetUnloadable(I > 0);
    TvqrXMLItem* Memo = Page->Add();
    Memo->SetName(u"m");
    Memo->SetText(u"m=\"" + IntToStr(I) + u"\"");
  }
  const std::string Saved = Save(Source);

  TvqrXMLDocument Doc;
  Doc.LoadFromStream(new TStringStream(std::string_view(Saved)), true);
  TvqrXMLItem* Page2 = Doc.Root()->Items(2);
  EXPECT_FALSE(Page2->Loaded());
  EXPECT_EQ(Page2->Count(), 0);
  EXPECT_EQ(Page2->Text(), u"n=\"2\"");
  EXPECT_EQ(Saved.substr(Page2->Offset(), 7), "<page2 ");
  EXPECT_TRUE(Doc.Root()->Items(0)->Loaded());
  // Saving writes the unloaded items in full and leaves them unloaded.
  EXPECT_EQ(Save(Doc), Saved);
  EXPECT_FALSE(Page2->Loaded());
  Doc.LoadItem(Page2);
  ASSERT_EQ(Page2->Count(), 1);
  EXPECT_EQ(Page2->Items(0)->Prop(u"m"), u"2");
}

// The marker is a whole attribute, its name in any case; it is taken out of the text.
TEST(VqrXMLDocument, UnloadableMarkerIsFoundInAnyCase) {
  struct {
    std::string Attributes;
    bool Unloadable;
    String Text;
  } Cases[] = {
      {"n=\"1\" ld=\"0\"", true, u"n=\"1\""},
      {"n=\"1\" LD=\"0\" k=\"2\"", true, u"n=\"1\" k=\"2\""},
      {"n=\"1\" Ld=\"0\"", true, u"n=\"1\""},
      {"xld=\"0\" n=\"1\"", false, u"xld=\"0\" n=\"1\""},
      {"n=\"1\" ld=\"1\"", false, u"n=\"1\" ld=\"1\""},
      {"n=\"=&#34;0&#34;\" d=\"0\"", false, u"n=\"=&#34;0&#34;\" d=\"0\""},
  };
  for (const auto& C : Cases) {
    TvqrXMLDocument Doc;
    const std::string Text = kXmlDeclaration + "<r><p " + C.Attributes + "><m/></p></r>";
    Doc.LoadFromStream(new TStringStream(std::string_view(Text)), true);
    TvqrXMLItem* Page = Doc.Root()->Items(0);
    EXPECT_EQ(Page->Loaded(), !C.Unloadable) << C.Attributes;
    EXPECT_EQ(ToUtf8(Page->Text()), ToUtf8(C.Text)) << C.Attributes;
  }
}

// Fault: unloading in a partially loaded document replaced the one reload stream by the swap
// file, so the items still waiting in the loaded stream were read from the wrong file.
TEST(VqrXMLDocument, UnloadAfterPartialLoadReadsEachItemFromItsOwnStream) {
  TvqrXMLDocument Source;
  Source.Root()->SetName(u"pages");
  for (int I = 0; I < 3; ++I) {
    TvqrXMLItem* Page = Source.Root()->Add();
    Page->SetName(u"page");
    Page->SetUnloadable(true);
    TvqrXMLItem* Memo = Page->Add();
    Memo->SetName(u"m");
    Memo->SetText(u"m=\"" + IntToStr(I) + u"\"");
  }
  const std::string Saved = Save(Source);

  TvqrXMLDocument Doc;
  Doc.LoadFromStream(new TStringStream(std::string_view(Saved)), true);
  TvqrXMLItem* Page0 = Doc.Root()->Items(0);
  TvqrXMLItem* Page1 = Doc.Root()->Items(1);
  Doc.LoadItem(Page0);
  Page0->Items(0)->SetText(u"m=\"changed\"");
  Doc.UnloadItem(Page0);  // goes to the swap file
  EXPECT_FALSE(Page0->Loaded());
  EXPECT_FALSE(Doc.SwapFileName().empty());
  Doc.LoadItem(Page1);  // still in the loaded stream
  ASSERT_EQ(Page1->Count(), 1);
  EXPECT_EQ(Page1->Items(0)->Prop(u"m"), u"1");
  Doc.LoadItem(Page0);
  ASSERT_EQ(Page0->Count(), 1);
  EXPECT_EQ(Page0->Items(0)->Prop(u"m"), u"changed");

  String Swap = Doc.SwapFileName();
  EXPECT_TRUE(FileExists(Swap));
  Doc.Clear();
  EXPECT_FALSE(FileExists(Swap));
}

TEST(VqrXMLDocument, UnloadedItemIsSavedInFullAndStaysUnloaded) {
  TvqrXMLDocument Doc;
  Doc.Root()->SetName(u"r");
  TvqrXMLItem* Page = Doc.Root()->Add();
  Page->SetName(u"p");
  Page->SetUnloadable(true);
  Page->Add()->SetName(u"m");
  const std::string Before = Save(Doc);
  Doc.UnloadItem(Page);
  EXPECT_EQ(Page->Count(), 0);
  EXPECT_EQ(Save(Doc), Before);
  EXPECT_FALSE(Page->Loaded());
}

// An unloadable item without children goes to the swap file as an empty element; read back
// for saving it is loaded like any other (it was reloaded without end before).
TEST(VqrXMLDocument, ChildlessUnloadedItemIsSavedFromTheSwapFile) {
  const std::string Text = kXmlDeclaration + "<r><p a=\"1\" ld=\"0\"></p><q b=\"2\" ld=\"0\"><m/></q></r>";
  TvqrXMLDocument Doc;
  Doc.LoadFromStream(new TStringStream(std::string_view(Text)), true);
  const std::string Before = Save(Doc);
  for (int I = 0; I < Doc.Root()->Count(); ++I) {
    Doc.LoadItem(Doc.Root()->Items(I));
    Doc.UnloadItem(Doc.Root()->Items(I));
  }
  EXPECT_EQ(Save(Doc), Before);
  EXPECT_FALSE(Doc.Root()->Items(0)->Loaded());
  Doc.LoadItem(Doc.Root()->Items(0));
  EXPECT_EQ(Doc.Root()->Items(0)->Prop(u"a"), u"1");
  EXPECT_EQ(Doc.Root()->Items(0)->Count(), 0);
}

// An unloaded item whose place in the stream holds no element cannot be saved: the document
// is damaged, and saving says so rather than looping.
TEST(VqrXMLDocument, UnloadedItemThatCannotBeReadBackIsAnError) {
  const std::string Text = kXmlDeclaration + "<r><p a=\"1\" ld=\"0\"><m/></p></r>";
  TvqrXMLDocument Doc;
  Doc.LoadFromStream(new TStringStream(std::string_view(Text)), true);
  TvqrXMLItem* Page = Doc.Root()->Items(0);
  ASSERT_FALSE(Page->Loaded());
  Page->SetOffset(Text.find("</p>"));
  try {
    Save(Doc);
    ADD_FAILURE() << "saved";
  } catch (const TvqrInvalidXMLException& E) {
    EXPECT_EQ(E.Message(), u"Invalid file format: element \"p\" cannot be read back");
  }
}

TEST(VqrXMLDocument, FileRoundTrip) {
  String Name = GetTempDir() + u"vqr-xml-test.xml";
  {
    TvqrXMLDocument Doc;
    Doc.Root()->SetName(u"r");
    TvqrXMLItem* Item = Doc.Root()->Add();
    Item->SetName(u"i");
    Item->SetProp(u"x", u"1");
    Doc.SaveToFile(Name);
    EXPECT_EQ(Doc.Root()->Items(0)->Prop(u"x"), u"1");
  }
  TvqrXMLDocument Doc;
  Doc.LoadFromFile(Name);
  EXPECT_EQ(Doc.Root()->Count(), 1);
  DeleteFile(Name);
}
