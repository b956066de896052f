// The declarations every row of the global method table registers, by row.
#pragma once

#include <cstddef>

namespace host {

// Both the bound of the array below and the index of its last row. A method added to or removed
// from the list changes this number too: one string too many does not compile, one too few trips
// the assertion after the list.
inline constexpr std::size_t kGlobalMethodRows = 48;

// A row's index is its place here, from 0 for Hexstring to 47 for GetMemoryBlockLockCount, so
// order matters. Names alone don't identify a row: MemoryBlockToString and CloneMemoryBlock each
// have two, told apart by their parameters. Adjacent literals with no comma between them join into
// one row, as the two lines of Hexstring and of BitwiseRotate do.
inline constexpr const char* kGlobalDeclarations[kGlobalMethodRows] = {
    "Hexstring(input as string, hexlen as integer, linelen as integer, linestart as string, "
    "lineend as string, spacer as string,filler as string) as string",
    "StringToMemoryBlock(s as string) as memoryblock",
    "MemoryBlockToString(s as memoryblock) as string",
    "MemoryBlockToString(s as memoryblock,len as integer) as string",
    "CloneString(s as string) as string",
    "CloneMemoryBlock(s as memoryblock) as memoryblock",
    "CloneMemoryBlock(s as memoryblock,len as integer) as memoryblock",
    "ReturnErrPtr() as Integer",
    "ReturnOutPtr() as Integer",
    "ReturnInPtr() as Integer",
    "ArithmeticShift(value as Integer, count as Integer) as Integer",
    "LogicalShift(value as Integer, count as Integer) as Integer",
    "BitwiseRotate(value as Integer, count as Integer, offset as Integer, width as Integer) as "
    "Integer",
    "BitwiseNot(value as Integer) as Integer",
    "BitVal(bitNumber as Integer) as Integer",
    "BitIncl(value as Integer, bitNumber as Integer) as Integer",
    "BitExcl(value as Integer, bitNumber as Integer) as Integer",
    "BitIsSet(value as Integer, bitNumber as Integer) as Boolean",
    "BitwiseDiff(val1 as Integer, val2 as Integer) as Integer",
    "BitwiseNOr(val1 as Integer, val2 as Integer) as Integer",
    "BitwiseNAnd(val1 as Integer, val2 as Integer) as Integer",
    "GetStringEncoding(s as string) as integer",
    "SetStringEncoding(s as string, encoding as integer)",
    "CosH(value as double) as double",
    "SinH(value as double) as double",
    "TanH(value as double) as double",
    "ACosH(value as double) as double",
    "ASinH(value as double) as double",
    "ATanH(value as double) as double",
    "ExtendedStrToDouble(value as string) as double",
    "DoubleToExtendedStr(value as double) as string",
    "IsNAN(value as double) as boolean",
    "IsFinite(value as double) as boolean",
    "Fac(value as integer) as double",
    "Delay(time as double)",
    "SetVolume(percent as double)",
    "GetVolume as double",
    "ShowCursor",
    "HideCursor",
    "ObscureCursor",
    "FlashMenuBar",
    "SystemFont as string",
    "GetDoubleClickInterval as integer",
    "NewFolderItemFSSpec(fsspec as memoryblock) as FolderItem",
    "NewFolderItemFSRef(fsref as memoryblock) as FolderItem",
    "GetStringLockCount(s as string) as integer",
    "GetPictureLockCount(pic as picture) as integer",
    "GetMemoryBlockLockCount(mem as memoryblock) as integer",
};
// Initializers fill the array from the front and leave the rest null, so testing the last element
// is enough to find a shortfall anywhere. A comma lost between two rows joins them and moves the
// later ones up, which also leaves row 47 null. Wrong text or order passes.
static_assert(kGlobalDeclarations[kGlobalMethodRows - 1] != nullptr, "a row is missing");

}  // namespace host
