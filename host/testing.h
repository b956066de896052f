// GoogleTest fixtures over the stand-in host. Every test ends with the host's accounting
// checked: no leak, no double release, no fault recorded.
//
// A test program that uses HostTest defines LoadPluginUnderTest, which loads the plug-in
// being tested into the given host (for example host.Load(&REALPluginMain)).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/standin_host.h"

namespace host {

void LoadPluginUnderTest(Host& host);

inline std::string JoinFaults(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += "\n  " + f;
  return out;
}

// A fresh host with nothing loaded; the test loads what it wants.
class BareHostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    const std::vector<std::string> faults = host.CheckAccounting();
    EXPECT_TRUE(faults.empty()) << "the stand-in host found:" << JoinFaults(faults);
  }

  Host host;
};

// A fresh host with the plug-in under test loaded.
class HostTest : public BareHostTest {
 protected:
  void SetUp() override { LoadPluginUnderTest(host); }
};

}  // namespace host
