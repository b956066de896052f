// The system services, called through the host. Natively the recording fake platform gives
// the exact counts, volume words and cursor calls; under Wine the real DLL meets the real
// Win32, and the test reads the reference values from Win32 itself.
#include <gtest/gtest.h>
#include <xmmintrin.h>  // the SSE control word

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/testing.h"
#include "methods/system.h"
#include "methods/truncate.h"

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <mmsystem.h>  // after <windows.h>, which it needs
// clang-format on
#else
#include "tests/support/fake_platform.h"
#endif

namespace {

using Limits = std::numeric_limits<double>;

constexpr double kInf = Limits::infinity();
constexpr double kNaN = Limits::quiet_NaN();
constexpr int kRoundingModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
constexpr uint32_t kLongestWait = 0xFFFFFFFEu;  // one short of Sleep's wait without end

// Sets a rounding mode for one scope and restores round-to-nearest after it.
struct RoundingMode {
  explicit RoundingMode(int mode) { std::fesetround(mode); }
  ~RoundingMode() { std::fesetround(FE_TONEAREST); }
  RoundingMode(const RoundingMode&) = delete;
  RoundingMode& operator=(const RoundingMode&) = delete;
};

// The x87 control word; its rounding control is bits 10 and 11.
uint16_t X87ControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
void SetX87ControlWord(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

class SystemTest : public host::HostTest {};

// ---- The truncation helper -----------------------------------------------------------------

TEST(TruncateTowardZero, EveryRoundingModeAndTheEdgesOfTheRange) {
  const double twoTo63 = 0x1p63;
  const struct {
    double value;
    std::optional<int64_t> expected;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.5, 0},
      {-0.5, 0},
      {1.9999999999999998, 1},
      {-1.9999999999999998, -1},
      {2.5, 2},
      {-2.5, -2},
      {4503599627370497.0, 4503599627370497},  // 2^52 + 1, no fraction left to drop
      {std::nextafter(twoTo63, 0.0), 9223372036854774784},
      {-twoTo63, INT64_MIN},
      {twoTo63, std::nullopt},
      {std::nextafter(-twoTo63, -kInf), std::nullopt},
      {1e300, std::nullopt},
      {-1e300, std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
      {kNaN, std::nullopt},
      {-kNaN, std::nullopt},
  };
  for (int mode : kRoundingModes) {
    RoundingMode scope(mode);
    for (const auto& c : cases) {
      EXPECT_EQ(korrin::TruncateTowardZero(c.value), c.expected)
          << "mode " << mode << ", value " << c.value;
      EXPECT_EQ(std::fegetround(), mode);
    }
  }
}

TEST(ProductToNearest, RoundsToNearestWhateverTheCallersMode) {
  const struct {
    double a, b, expected;
  } cases[] = {
      {0.009, 1000.0, 9.0},             // 8.99999999999999932 exactly
      {0.1, 3.0, 0.30000000000000004},  // up from 0.300000000000000016653
      {-0.1, 3.0, -0.30000000000000004},
      {1.5, 1000.0, 1500.0},
      {1e308, 10.0, kInf},  // overflow rounds to infinity
  };
  for (int mode : kRoundingModes) {
    RoundingMode scope(mode);
    for (const auto& c : cases) {
      EXPECT_EQ(korrin::ProductToNearest(c.a, c.b), c.expected)
          << "mode " << mode << ", " << c.a << " * " << c.b;
      EXPECT_EQ(std::fegetround(), mode);
    }
  }
}

// A caller may give the x87 unit and SSE different rounding modes; both come back as they
// were, and the product is still rounded to nearest.
TEST(ProductToNearest, KeepsX87AndSseModesThatDiffer) {
  const uint16_t x87 = X87ControlWord();
  const unsigned sse = _mm_getcsr();
  const uint16_t x87TowardZero = static_cast<uint16_t>(x87 | 0x0C00);
  const unsigned sseUpward = (sse & ~0x6000u) | 0x4000u;
  SetX87ControlWord(x87TowardZero);
  _mm_setcsr(sseUpward);
  const double nine = korrin::ProductToNearest(0.009, 1000.0);
  const double tenths = korrin::ProductToNearest(-0.1, 3.0);
  const uint16_t x87After = X87ControlWord();
  const unsigned sseAfter = _mm_getcsr();
  SetX87ControlWord(x87);
  _mm_setcsr(sse);
  EXPECT_EQ(nine, 9.0);
  EXPECT_EQ(tenths, -0.30000000000000004);
  EXPECT_EQ(x87After, x87TowardZero);
  EXPECT_EQ(sseAfter & ~0x3Fu, sseUpward & ~0x3Fu);  // the control bits, not the flags
}

// ---- Procedures and their addresses ---------------------------------------------------------

TEST_F(SystemTest, ProcedureAddressesAreDistinctAndStable) {
  const int32_t err = host.Call<int32_t>("ReturnErrPtr");
  const int32_t out = host.Call<int32_t>("ReturnOutPtr");
  const int32_t in = host.Call<int32_t>("ReturnInPtr");
  EXPECT_NE(err, out);
  EXPECT_NE(err, in);
  EXPECT_NE(out, in);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(host.Call<int32_t>("ReturnErrPtr"), err);
    EXPECT_EQ(host.Call<int32_t>("ReturnOutPtr"), out);
    EXPECT_EQ(host.Call<int32_t>("ReturnInPtr"), in);
  }

  using Procedure = int32_t (*)(int32_t, int32_t, int32_t);
  struct Expected {
    int32_t address;
    Procedure procedure;  // this program's own copy, for the native build
    int32_t forOneTwoThree, forOthers;
  };
  const Expected procedures[] = {
      {err, &korrin::ErrProc, 3, -9}, {out, &korrin::OutProc, 3, -9}, {in, &korrin::InProc, 0, 0}};
  for (const Expected& p : procedures) {
#if defined(_WIN32)
    // The DLL's own procedure, called at the address it handed out, as outside code would.
    const auto procedure = reinterpret_cast<Procedure>(uintptr_t{static_cast<uint32_t>(p.address)});
#else
    // A 64-bit address doesn't fit the host's Integer: the low 32 bits come out.
    EXPECT_EQ(static_cast<uint32_t>(p.address),
              host::WidthCast<uint32_t>(reinterpret_cast<uintptr_t>(p.procedure)));
    const Procedure procedure = p.procedure;
#endif
    EXPECT_EQ(procedure(1, 2, 3), p.forOneTwoThree);
    EXPECT_EQ(procedure(7, 8, -9), p.forOthers);
    EXPECT_EQ(procedure(INT32_MIN, INT32_MAX, -9), p.forOthers);
  }
}

// ---- Methods that do nothing here ---------------------------------------------------------

TEST_F(SystemTest, MethodsWithoutEffectOnThisPlatform) {
  const host::MemoryBlock empty = host.NewMemoryBlock("");  // flush against a guard page
  const host::MemoryBlock record = host.NewMemoryBlock(std::string(70, 'x'));
  for (const char* method : {"NewFolderItemFSSpec", "NewFolderItemFSRef"}) {
    EXPECT_EQ(host.Call<host::FolderItem>(method, host::MemoryBlock{}), host::FolderItem{});
    EXPECT_EQ(host.Call<host::FolderItem>(method, empty), host::FolderItem{});
    EXPECT_EQ(host.Call<host::FolderItem>(method, record), host::FolderItem{});
  }
  host.ClearLog();
  host.Call<void>("ObscureCursor");
  host.Call<void>("FlashMenuBar");
  EXPECT_TRUE(host.Log().empty());
#if !defined(_WIN32)
  EXPECT_TRUE(korrin::fake::Platform().cursorCalls.empty());
#endif
}

#if !defined(_WIN32)
// ---- Exact values through the fake platform -----------------------------------------------

using korrin::fake::Platform;

TEST_F(SystemTest, DelayWaitsWholeMilliseconds) {
  const struct {
    double time;
    uint32_t milliseconds;
  } cases[] = {
      {1.5, 1500},
      {0.0015, 1},
      {0.0009, 0},
      {0.009, 9},  // the product rounds to 9.0 before the truncation
      {0.0, 0},
      {-0.0, 0},
      {2147483.648, 2147483648u},
      {4294967.294, 4294967294u},  // the longest wait asked for exactly
      // A negative time waits 0 ms instead of a count whose low bits could mean anything.
      {-0.001, 0},
      {-0.0009, 0},
      {-4294967.295, 0},
      {-9.2e15, 0},
      // From 0xFFFFFFFF ms on, the count would be a wait without end (or a wrapped one).
      {4294967.295, kLongestWait},
      {4294967.296, kLongestWait},
      {5e6, kLongestWait},
      {9.2e15, kLongestWait},
      // NaN and counts beyond the signed 64-bit range.
      {kNaN, 0},
      {-kNaN, 0},
      {9.3e15, 0},
      {1e300, 0},
      {kInf, 0},
      {-1e300, 0},
      {-kInf, 0},
  };
  for (const auto& c : cases) {
    Platform().sleeps.clear();
    host.Call<void>("Delay", c.time);
    EXPECT_EQ(Platform().sleeps, std::vector<uint32_t>{c.milliseconds})
        << "Delay(" << c.time << ")";
  }
}

TEST_F(SystemTest, DelayIgnoresAndKeepsTheRoundingMode) {
  for (int mode : kRoundingModes) {
    RoundingMode scope(mode);
    Platform().sleeps.clear();
    for (double time : {0.009, 1.5, 0.0015, -0.001, 4294967.295}) host.Call<void>("Delay", time);
    EXPECT_EQ(Platform().sleeps, (std::vector<uint32_t>{9, 1500, 1, 0, kLongestWait}))
        << "mode " << mode;
    EXPECT_EQ(std::fegetround(), mode);
  }
}

TEST_F(SystemTest, SetVolumeFormsTheClampedWord) {
  const struct {
    double percent;
    uint32_t word;
  } cases[] = {
      {1.0, 0x01000100},
      {100.0, 0x64006400},  // not a percentage: 25600 of 65535
      {255.99, 0xFFFDFFFD},
      {0.5, 0x00800080},
      {1.0 / 256.0, 0x00010001},
      {std::nextafter(1.0 / 256.0, 0.0), 0},
      {255.99609374999997, 0xFFFEFFFE},  // 65534.99999999999
      {0.0, 0},
      {-0.0, 0},
      // Full volume from 65535 on, on both channels.
      {255.99609375, 0xFFFFFFFF},
      {256.0, 0xFFFFFFFF},
      {8388608.0, 0xFFFFFFFF},  // 2^31 as a product: past the signed 32-bit range
      {1e10, 0xFFFFFFFF},
      {Limits::max(), 0xFFFFFFFF},
      {kInf, 0xFFFFFFFF},
      // Silence below 0 and for NaN.
      {-0.001, 0},
      {-1.0, 0},
      {-256.0, 0},
      {-1e10, 0},
      {-kInf, 0},
      {kNaN, 0},
      {-kNaN, 0},
  };
  for (const auto& c : cases) {
    Platform().setVolumeCalls.clear();
    host.Call<void>("SetVolume", c.percent);
    ASSERT_EQ(Platform().setVolumeCalls.size(), 1u) << c.percent;
    EXPECT_EQ(Platform().setVolumeCalls[0].device, 0u);
    EXPECT_EQ(Platform().setVolumeCalls[0].word, c.word)
        << std::hex << "SetVolume(" << c.percent << ") gave 0x"
        << Platform().setVolumeCalls[0].word;
  }
}

TEST_F(SystemTest, SetVolumeIgnoresAndKeepsTheRoundingMode) {
  for (int mode : kRoundingModes) {
    RoundingMode scope(mode);
    Platform().setVolumeCalls.clear();
    for (double percent : {255.99, 1.0, 1e10}) host.Call<void>("SetVolume", percent);
    ASSERT_EQ(Platform().setVolumeCalls.size(), 3u);
    EXPECT_EQ(Platform().setVolumeCalls[0].word, 0xFFFDFFFDu) << "mode " << mode;
    EXPECT_EQ(Platform().setVolumeCalls[1].word, 0x01000100u) << "mode " << mode;
    EXPECT_EQ(Platform().setVolumeCalls[2].word, 0xFFFFFFFFu) << "mode " << mode;
    EXPECT_EQ(std::fegetround(), mode);
  }
}

TEST_F(SystemTest, GetVolumeReadsTheLeftChannel) {
  const struct {
    uint32_t word;
    double level;
  } cases[] = {
      {0x12345678, 86.0},                      // 0x5678 >> 8
      {0x0000FFFF, 255.0}, {0xFFFF0000, 0.0},  // the right channel plays no part
      {0x000000FF, 0.0},   {0x00000100, 1.0},
  };
  for (const auto& c : cases) {
    Platform().deviceVolumeWord = c.word;
    EXPECT_EQ(host.Call<double>("GetVolume"), c.level) << std::hex << c.word;
  }
  EXPECT_EQ(Platform().getVolumeDevices, std::vector<uint32_t>(std::size(cases), 0u));

  Platform().deviceVolumeWord = 0x12345678;
  for (uint32_t failure : {1u, 2u, 11u}) {  // MMSYSERR_ERROR, BADDEVICEID, INVALPARAM
    Platform().getVolumeResult = failure;
    EXPECT_EQ(host.Call<double>("GetVolume"), -1.0) << failure;
  }
}

TEST_F(SystemTest, VolumeSetIsVolumeRead) {
  for (int32_t level = 0; level <= 255; ++level) {
    host.Call<void>("SetVolume", static_cast<double>(level));
    EXPECT_EQ(host.Call<double>("GetVolume"), static_cast<double>(level));
  }
}

TEST_F(SystemTest, CursorCallsNestInOrder) {
  host.Call<void>("HideCursor");
  host.Call<void>("HideCursor");
  EXPECT_EQ(Platform().cursorCount, -2);
  host.Call<void>("ShowCursor");
  EXPECT_EQ(Platform().cursorCount, -1);  // still hidden after one show
  host.Call<void>("ShowCursor");
  EXPECT_EQ(Platform().cursorCount, 0);
  EXPECT_EQ(Platform().cursorCalls, (std::vector<bool>{false, false, true, true}));
}

TEST_F(SystemTest, SystemFontIsTheStockFontsFaceName) {
  const host::String name = host.Call<host::String>("SystemFont");
  EXPECT_EQ(host.Bytes(name), "System");
  EXPECT_EQ(host.Encoding(name), 0);
  EXPECT_EQ(host.RefCount(name.addr), 1);
  EXPECT_EQ(Platform().stockObjectRequests, std::vector<int32_t>{13});  // SYSTEM_FONT
  EXPECT_EQ(Platform().getObjectSizes, std::vector<int32_t>{60});       // sizeof(LOGFONTA)

  Platform().faceName = std::string(31, 'F');  // the longest name with its NUL
  EXPECT_EQ(host.Bytes(host.Call<host::String>("SystemFont")), std::string(31, 'F'));
}

TEST_F(SystemTest, SystemFontWithoutANameIsNil) {
  Platform().faceName = "";
  EXPECT_EQ(host.Call<host::String>("SystemFont"), host::String{});
  EXPECT_TRUE(host.Calls("REALBuildString").empty());

  Platform().faceName = "System";
  Platform().getObjectResult = 0;
  EXPECT_EQ(host.Call<host::String>("SystemFont"), host::String{});

  Platform().getObjectResult = 60;
  host.FailNth("REALBuildString", 1);
  EXPECT_EQ(host.Call<host::String>("SystemFont"), host::String{});
}

// A face name that fills all 32 bytes without a NUL ends with the field: nothing past the
// record is read (the sanitizer watches the record on the stack).
TEST_F(SystemTest, SystemFontNeverReadsPastTheFaceName) {
  Platform().faceNameUnterminated = true;
  EXPECT_EQ(host.Bytes(host.Call<host::String>("SystemFont")), std::string(32, 'W'));
}

TEST_F(SystemTest, DoubleClickIntervalInTicks) {
  const struct {
    uint32_t milliseconds;
    int32_t ticks;
  } cases[] = {
      {500, 30},
      {16, 0},
      {17, 1},
      {0, 0},
      {1000, 60},
      {1, 0},
      {71582788, 4294967},  // 4294967280: the largest product below 2^32
      {71582789, 0},        // 4294967340 wraps to 44
      {0xFFFFFFFF, 4294967},
  };
  for (const auto& c : cases) {
    Platform().doubleClickTime = c.milliseconds;
    EXPECT_EQ(host.Call<int32_t>("GetDoubleClickInterval"), c.ticks) << c.milliseconds;
  }
}

#else
// ---- The real Win32 under Wine ------------------------------------------------------------

double MillisecondsSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

TEST_F(SystemTest, DelaySuspendsForTheTime) {
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  host.Call<void>("Delay", 0.05);
  EXPECT_GE(MillisecondsSince(start), 50.0);
}

// Times that the raw arithmetic would turn into a wait of days or without end return at
// once. The bound only tells "returned" from "still waiting".
TEST_F(SystemTest, DelayOfNegativeOrUnrepresentableTimesReturns) {
  for (double time : {-0.001, -1.0, -4294967.295, kNaN, kInf, -kInf, 1e300, -1e300}) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    host.Call<void>("Delay", time);
    EXPECT_LT(MillisecondsSince(start), 5000.0) << "Delay(" << time << ")";
  }
}

