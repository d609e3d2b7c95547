// PrintDocument.cpp - the recorded document: QPainter on QPdfWriter into memory, its fonts'
// text maps completed with the characters Qt's writer cannot map back (PdfTextMap.h).
#include "platform/printing/PrintDocument.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PainterCanvas.h"
#include "platform/graphics/PdfTextMap.h"

namespace {

// ExactMatch keeps the given millimetres instead of snapping them to the nearest standard size;
// the empty name leaves the naming to Qt.
QPageSize PaperOf(double WidthMm, double HeightMm) {
  return QPageSize(QSizeF(WidthMm, HeightMm), QPageSize::Millimeter, QString(),
                   QPageSize::ExactMatch);
}

}  // namespace

struct TPrintDocument::Impl {
  int Dpi;
  QByteArray Data;
  QBuffer Buffer{&Data};
  std::unique_ptr<QPdfWriter> Writer;
  QPainter Painter;
  TPdfTextLog TextLog;
  int Pages = 0;
};

// A resolution of zero or below becomes 600 dots per inch.
TPrintDocument::TPrintDocument(int Dpi) : FImpl(std::make_unique<Impl>()) {
  FImpl->Dpi = Dpi > 0 ? Dpi : 600;
}

// TextLog is destroyed before Writer, because members go in reverse order, so the writer must drop
// its pointer to the log first; the painter is ended while its device still exists.
TPrintDocument::~TPrintDocument() {
  if (FImpl->Writer) SetPdfTextLog(FImpl->Writer.get(), nullptr);
  if (FImpl->Painter.isActive()) FImpl->Painter.end();
}

void TPrintDocument::BeginPage(TCanvas* Canvas, double WidthMm, double HeightMm, double LeftMm,
                               double TopMm) {
  Impl& D = *FImpl;
  const QPageLayout Layout(PaperOf(WidthMm, HeightMm), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                           QPageLayout::Millimeter);
  // The first page opens the buffer and creates the writer with this page's layout; later pages
  // set their layout before newPage so the new page takes it.
  if (!D.Writer) {
    D.Buffer.open(QIODevice::WriteOnly);
    D.Writer = std::make_unique<QPdfWriter>(&D.Buffer);
    D.Writer->setResolution(D.Dpi);
    D.Writer->setCreator(QStringLiteral("Vorenta"));
    D.Writer->setPageLayout(Layout);
    SetPdfTextLog(D.Writer.get(), &D.TextLog);
    D.Painter.begin(D.Writer.get());
  } else {
    D.Writer->setPageLayout(Layout);
    D.Writer->newPage();
  }
  ++D.Pages;
  D.Painter.resetTransform();
  D.Painter.setClipping(false);
  // At 300 dpi this is 11.81 pixels per millimetre, so a width of 210 mm gives int(2480.3 + 0.5) =
  // 2480 pixels.
  const double PerMm = D.Dpi / 25.4;
  D.Painter.translate(LeftMm * PerMm, TopMm * PerMm);
  const TSize Size{int(WidthMm * PerMm + 0.5), int(HeightMm * PerMm + 0.5)};
  // The painter device writes text as text in the embedded faces, so the file is searchable.
  Canvas->SetDevice(CreatePainterDevice(&D.Painter, ckPrinter, Size, D.Dpi));
}

void TPrintDocument::EndPage(TCanvas* Canvas) {
  if (Canvas) Canvas->ReleaseDevice();
}

int TPrintDocument::PageCount() const { return FImpl->Pages; }

// Gives an empty string when no page was begun. The painter is ended and the writer destroyed
// before Data is read, so the writer has written all of its output into the buffer.
std::string TPrintDocument::Finish() {
  Impl& D = *FImpl;
  if (!D.Writer) return std::string();
  D.Painter.end();
  SetPdfTextLog(D.Writer.get(), nullptr);
  D.Writer.reset();
  D.Buffer.close();
  return D.TextLog.Complete(std::string(D.Data.constData(), static_cast<size_t>(D.Data.size())));
}
