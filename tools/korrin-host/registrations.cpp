/*
 * Puts a plug-in's registration, as the host decoded it, into short texts for one line each. The
 * functions only read their argument and keep nothing between calls. A part that is missing shows
 * as words in parentheses, not as a gap.
 */
#include "registrations.h"

#include "host/text.h"

namespace tool {

using host::NameOrPlaceholder;
using host::Plural;

std::string MethodText(const host::DecodedMethod& m) {
  std::string out =
      m.declaration.empty() ? std::string("(no declaration text)") : host::Escaped(m.declaration);
  if (!m.parsed) out += "   (does not parse)";
  if (m.function == 0) out += "   (no function)";
  return out;
}

std::string PropertyText(const host::DecodedProperty& p) {
  std::string out =
      NameOrPlaceholder(p.name) + " as " + (p.type.empty() ? "(no type)" : host::Escaped(p.type));
  // A getter of -1 marks a property read at an offset, which parameter then holds; 0 means there
  // is none.
  if (p.getter == -1)
    out += ", offset " + std::to_string(p.parameter);
  else if (p.getter == 0)
    out += ", no getter";
  else
    out += ", getter";
  return out;
}

std::string CountLine(const host::Host& h) {
  std::size_t classes = 0, extensions = 0;
  for (const host::DecodedClass& c : h.Classes()) ++(c.extension ? extensions : classes);
  return Plural(classes, "class", "classes") + ", " +
         Plural(extensions, "extension", "extensions") + ", " +
         Plural(h.GlobalMethods().size(), "global method", "global methods");
}

std::string VersionText(const host::Host& h) {
  const std::optional<std::int32_t> version = h.AnnouncedVersion();
  if (!version) return "no interface version announced";
  std::string out = "interface version " + std::to_string(*version);
  // One announcement needs no list; from two on, the count and the announced versions follow the
  // number.
  if (h.VersionAnnouncements() > 1)
    out += " (announced " + std::to_string(h.VersionAnnouncements()) +
           " times: " + host::AnnouncedVersions(h.Registered()) + ")";
  return out;
}

}  // namespace tool