TEST_F(SystemTest, DelayKeepsTheRoundingMode) {
  for (int mode : kRoundingModes) {
    RoundingMode scope(mode);
    host.Call<void>("Delay", 0.001);
    host.Call<void>("SetVolume", 255.99);
    EXPECT_EQ(std::fegetround(), mode);
  }
}

TEST_F(SystemTest, GetVolumeAgreesWithTheDevice) {
  DWORD word = 0;
  const MMRESULT result = waveOutGetVolume(reinterpret_cast<HWAVEOUT>(0), &word);
  const double level = host.Call<double>("GetVolume");
  if (result != MMSYSERR_NOERROR) {
    EXPECT_EQ(level, -1.0) << "the device query failed with " << result;
    host.Call<void>("SetVolume", 100.0);  // a failure goes unnoticed
    return;
  }
  EXPECT_EQ(level, static_cast<double>((word & 0xFFFFu) >> 8));
  // A device to try: set, read back, and leave it as it was.
  for (double wanted : {0.0, 37.0, 255.0}) {
    host.Call<void>("SetVolume", wanted);
    EXPECT_EQ(host.Call<double>("GetVolume"), wanted);
  }
  waveOutSetVolume(reinterpret_cast<HWAVEOUT>(0), word);
}

TEST_F(SystemTest, CursorDisplayCountMovesByOne) {
  const int original = ::ShowCursor(FALSE) + 1;  // read the count, then put it back
  ::ShowCursor(TRUE);
  host.Call<void>("HideCursor");
  host.Call<void>("HideCursor");
  EXPECT_EQ(::ShowCursor(TRUE), original - 1);  // the two hides lowered it by two
  ::ShowCursor(FALSE);
  host.Call<void>("ShowCursor");
  host.Call<void>("ShowCursor");
  EXPECT_EQ(::ShowCursor(FALSE), original - 1);  // and the two shows raised it back
  ::ShowCursor(TRUE);
}

TEST_F(SystemTest, SystemFontIsTheStockFontsFaceName) {
  LOGFONTA font{};
  ASSERT_NE(GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font), 0);
  const std::string expected(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
  const host::String name = host.Call<host::String>("SystemFont");
  if (expected.empty()) {
    EXPECT_EQ(name, host::String{});
  } else {
    EXPECT_EQ(host.Bytes(name), expected);
    EXPECT_EQ(host.Encoding(name), 0);
  }
}

TEST_F(SystemTest, DoubleClickIntervalAgreesWithTheSystem) {
  const uint32_t milliseconds = GetDoubleClickTime();
  EXPECT_EQ(host.Call<int32_t>("GetDoubleClickInterval"),
            static_cast<int32_t>(milliseconds * 60u / 1000u));
}
#endif

}  // namespace
