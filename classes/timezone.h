// The TimeZone class: each instance is a snapshot, taken when it is constructed, of the local
// offset from GMT with daylight saving time included when it is in force.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/host_types.h"
#include "core/records.h"
#include "platform/platform.h"

namespace korrin {

// The instance data. The host reads the four Integer fields itself at the offsets that the
// property rows give, so the layout is part of the interface with the host.
struct TimeZoneData {
  int32_t gmtDeltaTotalSeconds;  // local time minus GMT
  int32_t gmtDeltaSeconds;       // always 0
  int32_t gmtDeltaMinutes;       // the remainder after whole hours, with the offset's sign
  int32_t gmtDeltaHours;         // whole hours, truncated toward zero
  double latitude;               // always 0.0
  double longitude;              // always 0.0
};
static_assert(sizeof(TimeZoneData) == 32);
static_assert(offsetof(TimeZoneData, gmtDeltaTotalSeconds) == 0);
static_assert(offsetof(TimeZoneData, gmtDeltaSeconds) == 4);
static_assert(offsetof(TimeZoneData, gmtDeltaMinutes) == 8);
static_assert(offsetof(TimeZoneData, gmtDeltaHours) == 12);
static_assert(offsetof(TimeZoneData, latitude) == 16);
static_assert(offsetof(TimeZoneData, longitude) == 24);

// The instance data for the time-zone settings that GetTimeZoneInformation gave: its result
// code and biases. A failed query (kTimeZoneIdInvalid) reads as GMT, every field 0.
TimeZoneData TimeZoneDataFromSettings(uint32_t resultCode, const platform::TimeZoneBiases& biases);

// Called by the host with every new instance: writes all of its TimeZoneData.
void TimeZoneConstructor(HostObject instance);

// Registered with PluginRegisterClass. Writable: the host fills in its data offset word.
extern ClassDefinition TimeZoneClass;

}  // namespace korrin
