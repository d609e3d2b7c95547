// ks_xmlTest.cpp - the XML reader and writer over streams.
#include "script/ks_xml.h"

#include <gtest/gtest.h>

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

TEST(ksXMLStreams, ReaderLeavesTheStreamAfterTheDocumentAndWriterRoundTrips) {
  // A document longer than one read block, followed by other data in the same stream.
  std::string Doc = "<?xml version=\"1.0\"?><root>";
  for (int i = 0; i < 400; ++i) Doc += "<item n=\"" + std::to_string(i) + "\"/>";
  Doc += "</root>";
  TMemoryStream S;
  S.WriteBuffer("\xEF\xBB\xBF", 3);
  S.WriteBuffer(Doc.data(), static_cast<Int64>(Doc.size()));
  S.WriteBuffer("TAIL", 4);
  S.SetPosition(0);
  TksXMLDocument D;
  D.LoadFromStream(&S);
  EXPECT_EQ(D.Root()->Count(), 400);
  EXPECT_EQ(D.Root()->Items(399)->Prop(u"n"), u"399");
  EXPECT_EQ(S.Position(), static_cast<Int64>(3 + Doc.size()));

  TMemoryStream Out;
  D.SaveToStream(&Out);
  EXPECT_EQ(std::string(static_cast<const char*>(Out.Memory()), static_cast<size_t>(Out.Size())), Doc);

  TMemoryStream Cut;
  Cut.WriteBuffer(Doc.data(), 3000);
  Cut.SetPosition(0);
  try {
    D.LoadFromStream(&Cut);
    FAIL() << "a truncated document loaded";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), u"Invalid file format");
  }
}

// Moved back, the reader reads the same element again; moved past it, the next one. The
// stream is left after the last byte read.
TEST(ksXMLStreams, ReaderPositionMovesTheStreamAndDropsTheBlock) {
  const std::string Text = "<?xml version=\"1.0\"?><a n=\"1\"/><b n=\"2\"/>";
  TMemoryStream S;
  S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  S.SetPosition(0);
  const Int64 AtA = static_cast<Int64>(Text.find("<a"));
  const Int64 AtB = static_cast<Int64>(Text.find("<b"));
  auto Read = [](TksXMLReader& R, Int64 At) {
    R.SetPosition(At);
    TksXMLItem Item;
    R.ReadRootItem(&Item);
    return ToUtf8(Item.Name() + u" " + Item.Prop(u"n"));
  };
  {
    S.SetPosition(0);
    TksXMLReader R(&S);
    R.ReadHeader();
    EXPECT_EQ(Read(R, AtB), "b 2");
    EXPECT_EQ(Read(R, AtA), "a 1");
    EXPECT_EQ(R.Position(), AtB);
  }
  EXPECT_EQ(S.Position(), AtB);
  TksXMLReader Bytes(Text);
  EXPECT_EQ(Read(Bytes, AtB), "b 2");
  EXPECT_EQ(Read(Bytes, AtA), "a 1");
}
