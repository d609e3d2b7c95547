// DBBiDi.cpp - right-to-left alignment of data-aware controls.
#include "platform/dbctrls/DBBiDi.h"

#include "platform/db/Fields.h"
#include "platform/rtl/SysLocale.h"

// Numeric and date/time types keep their alignment (false). A null field and all other types
// return true.
bool OkToChangeFieldAlignment(const TField* Field) {
  if (!Field) return true;
  switch (Field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftLargeint:
    case ftTimeStamp: case ftFMTBcd: case ftOraTimeStamp: case ftLongWord: case ftShortint:
    case ftByte: case ftExtended: case ftTimeStampOffset: case ftSingle:
      return false;
    default:
      return true;
  }
}

// BiDiMode is read only under a Middle East locale; there Control must not be null.
bool DBUseRightToLeftAlignment(const TControl* Control, const TField* Field) {
  return MiddleEastLocale() && Control->BiDiMode() == bdRightToLeft &&
         OkToChangeFieldAlignment(Field);
}
