// GlobalMethodTable: every global method in its fixed row, the one place that lists them all.
// Each family file keeps its functions and, under each, its declaration text; this table
// only orders them. The order is part of the interface (tests/test_registration.cpp holds it
// apart): a new row goes after the last. The host keeps a pointer to each row, so the rows stay
// in one array.
#include <iterator>

#include "methods/bits.h"
#include "methods/hexstring.h"
#include "methods/numeric.h"
#include "methods/strings.h"
#include "methods/system.h"
#include "plugin/plugin.h"

namespace korrin {

// The row of a method whose family header lists it with KORRIN_GLOBAL_METHOD.
#define KORRIN_ROW(name) \
  { KORRIN_FUNCTION(name), 0, k##name##Declaration }

KORRIN_CONSTINIT const MethodDefinition GlobalMethodTable[] = {
    KORRIN_ROW(Hexstring),
    KORRIN_ROW(StringToMemoryBlock),
    KORRIN_ROW(MemoryBlockToString),
    KORRIN_ROW(MemoryBlockToStringWithLength),
    KORRIN_ROW(CloneString),
    KORRIN_ROW(CloneMemoryBlock),
    KORRIN_ROW(CloneMemoryBlockWithLength),
    KORRIN_ROW(ReturnErrPtr),
    KORRIN_ROW(ReturnOutPtr),
    KORRIN_ROW(ReturnInPtr),
    KORRIN_ROW(ArithmeticShift),
    KORRIN_ROW(LogicalShift),
    KORRIN_ROW(BitwiseRotate),
    KORRIN_ROW(BitwiseNot),
    KORRIN_ROW(BitVal),
    KORRIN_ROW(BitIncl),
    KORRIN_ROW(BitExcl),
    KORRIN_ROW(BitIsSet),
    KORRIN_ROW(BitwiseDiff),
    KORRIN_ROW(BitwiseNOr),
    KORRIN_ROW(BitwiseNAnd),
    KORRIN_ROW(GetStringEncoding),
    KORRIN_ROW(SetStringEncoding),
    KORRIN_ROW(CosH),
    KORRIN_ROW(SinH),
    KORRIN_ROW(TanH),
    KORRIN_ROW(ACosH),
    KORRIN_ROW(ASinH),
    KORRIN_ROW(ATanH),
    KORRIN_ROW(ExtendedStrToDouble),
    KORRIN_ROW(DoubleToExtendedStr),
    KORRIN_ROW(IsNAN),
    KORRIN_ROW(IsFinite),
    KORRIN_ROW(Fac),
    KORRIN_ROW(Delay),
    KORRIN_ROW(SetVolume),
    KORRIN_ROW(GetVolume),
    KORRIN_ROW(ShowCursor),
    KORRIN_ROW(HideCursor),
    KORRIN_ROW(ObscureCursor),
    KORRIN_ROW(FlashMenuBar),
    KORRIN_ROW(SystemFont),
    KORRIN_ROW(GetDoubleClickInterval),
    KORRIN_ROW(NewFolderItemFSSpec),
    KORRIN_ROW(NewFolderItemFSRef),
    {KORRIN_FUNCTION(LockCount), 0, kGetStringLockCountDeclaration},
    {KORRIN_FUNCTION(LockCount), 0, kGetPictureLockCountDeclaration},
    {KORRIN_FUNCTION(LockCount), 0, kGetMemoryBlockLockCountDeclaration},
};

#undef KORRIN_ROW

KORRIN_CONSTINIT const std::size_t kGlobalMethodCount = std::size(GlobalMethodTable);

}  // namespace korrin
