// System services, for GlobalMethodTable. Each function, its contract and its declaration
// text are in system.cpp.
#pragma once

#include <cstdint>

#include "core/host_types.h"
#include "core/records.h"

namespace korrin {

// The procedures whose addresses the Return...Ptr methods hand out, for outside code to call
// the way the host calls registered functions. ErrProc and OutProc return their third
// argument, InProc returns 0.
int32_t ErrProc(int32_t first, int32_t second, int32_t third);
int32_t OutProc(int32_t first, int32_t second, int32_t third);
int32_t InProc(int32_t first, int32_t second, int32_t third);

KORRIN_GLOBAL_METHOD(int32_t, ReturnErrPtr);
KORRIN_GLOBAL_METHOD(int32_t, ReturnOutPtr);
KORRIN_GLOBAL_METHOD(int32_t, ReturnInPtr);
KORRIN_GLOBAL_METHOD(void, Delay, double time);
KORRIN_GLOBAL_METHOD(void, SetVolume, double percent);
KORRIN_GLOBAL_METHOD(double, GetVolume);
KORRIN_GLOBAL_METHOD(void, ShowCursor);
KORRIN_GLOBAL_METHOD(void, HideCursor);
KORRIN_GLOBAL_METHOD(void, ObscureCursor);
KORRIN_GLOBAL_METHOD(void, FlashMenuBar);
KORRIN_GLOBAL_METHOD(HostString, SystemFont);
KORRIN_GLOBAL_METHOD(int32_t, GetDoubleClickInterval);
KORRIN_GLOBAL_METHOD(HostFolderItem, NewFolderItemFSSpec, HostMemoryBlock fsspec);
KORRIN_GLOBAL_METHOD(HostFolderItem, NewFolderItemFSRef, HostMemoryBlock fsref);

}  // namespace korrin
