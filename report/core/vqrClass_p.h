// vqrClass_p.h - helpers shared by the report core's own sources (the vqrClass unit and the
// component utilities); not part of its API.
#pragma once

#include <string_view>

#include "platform/rtl/Types.h"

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
inline void AddAttr(String& Out, std::u16string_view Name, const String& Value,
                    std::u16string_view Suffix = {}) {
  Out += u' ';
  Out += Name;
  Out += Suffix;
  Out += u"=\"";
  Out += Value;
  Out += u'"';
}

inline String BoolText(bool Value) { return Value ? u"1" : u"0"; }

}  // namespace vqrclass_detail
