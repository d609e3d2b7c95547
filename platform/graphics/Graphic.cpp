// Graphic.cpp - TGraphic: change notification and the stream and file forms of loading.
#include "platform/graphics/Graphic.h"

#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"

REGISTER_CLASS(TGraphic) {}

// Only a real change marks the graphic modified and fires OnChange, so setting the same value
// twice notifies once.
void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

// Setting true goes through Changed so listeners hear of it; clearing only drops the flag and
// notifies no one.
void TGraphic::SetModified(bool Value) {
  if (Value) Changed();
  else FModified = false;
}

// The flag is set before the handler runs, so an OnChange handler already sees the graphic as
// modified.
void TGraphic::Changed() {
  FModified = true;
  if (FOnChange) FOnChange(this);
}

void TGraphic::LoadFromStream(TStream* Stream) { LoadFromBytes(ReadRestOfStream(Stream)); }

// An empty byte form writes nothing to the stream.
void TGraphic::SaveToStream(TStream* Stream) const {
  const std::string Data = SaveToBytes();
  if (!Data.empty()) Stream->WriteBuffer(Data.data(), Int64(Data.size()));
}

void TGraphic::LoadFromFile(const String& FileName) {
  TInputFileStream Stream(FileName);
  LoadFromStream(&Stream);
}

void TGraphic::SaveToFile(const String& FileName) const {
  ReplaceFile(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}
