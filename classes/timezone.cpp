// The TimeZone class: a constructor that takes the snapshot and two Double getters; the host
// reads the Integer properties from the instance data itself.
#include "classes/timezone.h"

#include <cstring>

#include "core/records.h"

namespace korrin {

namespace {

constexpr int64_t kMinutesPerHour = 60;
constexpr int64_t kSecondsPerMinute = 60;

// The seasonal bias in force for `resultCode`; none for a zone without daylight saving time
// or any code the platform doesn't define.
constexpr int32_t SeasonalBias(uint32_t resultCode, const platform::TimeZoneBiases& biases) {
  switch (resultCode) {
    case platform::kTimeZoneIdStandard:
      return biases.standardBias;
    case platform::kTimeZoneIdDaylight:
      return biases.daylightBias;
    default:
      return 0;
  }
}

// The data block sits wherever the host's data offset puts it, so it is copied in and out as
// bytes: nothing assumes it is aligned for a double.
void StoreTimeZoneData(HostObject instance, const TimeZoneData& data) {
  std::memcpy(GetInstanceData(instance, TimeZoneClass), &data, sizeof data);
}

TimeZoneData LoadTimeZoneData(HostObject instance) {
  TimeZoneData data;
  std::memcpy(&data, GetInstanceData(instance, TimeZoneClass), sizeof data);
  return data;
}

}  // namespace

TimeZoneData TimeZoneDataFromSettings(uint32_t resultCode, const platform::TimeZoneBiases& biases) {
  TimeZoneData data{};  // seconds part, latitude and longitude stay 0
  if (resultCode == platform::kTimeZoneIdInvalid) return data;  // no defined bias: GMT

  // GMT = local time + bias, so local time is ahead of GMT by -bias minutes. Worked in 64 bits:
  // the platform's biases are a few hundred minutes, but no 32-bit value can overflow here.
  const int64_t bias = int64_t{biases.bias} + SeasonalBias(resultCode, biases);
  const int64_t delta = -bias;
  const int64_t hours = delta / kMinutesPerHour;  // truncated toward zero
  data.gmtDeltaTotalSeconds = static_cast<int32_t>(delta * kSecondsPerMinute);
  data.gmtDeltaHours = static_cast<int32_t>(hours);
  data.gmtDeltaMinutes = static_cast<int32_t>(delta - hours * kMinutesPerHour);  // sign of delta
  return data;
}

void TimeZoneConstructor(HostObject instance) {
  platform::TimeZoneBiases biases{};
  const uint32_t resultCode = platform::GetTimeZoneInformation(&biases);
  StoreTimeZoneData(instance, TimeZoneDataFromSettings(resultCode, biases));
}

// The getters of the two Double properties.
double TimeZoneLatitudeGetter(HostObject instance) { return LoadTimeZoneData(instance).latitude; }

double TimeZoneLongitudeGetter(HostObject instance) { return LoadTimeZoneData(instance).longitude; }

// ---- Records ------------------------------------------------------------------------------

namespace {

// A property the host reads itself, at `offset` in the instance data.
constexpr PropertyDefinition HostReadProperty(const char* name, const char* type, size_t offset) {
  return {0, name, type, 0, kHostReadsProperty, 0, static_cast<Word>(offset), {}};
}

constexpr Word kTimeZonePropertyCount = 6;

}  // namespace

KORRIN_CONSTINIT const PropertyDefinition TimeZoneProperties[kTimeZonePropertyCount] = {
    HostReadProperty("GmtDeltaTotalseconds", "Integer",
                     offsetof(TimeZoneData, gmtDeltaTotalSeconds)),
    HostReadProperty("GmtDeltaSeconds", "Integer", offsetof(TimeZoneData, gmtDeltaSeconds)),
    HostReadProperty("GmtDeltaMinutes", "Integer", offsetof(TimeZoneData, gmtDeltaMinutes)),
    HostReadProperty("GmtDeltaHours", "Integer", offsetof(TimeZoneData, gmtDeltaHours)),
    {0, "Latitude", "Double", 0, KORRIN_FUNCTION_WORD(TimeZoneLatitudeGetter), 0, 0, {}},
    {0, "Longitude", "Double", 0, KORRIN_FUNCTION_WORD(TimeZoneLongitudeGetter), 0, 0, {}},
};

KORRIN_CONSTINIT ClassDefinition TimeZoneClass = {
    .version = kClassFormatVersion,
    .name = "TimeZone",
    .unused2 = 0,
    .dataSize = sizeof(TimeZoneData),
    .dataOffset = 0,  // the host's to fill in
    .constructor = KORRIN_FUNCTION(TimeZoneConstructor),
    .unused6 = 0,
    .properties = TimeZoneProperties,
    .propertyCount = kTimeZonePropertyCount,
    .methods = nullptr,
    .methodCount = 0,
    .unused11 = {},
};

}  // namespace korrin
