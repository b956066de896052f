// The host's objects and their accounting (host/object_store), with the little test plug-in:
// every breach of the ownership rules found, results passed with their one reference, and
// objects laid out as the host lays them out.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/standin_host.h"
#include "host/testing.h"
#include "tests/support/standin_test_plugin.h"

using host::Address;
using host::Host;
using host::Mentions;
using host::StandinHost;

namespace {

// Commits ownership breaches on purpose, then checks the results and layouts of objects from
// correct calls. The host tracks the strings, blocks and instances it makes. CheckAccounting
// returns the faults found so far, lets go of the references the test holds and starts afresh, so
// handles made before it are dead afterwards and a second check finds nothing.
TEST_F(StandinHost, AccountingCatchesEveryBreachOfTheOwnershipRules) {
  struct Case {
    const char* breach;
    std::function<void(Host&)> act;
    const char* fault;
  };
  // Each fault is a fragment of the expected message. Releasing a borrowed string has two rows
  // because it yields two faults: the string was only lent to the plug-in, and it was freed while
  // the test still held it.
  const Case cases[] = {
      {"a string built and dropped", [](Host& h) { h.Call<void>("Leak", h.NewString("x")); },
       "left string"},
      {"a string built outside any call and dropped",
       [](Host&) { fake::Get<fake::BuildString>("REALBuildString")("stray", 5); },
       "leaked: string"},
      {"a path released twice",
       [](Host& h) { h.Call<void>("ReleaseTwice", h.NewFolderItem("C:\\x")); }, "released twice"},
      {"a borrowed string returned as the result",
       [](Host& h) { h.Call<host::String>("Echo", h.NewString("x")); }, "existed before the call"},
      {"a borrowed string released", [](Host& h) { h.Call<void>("Unlock", h.NewString("x")); },
       "only lent"},
      {"a borrowed string released, seen when the test lets go",
       [](Host& h) { h.Call<void>("Unlock", h.NewString("x")); },
       "freed while the test still held"},
      {"a boolean byte of 2", [](Host& h) { h.Call<bool>("BadBool"); }, "only 0 and 1"},
      {"a memory block handed to a string service",
       [](Host& h) { h.Call<std::int32_t>("Confuse", h.NewMemoryBlock("ab")); },
       "where a string belongs"},
      {"a string record written", [](Host& h) { h.Call<void>("Scribble", h.NewString("x")); },
       "changed behind the host's back"},
      {"a reference count word written", [](Host& h) { h.Call<void>("Recount", h.NewString("x")); },
       "reference count word"},
      {"an instance written before its data", [](Host& h) { h.NewInstance("Sloppy"); },
       "before the instance data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breach);
    c.act(host);
    // Has to follow each act: it collects the faults and clears them, so one case cannot answer
    // for the next.
    const std::vector<std::string> faults = host.CheckAccounting();
    EXPECT_TRUE(Mentions(faults, c.fault)) << host::JoinFaults(faults);
    EXPECT_TRUE(host.CheckAccounting().empty()) << "each fault is reported once";
  }
}

TEST_F(StandinHost, AResultPassesToTheHostWithItsOneReference) {
  // The length 3 is spelled out because a C string would end at the zero byte. The source gets
  // encoding 99 and three references; the copy comes back with encoding 0 and one reference, so it
  // inherits neither.
  const host::String source = host.NewString(std::string("a\0b", 3), 99, 3);
  const host::String copy = host.Call<host::String>("Copy", source);
  EXPECT_EQ(host.Bytes(copy), std::string("a\0b", 3));
  EXPECT_EQ(host.Encoding(copy), 0);
  EXPECT_EQ(host.RefCount(copy.addr), 1);
  // Still 3, since the call only borrows its argument.
  EXPECT_EQ(host.RefCount(source.addr), 3);
  EXPECT_EQ(fake::Low32(fake::WordAt(reinterpret_cast<void*>(source.addr), 0)), 3)
      << "word 0 is the count";
  EXPECT_TRUE(host.Faults().empty());

  // The accounting drops all three references on the source and the one on the copy, which is why
  // both are dead below.
  EXPECT_TRUE(host.CheckAccounting().empty());
  EXPECT_FALSE(host.IsLive(copy.addr));
  EXPECT_FALSE(host.IsLive(source.addr));
  EXPECT_THROW(host.Call<host::String>("Copy", source), std::logic_error)
      << "a dead handle is refused";
}

TEST_F(StandinHost, ServicesMakeObjectsLaidOutAsTheHostDoes) {
  const host::String s = host.NewString("abc", 0x600);
  void* record = reinterpret_cast<void*>(s.addr);
  EXPECT_EQ(fake::Low32(fake::WordAt(record, 0)), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fake::TextOf(record)), 3), "abc");
  EXPECT_EQ(fake::LengthOf(record), 3);
  EXPECT_EQ(fake::Get<fake::Size1>("REALGetStringEncoding")(record), 0x600);
  // EXPECT_STREQ relies on a terminating zero, which the length of 3 does not count.
  const char* text = fake::Get<fake::CString1>("StringGetCString")(record);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(static_cast<const void*>(host.BytesView(s).data()), fake::TextOf(record))
      << "a view of the bytes where the host keeps them";
  const host::MemoryBlock block = host.NewMemoryBlock("xyz");
  EXPECT_EQ(host.BytesView(block), "xyz");
  EXPECT_EQ(host.BytesView(host::String{}), "");

  // Size 0 gives a real block that holds nothing, while a negative size, tried below, gives null.
  const host::MemoryBlock empty = host.Call<host::MemoryBlock>("NewBlock", 0);
  EXPECT_NE(empty.addr, 0u);
  EXPECT_EQ(host.Size(empty), 0);
  const host::MemoryBlock fresh = host.Call<host::MemoryBlock>("NewBlock", 5);
  EXPECT_EQ(host.Bytes(fresh), std::string(5, static_cast<char>(Host::kFreshBlockByte)))
      << "writable bytes, not zeros";
  EXPECT_EQ(host.Call<host::MemoryBlock>("NewBlock", -1).addr, 0u);
  // This string is built by the test itself, outside any plug-in call. Without the unlock below it
  // would be reported as leaked, like the "stray" one in the table of breaches.
  const host::String built = host::String{
      reinterpret_cast<Address>(fake::Get<fake::BuildString>("REALBuildString")("xy", 2))};
  EXPECT_EQ(host.Encoding(built), Host::kNewStringEncoding) << "the host's own default, not 0";
  fake::Get<fake::Unlock1>("REALUnlockString")(reinterpret_cast<void*>(built.addr));
  EXPECT_FALSE(host.IsLive(built.addr));
}

}  // namespace
