// The TimeZone class, constructed and read as the host does it. Natively the time-zone settings
// come from the fake platform; under Wine the same program runs once per zone (CTest sets TZ,
// and KORRIN_EXPECTED_ZONE names the zone whose figures to expect) and is checked against the
// program's own GetTimeZoneInformation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "classes/timezone.h"
#include "host/testing.h"
#include "platform/platform.h"
#include "tests/support/plugin_under_test.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "tests/support/fake_platform.h"
#endif

namespace {

using host::Instance;

constexpr char kTimeZone[] = "TimeZone";

struct Offset {
  std::int32_t totalSeconds, hours, minutes;
  friend bool operator==(const Offset&, const Offset&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Offset& o) {
    return out << o.totalSeconds << " s = " << o.hours << " h " << o.minutes << " min";
  }
};

class TimeZoneTest : public host::HostTest {
 protected:
  // The offset as the host reads it, after checking the properties that are always 0.
  Offset Read(Instance zone) {
    EXPECT_EQ(host.Property<std::int32_t>(zone, "GmtDeltaSeconds"), 0);
    EXPECT_EQ(host.Property<double>(zone, "Latitude"), 0.0);
    EXPECT_EQ(host.Property<double>(zone, "Longitude"), 0.0);
    return {host.Property<std::int32_t>(zone, "GmtDeltaTotalseconds"),
            host.Property<std::int32_t>(zone, "GmtDeltaHours"),
            host.Property<std::int32_t>(zone, "GmtDeltaMinutes")};
  }
  Offset Construct() { return Read(host.NewInstance(kTimeZone)); }

#if !defined(_WIN32)
  static void SetZone(std::uint32_t resultCode, korrin::platform::TimeZoneBiases biases) {
    korrin::fake::Platform().timeZoneResult = resultCode;
    korrin::fake::Platform().timeZone = biases;
  }
#endif
};

// ---- The offset for given settings -----------------------------------------------------------

struct SettingsCase {
  const char* what;
  std::uint32_t resultCode;
  korrin::platform::TimeZoneBiases biases;  // bias, standardBias, daylightBias
  Offset expected;
};

using korrin::platform::kTimeZoneIdDaylight;
using korrin::platform::kTimeZoneIdInvalid;
using korrin::platform::kTimeZoneIdStandard;
using korrin::platform::kTimeZoneIdUnknown;

const SettingsCase kSettingsCases[] = {
    {"Central Europe, winter", kTimeZoneIdStandard, {-60, 0, -60}, {3600, 1, 0}},
    {"Central Europe, summer", kTimeZoneIdDaylight, {-60, 0, -60}, {7200, 2, 0}},
    {"India: half an hour east", kTimeZoneIdUnknown, {-330, 0, 0}, {19800, 5, 30}},
    {"Newfoundland: half an hour west", kTimeZoneIdStandard, {210, 0, -60}, {-12600, -3, -30}},
    {"US Eastern, summer", kTimeZoneIdDaylight, {300, 0, -60}, {-14400, -4, 0}},
    {"GMT", kTimeZoneIdUnknown, {0, 0, 0}, {0, 0, 0}},
    {"no seasonal bias without daylight saving",
     kTimeZoneIdUnknown,
     {-330, -60, -60},
     {19800, 5, 30}},
    {"Marquesas", kTimeZoneIdUnknown, {570, 0, -60}, {-34200, -9, -30}},
    {"Nepal", kTimeZoneIdStandard, {-345, 0, -60}, {20700, 5, 45}},
    {"a standard bias that is not 0", kTimeZoneIdStandard, {0, -30, -60}, {1800, 0, 30}},
    {"daylight saving back to GMT", kTimeZoneIdDaylight, {60, 0, -60}, {0, 0, 0}},
    {"a result code the platform doesn't define", 7, {-60, -60, -60}, {3600, 1, 0}},
    {"failed query: read as GMT", kTimeZoneIdInvalid, {123, 45, -60}, {0, 0, 0}},
};

TEST_F(TimeZoneTest, OffsetForEachSetting) {
  for (const SettingsCase& c : kSettingsCases) {
    SCOPED_TRACE(c.what);
#if defined(_WIN32)
    // The real zone can't be set from here: the DLL's arithmetic is reached through its own
    // helper, linked into this program.
    const korrin::TimeZoneData data = korrin::TimeZoneDataFromSettings(c.resultCode, c.biases);
    EXPECT_EQ((Offset{data.gmtDeltaTotalSeconds, data.gmtDeltaHours, data.gmtDeltaMinutes}),
              c.expected);
    EXPECT_EQ(data.gmtDeltaSeconds, 0);
    EXPECT_EQ(data.latitude, 0.0);
    EXPECT_EQ(data.longitude, 0.0);
#else
    SetZone(c.resultCode, c.biases);
    EXPECT_EQ(Construct(), c.expected);
#endif
  }
}

// ---- Construction ----------------------------------------------------------------------------

#if !defined(_WIN32)

TEST_F(TimeZoneTest, EachInstanceIsASnapshotTakenWhenItIsMade) {
  SetZone(kTimeZoneIdStandard, {-60, 0, -60});
  const Instance winter = host.NewInstance(kTimeZone);
  EXPECT_EQ(korrin::fake::Platform().timeZoneCalls, 1);
  SetZone(kTimeZoneIdDaylight, {300, 0, -60});
  const Instance summer = host.NewInstance(kTimeZone);
  EXPECT_EQ(Read(winter), (Offset{3600, 1, 0}));
  EXPECT_EQ(Read(summer), (Offset{-14400, -4, 0}));
  EXPECT_EQ(korrin::fake::Platform().timeZoneCalls, 2);  // reading asks the platform nothing
}

// The constructor writes every byte of the data block, and nothing outside it, over whatever
// the memory held before.
TEST_F(TimeZoneTest, ConstructorWritesTheWholeBlock) {
  const std::size_t offset = static_cast<std::size_t>(korrin::TimeZoneClass.dataOffset);
  ASSERT_EQ(offset, static_cast<std::size_t>(host.FindClass(kTimeZone)->dataOffset));
  for (const SettingsCase& c : {kSettingsCases[3], kSettingsCases[12]}) {
    SCOPED_TRACE(c.what);
    SetZone(c.resultCode, c.biases);
    unsigned char instance[128];
    std::memset(instance, 0xAB, sizeof instance);
    korrin::TimeZoneConstructor(reinterpret_cast<korrin::HostObject>(instance));

    korrin::TimeZoneData expected{};
    expected.gmtDeltaTotalSeconds = c.expected.totalSeconds;
    expected.gmtDeltaHours = c.expected.hours;
    expected.gmtDeltaMinutes = c.expected.minutes;
    EXPECT_EQ(std::memcmp(instance + offset, &expected, sizeof expected), 0);
    for (std::size_t i = 0; i < sizeof instance; ++i) {
      if (i < offset || i >= offset + sizeof expected) {
        ASSERT_EQ(instance[i], 0xAB) << i;
      }
    }
  }
}

#endif  // !_WIN32

// The constructor and the getters find the data at the offset the host wrote into the class
// record, and at a new one once the host changes it; the new offset is deliberately not aligned
// for a double.
TEST_F(TimeZoneTest, DataFoundAtTheHostsOffsetAndItsLaterChange) {
#if !defined(_WIN32)
  SetZone(kTimeZoneIdUnknown, {-330, 0, 0});
#endif
  const std::int32_t unaligned = static_cast<std::int32_t>(sizeof(void*) + 3);
  for (std::int32_t offset : {host.FindClass(kTimeZone)->dataOffset, unaligned}) {
    SCOPED_TRACE(offset);
    host.SetDataOffset(kTimeZone, offset);
    const Instance zone = host.NewInstance(kTimeZone);
    const host::Address data = host.InstanceData(zone);
    ASSERT_EQ(data, zone.addr + static_cast<host::Address>(offset));

    korrin::TimeZoneData written;
    std::memcpy(&written, reinterpret_cast<const void*>(data), sizeof written);
    const Offset read = Read(zone);
    EXPECT_EQ(
        (Offset{written.gmtDeltaTotalSeconds, written.gmtDeltaHours, written.gmtDeltaMinutes}),
        read);
#if !defined(_WIN32)
    EXPECT_EQ(read, (Offset{19800, 5, 30}));  // nonzero: the constructor wrote at this offset
#endif
    // The getters read what sits at the offset now in effect.
    const double latitude = 51.5, longitude = -0.125;
    std::memcpy(reinterpret_cast<void*>(data + 16), &latitude, sizeof latitude);
    std::memcpy(reinterpret_cast<void*>(data + 24), &longitude, sizeof longitude);
    EXPECT_EQ(host.Property<double>(zone, "Latitude"), latitude);
    EXPECT_EQ(host.Property<double>(zone, "Longitude"), longitude);
  }
}

// ---- The real zone, under Wine ---------------------------------------------------------------

#if defined(_WIN32)

// What this program's own GetTimeZoneInformation says the offset is.
Offset ReferenceOffset() {
  TIME_ZONE_INFORMATION information{};
  const DWORD code = GetTimeZoneInformation(&information);
  if (code == TIME_ZONE_ID_INVALID) return {0, 0, 0};
  LONG bias = information.Bias;
  if (code == TIME_ZONE_ID_STANDARD) bias += information.StandardBias;
  if (code == TIME_ZONE_ID_DAYLIGHT) bias += information.DaylightBias;
  const std::int32_t east = -bias;  // minutes ahead of GMT
  return {east * 60, east / 60, east % 60};
}

TEST_F(TimeZoneTest, AgreesWithGetTimeZoneInformation) {
  // Read around the construction, so that a change of season in between can't fool the test.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const Offset before = ReferenceOffset();
    const Offset constructed = Construct();
    if (!(ReferenceOffset() == before)) continue;
    EXPECT_EQ(constructed, before);
    return;
  }
  FAIL() << "the zone's settings kept changing";
}

struct NamedZone {
  const char* name;
  Offset expected;
};

const NamedZone kNamedZones[] = {
    {"Asia/Kolkata", {19800, 5, 30}},
    {"Pacific/Marquesas", {-34200, -9, -30}},
    {"UTC", {0, 0, 0}},
};

TEST_F(TimeZoneTest, NamedZone) {
  const char* zone = std::getenv("KORRIN_EXPECTED_ZONE");
  if (zone == nullptr) GTEST_SKIP() << "running in the machine's own zone";
  for (const NamedZone& named : kNamedZones) {
    if (named.name == std::string(zone)) {
      EXPECT_EQ(Construct(), named.expected) << zone;
      return;
    }
  }
  FAIL() << "no figures for the zone " << zone;
}

#endif  // _WIN32

}  // namespace
