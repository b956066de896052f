// System services: a pause, the wave-out volume, the cursor, the system font's name, the
// double-click interval, the addresses of three small procedures, and four methods that do
// nothing or answer nil on this platform.
#pragma once

#include <cstdint>

#include "core/host_types.h"

namespace korrin {

// Procedures whose addresses the Return...Ptr methods hand out, for outside code to call
// the way the host calls registered functions. ErrProc and OutProc return their third
// argument, InProc returns 0.
int32_t ErrProc(int32_t first, int32_t second, int32_t third);
int32_t OutProc(int32_t first, int32_t second, int32_t third);
int32_t InProc(int32_t first, int32_t second, int32_t third);

// Low 32 bits of the procedure's address (all of it on the 32-bit product).
int32_t ReturnErrPtr();
int32_t ReturnOutPtr();
int32_t ReturnInPtr();

void Delay(double time);         // seconds, in whole milliseconds
void SetVolume(double percent);  // level × 256 per channel; not a percentage
double GetVolume();              // left channel's level, 0 to 255; -1.0 when unreadable
void ShowCursor();
void HideCursor();
void ObscureCursor();  // does nothing
void FlashMenuBar();   // does nothing
HostString SystemFont();
int32_t GetDoubleClickInterval();                            // ticks of 1/60 s
HostFolderItem NewFolderItemFSSpec(HostMemoryBlock fsspec);  // nil
HostFolderItem NewFolderItemFSRef(HostMemoryBlock fsref);    // nil

extern const char ReturnErrPtrDeclaration[];
extern const char ReturnOutPtrDeclaration[];
extern const char ReturnInPtrDeclaration[];
extern const char DelayDeclaration[];
extern const char SetVolumeDeclaration[];
extern const char GetVolumeDeclaration[];
extern const char ShowCursorDeclaration[];
extern const char HideCursorDeclaration[];
extern const char ObscureCursorDeclaration[];
extern const char FlashMenuBarDeclaration[];
extern const char SystemFontDeclaration[];
extern const char GetDoubleClickIntervalDeclaration[];
extern const char NewFolderItemFSSpecDeclaration[];
extern const char NewFolderItemFSRefDeclaration[];

}  // namespace korrin
