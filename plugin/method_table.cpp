// GlobalMethodTable: every global method in its fixed row, the one place that lists them all.
// Each family file keeps its functions and, under each, its declaration text; this table
// only orders them. The host keeps a pointer to each row, so the rows stay in one array.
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
    KORRIN_ROW(Hexstring),                                                 // 0
    KORRIN_ROW(StringToMemoryBlock),                                       // 1
    KORRIN_ROW(MemoryBlockToString),                                       // 2
    KORRIN_ROW(MemoryBlockToStringWithLength),                             // 3
    KORRIN_ROW(CloneString),                                               // 4
    KORRIN_ROW(CloneMemoryBlock),                                          // 5
    KORRIN_ROW(CloneMemoryBlockWithLength),                                // 6
    KORRIN_ROW(ReturnErrPtr),                                              // 7
    KORRIN_ROW(ReturnOutPtr),                                              // 8
    KORRIN_ROW(ReturnInPtr),                                               // 9
    KORRIN_ROW(ArithmeticShift),                                           // 10
    KORRIN_ROW(LogicalShift),                                              // 11
    KORRIN_ROW(BitwiseRotate),                                             // 12
    KORRIN_ROW(BitwiseNot),                                                // 13
    KORRIN_ROW(BitVal),                                                    // 14
    KORRIN_ROW(BitIncl),                                                   // 15
    KORRIN_ROW(BitExcl),                                                   // 16
    KORRIN_ROW(BitIsSet),                                                  // 17
    KORRIN_ROW(BitwiseDiff),                                               // 18
    KORRIN_ROW(BitwiseNOr),                                                // 19
    KORRIN_ROW(BitwiseNAnd),                                               // 20
    KORRIN_ROW(GetStringEncoding),                                         // 21
    KORRIN_ROW(SetStringEncoding),                                         // 22
    KORRIN_ROW(CosH),                                                      // 23
    KORRIN_ROW(SinH),                                                      // 24
    KORRIN_ROW(TanH),                                                      // 25
    KORRIN_ROW(ACosH),                                                     // 26
    KORRIN_ROW(ASinH),                                                     // 27
    KORRIN_ROW(ATanH),                                                     // 28
    KORRIN_ROW(ExtendedStrToDouble),                                       // 29
    KORRIN_ROW(DoubleToExtendedStr),                                       // 30
    KORRIN_ROW(IsNAN),                                                     // 31
    KORRIN_ROW(IsFinite),                                                  // 32
    KORRIN_ROW(Fac),                                                       // 33
    KORRIN_ROW(Delay),                                                     // 34
    KORRIN_ROW(SetVolume),                                                 // 35
    KORRIN_ROW(GetVolume),                                                 // 36
    KORRIN_ROW(ShowCursor),                                                // 37
    KORRIN_ROW(HideCursor),                                                // 38
    KORRIN_ROW(ObscureCursor),                                             // 39
    KORRIN_ROW(FlashMenuBar),                                              // 40
    KORRIN_ROW(SystemFont),                                                // 41
    KORRIN_ROW(GetDoubleClickInterval),                                    // 42
    KORRIN_ROW(NewFolderItemFSSpec),                                       // 43
    KORRIN_ROW(NewFolderItemFSRef),                                        // 44
    {KORRIN_FUNCTION(LockCount), 0, kGetStringLockCountDeclaration},       // 45
    {KORRIN_FUNCTION(LockCount), 0, kGetPictureLockCountDeclaration},      // 46
    {KORRIN_FUNCTION(LockCount), 0, kGetMemoryBlockLockCountDeclaration},  // 47
};

#undef KORRIN_ROW

KORRIN_CONSTINIT const std::size_t kGlobalMethodCount = std::size(GlobalMethodTable);

}  // namespace korrin
