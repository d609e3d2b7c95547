// vqrClass_p.h - helpers shared by the report core's own sources (the vqrClass unit and the
// component utilities); not part of its API.
#pragma once

#include <charconv>
#include <string_view>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Types.h"
#include "report/core/vqrXML.h"

class TObject;
class TvqrComponent;
class TvqrReport;

namespace vqrclass_detail {

// The string-table text of Key (the key itself when the table lacks it).
String ResText(const String& Key);
// True when Obj's class is ClassName or descends from it (classes of units that may not be
// linked in are recognised by name).
bool InheritsFromName(const TObject* Obj, const String& ClassName);

// Appends ` Name="Value"` to a prepared object's attribute text, the value already encoded.
// Name may come in parts (a frame line's name and its property): the text is appended piece
// by piece, with no temporary string, as every object of every page goes through here.
inline void AddAttr(String& Out, std::u16string_view Name, std::u16string_view Value,
                    std::u16string_view Suffix = {}) {
  Out += u' ';
  Out += Name;
  Out += Suffix;
  Out += u"=\"";
  Out += Value;
  Out += u'"';
}

// The same with a whole number written as IntToStr writes it, straight into Out.
inline void AddIntAttr(String& Out, std::u16string_view Name, Int64 Value,
                       std::u16string_view Suffix = {}) {
  char Digits[24];
  const char* End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
  Out += u' ';
  Out += Name;
  Out += Suffix;
  Out += u"=\"";
  for (const char* C = Digits; C != End; ++C) Out += static_cast<char16_t>(*C);
  Out += u'"';
}

// The same with a number written as FloatToStr writes it, straight into Out.
inline void AddFloatAttr(String& Out, std::u16string_view Name, Extended Value,
                         std::u16string_view Suffix = {}) {
  Out += u' ';
  Out += Name;
  Out += Suffix;
  Out += u"=\"";
  AppendFloatToStr(Out, Value);
  Out += u'"';
}

// The same with a text encoded as EncodeXMLValue encodes it, straight into Out.
inline void AddTextAttr(String& Out, std::u16string_view Name, std::u16string_view Value) {
  Out += u' ';
  Out += Name;
  Out += u"=\"";
  AppendEncodedXMLValue(Out, Value);
  Out += u'"';
}

inline std::u16string_view BoolText(bool Value) { return Value ? u"1" : u"0"; }

}  // namespace vqrclass_detail
