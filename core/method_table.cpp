// GlobalMethodTable: every global method in its fixed row. Each family file keeps its
// functions and their declaration texts; this table only orders them.
#include "core/plugin.h"
#include "methods/bits.h"
#include "methods/lock_count.h"

namespace korrin {

#define KORRIN_ROW(name) {KORRIN_FUNCTION(name), 0, name##Declaration}

KORRIN_CONSTINIT const MethodDefinition GlobalMethodTable[kGlobalMethodCount] = {
    {},  // 0 Hexstring
    {},  // 1 StringToMemoryBlock
    {},  // 2 MemoryBlockToString
    {},  // 3 MemoryBlockToString with a length
    {},  // 4 CloneString
    {},  // 5 CloneMemoryBlock
    {},  // 6 CloneMemoryBlock with a length
    {},  // 7 ReturnErrPtr
    {},  // 8 ReturnOutPtr
    {},  // 9 ReturnInPtr
    KORRIN_ROW(ArithmeticShift),  // 10
    KORRIN_ROW(LogicalShift),     // 11
    KORRIN_ROW(BitwiseRotate),    // 12
    KORRIN_ROW(BitwiseNot),       // 13
    KORRIN_ROW(BitVal),           // 14
    KORRIN_ROW(BitIncl),          // 15
    KORRIN_ROW(BitExcl),          // 16
    KORRIN_ROW(BitIsSet),         // 17
    KORRIN_ROW(BitwiseDiff),      // 18
    KORRIN_ROW(BitwiseNOr),       // 19
    KORRIN_ROW(BitwiseNAnd),      // 20
    {},  // 21 GetStringEncoding
    {},  // 22 SetStringEncoding
    {},  // 23 CosH
    {},  // 24 SinH
    {},  // 25 TanH
    {},  // 26 ACosH
    {},  // 27 ASinH
    {},  // 28 ATanH
    {},  // 29 ExtendedStrToDouble
    {},  // 30 DoubleToExtendedStr
    {},  // 31 IsNAN
    {},  // 32 IsFinite
    {},  // 33 Fac
    {},  // 34 Delay
    {},  // 35 SetVolume
    {},  // 36 GetVolume
    {},  // 37 ShowCursor
    {},  // 38 HideCursor
    {},  // 39 ObscureCursor
    {},  // 40 FlashMenuBar
    {},  // 41 SystemFont
    {},  // 42 GetDoubleClickInterval
    {},  // 43 NewFolderItemFSSpec
    {},  // 44 NewFolderItemFSRef
    {KORRIN_FUNCTION(LockCount), 0, GetStringLockCountDeclaration},       // 45
    {KORRIN_FUNCTION(LockCount), 0, GetPictureLockCountDeclaration},      // 46
    {KORRIN_FUNCTION(LockCount), 0, GetMemoryBlockLockCountDeclaration},  // 47
};

#undef KORRIN_ROW

}  // namespace korrin
