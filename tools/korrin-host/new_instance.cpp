// new: constructs an instance of a class of the plug-in and reads every property as the host
// would.
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "host/text.h"
#include "output.h"
#include "registrations.h"
#include "show.h"
#include "time_limit.h"

namespace tool {
namespace {

// Whether the host can read the property of class `c`; if not, why.
bool Readable(const host::Host& h, const host::DecodedClass& c, const host::DecodedProperty& p,
              std::string* why) {
  // The getter field has three cases: 0 is none, -1 means the value lies in the instance data at
  // offset `parameter`, and anything else is a function to call.
  if (p.getter == 0) {
    *why = "no getter to call";
    return false;
  }
  if (p.getter != -1) return true;
  const std::size_t width = host::PropertyWidth(h.Registered(), p);
  // Only a property read straight from the data has bounds to check; a width of 0 leaves nothing
  // to compare and passes.
  if (width == 0 || host::PropertyInsideData(p, width, c.dataSize)) return true;
  *why = "its " + std::to_string(width) + " bytes at offset " + std::to_string(p.parameter) +
         " lie outside the instance data";
  return false;
}

// Picks the C++ type to read from the declared type, matched in lower case. A type the host's
// table lacks gives a text in place of a value, and the property is not read.
std::string ReadProperty(host::Host& h, host::Instance inst, const host::DecodedProperty& p) {
  const host::DeclaredType* type = host::FindDeclaredType(host::ToLower(p.type));
  if (!type) return "(korrin-host cannot read a property of type " + host::Escaped(p.type) + ")";
  switch (type->kind) {
    case host::ObjectKind::None:
      switch (type->passing) {
        case host::Passing::Integer:
          return FormatInteger(h.Property<std::int32_t>(inst, p.name));
        case host::Passing::Real:
          return FormatDouble(h.Property<double>(inst, p.name));
        default:
          return FormatBoolean(h.Property<bool>(inst, p.name));
      }
    case host::ObjectKind::String:
      return DescribeValue(h, h.Property<host::String>(inst, p.name));
    case host::ObjectKind::MemoryBlock:
      return DescribeValue(h, h.Property<host::MemoryBlock>(inst, p.name));
    case host::ObjectKind::FolderItem:
      return DescribeValue(h, h.Property<host::FolderItem>(inst, p.name));
    case host::ObjectKind::Picture:
      return DescribeValue(h, h.Property<host::Picture>(inst, p.name));
    default:
      return DescribeValue(h, h.Property<host::Object>(inst, p.name));
  }
}

}  // namespace

int New(Session& s) {
  host::Host& h = s.host;
  s.NoteRegistrationFaults();
  const std::string& name = s.commandLine.words[2];
  // Words 0 and 1 are the command and the plug-in, so the class is the third; the caller must have
  // made sure it is there.
  const host::DecodedClass* c = h.FindClass(name);
  if (!c) {
    std::string known;
    for (const host::DecodedClass& k : h.Classes())
      if (!k.extension && !k.name.empty()) known += (known.empty() ? "" : ", ") + k.name;
    throw BadInput(
        "no class named " + name + " is registered" +
        (known.empty() ? std::string(" (the plug-in registers no class)") : "; classes: " + known));
  }
  if (c->extension)
    throw BadInput(c->name +
                   " is a class extension: there is nothing to construct (call its methods with "
                   "--on)");

  // Lives to the end of the function, while Begin and End bracket each stretch in which the
  // plug-in's code may run.
  CallTimeLimit limit(s);
  // With a phase set, a crash outside both images is put down to the plug-in; EndPhase comes
  // before the tool prints its own results.
  s.Phase("constructing a " + c->name);
  ArmFailures(s);
  limit.Begin("the constructor of " + c->name, "");
  const host::Instance inst = h.NewInstance(c->name);
  limit.End();
  const host::Address data = h.InstanceData(inst);
  // A negative size counts as 0, which also keeps the view over the data below from getting a huge
  // length.
  const std::int32_t size = std::max(c->dataSize, 0);
  s.EndPhase();
  Out(c->name + ": a new instance, " +
      host::Plural(static_cast<std::size_t>(size), "byte", "bytes") +
      " of instance data at offset " + std::to_string(data - inst.addr));
  s.Phase("reading the properties of " + c->name);
  for (const host::DecodedProperty& p : c->properties) {
    std::string where = p.getter == -1 ? "offset " + std::to_string(p.parameter) : "getter";
    if (p.getter == 0) where = "no getter";
    // The host is asked even so: it records the fault.
    limit.Begin("the getter of " + c->name + "." + host::NameOrPlaceholder(p.name), "");
    std::string value = ReadProperty(h, inst, p);
    limit.End();
    // Judged after the read, and replaces whatever the read returned, so a value from a missing
    // getter or from outside the data is not shown as real.
    if (std::string why; !Readable(h, *c, p, &why)) value = "unreadable: " + why;
    Out("  " + host::NameOrPlaceholder(p.name) + " as " + host::Escaped(p.type) + " (" + where +
        ") = " + value);
    Flush();  // a crash in the next getter loses nothing
  }
  s.EndPhase();
  // A view of the live instance, not a copy: the dump shows the data as it stands after the
  // getters ran.
  const std::string_view bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  // Sixteen bytes to a row, the last cut short by substr: 20 bytes give +0000 with 16 and +0010
  // with 4. No data gives no rows.
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    char offset[24];
    std::snprintf(offset, sizeof offset, "%04zX", at);
    Out(std::string("  data +") + offset + ": " + FormatHexBytes(bytes.substr(at, 16)));
  }
  // The accounting is checked last, so it covers the constructor and the property reads alike.
  return ReportFaults(h.CheckAccounting()) ? kExitFaults : kExitOk;
}

}  // namespace tool
