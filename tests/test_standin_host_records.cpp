// The registration decoded from the raw words of the little test plug-in's records
// (host/records): classes, properties, extensions and global methods, and the data offset the
// host writes into a class record, reads at every instance and checks at the accounting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/standin_host.h"
#include "host/testing.h"
#include "tests/support/standin_test_plugin.h"

using host::Address;
using host::Host;
using host::StandinHost;

namespace {

TEST_F(StandinHost, DecodesWhatWasRegisteredAndWritesItsOwnDataOffset) {
  EXPECT_EQ(host.AnnouncedVersion(), 5);
  EXPECT_EQ(host.VersionAnnouncements(), 1);

  const auto& classes = host.Classes();
  ASSERT_EQ(classes.size(), 3u);
  const host::DecodedClass& gauge = classes[0];
  EXPECT_EQ(gauge.record, reinterpret_cast<Address>(fake::gaugeClass));
  EXPECT_FALSE(gauge.extension);
  EXPECT_EQ(gauge.name, "Gauge");
  EXPECT_EQ(gauge.version, 5);
  EXPECT_EQ(gauge.dataSize, 16);
  EXPECT_EQ(gauge.constructor, fake::Code(&fake::GaugeConstructor));
  EXPECT_EQ(gauge.words[4], 0u) << "the words as registered, before the host wrote its offset";
  // The host's offset is in the record now, and it keeps clear of the reference count word.
  EXPECT_EQ(fake::Low32(fake::gaugeClass[4]), gauge.dataOffset);
  EXPECT_EQ(gauge.dataOffset, Host::kDefaultDataOffset);
  EXPECT_NE(gauge.dataOffset, 0);
  EXPECT_NE(gauge.dataOffset, 4);

  ASSERT_EQ(gauge.properties.size(), 2u);
  EXPECT_EQ(gauge.properties[0].name, "Count");
  EXPECT_EQ(gauge.properties[0].type, "Integer");
  EXPECT_EQ(gauge.properties[0].getter, -1);
  EXPECT_EQ(gauge.properties[1].getter, static_cast<std::intptr_t>(fake::Code(&fake::GaugeLevel)));
  EXPECT_EQ(gauge.properties[1].record, reinterpret_cast<Address>(fake::gaugeProperties[1]));

  EXPECT_EQ(classes[1].name, "Sloppy");
  EXPECT_TRUE(classes[2].extension);
  EXPECT_EQ(classes[2].name, "folderitem");
  EXPECT_EQ(classes[2].dataOffset, 0) << "an extension's record is left as it is";
  ASSERT_EQ(classes[2].methods.size(), 1u);
  EXPECT_EQ(classes[2].methods[0].declaration, "PathLength as integer");
  EXPECT_EQ(classes[2].methods[0].result, "integer");

  const auto& methods = host.GlobalMethods();
  const std::vector<fake::Row> rows = fake::GlobalRows();
  ASSERT_EQ(methods.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(methods[i].record, reinterpret_cast<Address>(&fake::globalMethods[3 * i]));
    EXPECT_EQ(methods[i].words,
              (std::vector<Address>{rows[i].function, 0, fake::Text(rows[i].declaration)}));
    EXPECT_EQ(methods[i].declaration, rows[i].declaration);
    EXPECT_TRUE(methods[i].parsed);
  }
  EXPECT_EQ(host.FindMethods("", "Mix").at(0)->params[1],
            (std::pair<std::string, std::string>{"b", "double"}));
}

TEST_F(StandinHost, InstanceDataLiesAtTheOffsetTheHostChose) {
  const host::Instance first = host.NewInstance("Gauge");
  EXPECT_EQ(host.InstanceData(first), first.addr + static_cast<Address>(Host::kDefaultDataOffset));
  EXPECT_EQ(host.Property<std::int32_t>(first, "Count"), 42);
  EXPECT_EQ(host.Property<double>(first, "level"), 2.5);
  EXPECT_EQ(host.RefCount(first.addr), 1);

  host.SetDataOffset("Gauge", 64);
  EXPECT_EQ(fake::Low32(fake::gaugeClass[4]), 64);
  const host::Instance second = host.NewInstance("Gauge");
  EXPECT_EQ(host.InstanceData(second), second.addr + 64);
  std::int32_t count;
  std::memcpy(&count, reinterpret_cast<const void*>(second.addr + 64), sizeof count);
  EXPECT_EQ(count, 42) << "the constructor found the data where the host now puts it";
  EXPECT_EQ(host.Property<std::int32_t>(second, "Count"), 42);
  EXPECT_EQ(host.InstanceData(first), first.addr + static_cast<Address>(Host::kDefaultDataOffset))
      << "an instance keeps the offset it was made with";
  EXPECT_THROW(host.SetDataOffset("Gauge", 0), std::invalid_argument);
  EXPECT_THROW(host.NewInstance("folderitem"), std::logic_error);

  const host::Instance held = host.NewInstance("Gauge", 3);
  EXPECT_EQ(host.RefCount(held.addr), 3) << "the test holds all three; the accounting drops them";
  EXPECT_THROW(host.NewInstance("Gauge", 0), std::invalid_argument);
}

// A plug-in that writes the host's data offset word: named when an instance is made and at
// the accounting, but as one fault, however often it is met. (The constructor, which finds its
// data by that word, then writes before the instance data: faults of their own.)
TEST(StandinHostRecords, AnOverwrittenDataOffsetIsOneFault) {
  Host host;
  host.Load(&fake::Main);
  const Address written = fake::gaugeClass[4];
  fake::gaugeClass[4] = 12;
  host.NewInstance("Gauge");
  host.NewInstance("Gauge");
  const std::vector<std::string> faults = host.CheckAccounting();
  fake::gaugeClass[4] = written;
  const std::string fault = "the data offset word of class Gauge reads 12 but the host wrote " +
                            std::to_string(Host::kDefaultDataOffset);
  EXPECT_EQ(std::count(faults.begin(), faults.end(), fault), 1) << host::JoinFaults(faults);
}

}  // namespace
