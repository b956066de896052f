// What a crash in the plug-in hit, said in the host's terms: the guarded object an access
// violation's address lies in or beside, or the service a call through null was meant for.
// Read from the current host; for crash reports, once the plug-in's code has faulted.
#pragma once

#include <string>

#include "words.h"

namespace host {

enum class Access { Read, Write, Execute, Unknown };

// "wrote 1 byte past the end of the 8-byte memory block made by newMemoryBlock during Overrun",
// "wrote into the text of the borrowed string argument 1 of Scribble" and the like, for a fault
// at `address` inside, just before or just after an object's guarded bytes (live or freed);
// empty when the address is none of theirs, or there is no current host.
std::string DescribeAccess(Address address, Access access);

// For a call through null: "the resolver answered null for \"X\" (...)", naming every service
// the plug-in was answered null for; empty when it was answered null for none.
std::string DescribeNullCall();

}  // namespace host
