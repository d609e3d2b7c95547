// Snapshot.cpp - rendering controls into bitmaps and PNG files.
#include "platform/controls/Snapshot.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PainterCanvas.h"
#include "platform/rtl/Exceptions.h"

void RenderControl(TWinControl* Control, TBitmap& Bitmap) {
  // The size is at least 1 by 1, so a control with zero width or height still gets a bitmap to
  // paint on.
  Bitmap.SetSize(std::max(1, Control->Width()), std::max(1, Control->Height()));
  Control->PaintTo(Bitmap.Canvas(), 0, 0);
}

namespace {

// The picture as PNG, written whole or not at all.
void WritePng(const QImage& Image, const String& FileName) {
  // The image is encoded into memory first, so a failed encoding throws before the file is
  // touched.
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  if (!Image.save(&Buffer, "PNG")) throw EInOutError(u"Cannot write the image file " + FileName);
  ReplaceFile(FileName, [&](TStream* File) { File->WriteBuffer(Bytes.constData(), Bytes.size()); });
}

}  // namespace

void SaveControlToPng(TWinControl* Control, const String& FileName) {
  QImage Image(std::max(1, Control->Width()), std::max(1, Control->Height()), QImage::Format_RGB32);
  // The white fill gives a defined background wherever the control paints nothing.
  Image.fill(Qt::white);
  TCanvas Canvas(CreateImageDevice(&Image));
  Control->PaintTo(&Canvas, 0, 0);
  WritePng(Image, FileName);
}

void SaveScreenToPng(const String& FileName) {
  // The cast gives null when the application has no GUI, and that case throws the same way as a
  // missing screen.
  auto* App = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  QScreen* Screen = App ? App->primaryScreen() : nullptr;
  if (!Screen) throw EInOutError(u"No screen to take a picture of");
  // Window id 0 grabs the whole primary screen.
  WritePng(Screen->grabWindow(0).toImage(), FileName);
}
