// PainterCanvas.h - the Qt painter backend of TCanvas, for the platform's window surfaces and
// the printer layer. Public headers do not include it: it names Qt classes.
#pragma once

#include <memory>

#include "platform/graphics/Canvas.h"

class QImage;
class QPaintDevice;
class QPainter;
class TPdfTextLog;

// A device drawing into Image (a painter is opened per call); the image stays the caller's.
std::unique_ptr<TCanvasDevice> CreateImageDevice(QImage* Image);
// A device drawing with a painter the caller has begun (a window's paint event, a printer
// page) on a surface of Size pixels at PixelsPerInch; the painter's own clip stays in force.
std::unique_ptr<TCanvasDevice> CreatePainterDevice(QPainter* Painter, TCanvasKind Kind, TSize Size,
                                                   int PixelsPerInch = 96);

// Text drawn on a PDF painter whose device is Device is logged in Log (glyphs in the order the
// writer numbers them, with the characters it cannot map back); nullptr: no longer.
void SetPdfTextLog(const QPaintDevice* Device, TPdfTextLog* Log);

// Thin lines leave out, unmade, their horizontal and vertical stretches outside the device (on
// by default); off, every pixel is made and the painter drops those outside.
void SetThinLineClipping(bool On);

// A call drawing wholly inside a rectangular clip does not set the clip (on by default); off,
// every call sets it.
void SetClipShortcut(bool On);
