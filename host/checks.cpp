/*
 * Classifies the host's fault sentences by their wording. One constant table holds a row per
 * check: its ID, its severity, its manual sentence and the wordings it answers to. CheckOf walks
 * the rows in order and asks Matches about each shape; the first hit decides, and the last row
 * takes what is left. The other functions hand out the table, look a row up by ID, judge an ID by
 * its family prefix or put a severity into words. The table is constant, so calls need no order,
 * but a row's place and a message's wording both decide which ID a fault gets.
 */
#include "checks.h"

#include <iterator>

namespace host {
namespace {

// Short names for the severity column. Two rows are notes, resolver.unknown-service and call.slow;
// the rest are faults.
constexpr Severity F = Severity::Fault, N = Severity::Note;

// Rows that share a word keep the more particular shape first.
constexpr Check kChecks[] = {
    // --- the registration as a whole ---
    {kPluginLoad, F, "the file loads as a plug-in (the message says why not; exit 3)", {}},
    {"registration.version-missing",
     F,
     "the plug-in announces its interface version",
     {"announces no interface version"}},
    {"registration.version-wrong",
     F,
     "the announced interface version is 5",
     {"announces interface version "}},
    {"registration.version-repeated",
     F,
     "the interface version is announced once",
     {"announces its interface version "}},
    {"registration.empty",
     F,
     "the plug-in registers a class, an extension or a global method",
     {"registers no class, no extension and no global method"}},
    {"registration.null-record",
     F,
     "no registration service is handed a null record",
     {"given a null record"}},
    {"registration.unreadable",
     F,
     "every record, list, name, type and declaration lies in readable memory",
     {"points to unreadable memory", "is not readable memory"}},
    {"registration.read-only-record",
     F,
     "a class record lies in writable memory (the host writes its data offset into it)",
     {"is read-only memory"}},
    {"registration.record-version",
     F,
     "every class record's format version is 5",
     {"the record's format version is"}},
    {"registration.count",
     F,
     "every property and method count is usable, its list not null",
     {" count * is not usable", " count is * but the list is null"}},
    {"registration.name-missing",
     F,
     "every class and property has a name, every method a declaration",
     {"the class record has no name", ": no name", "does not point to a text"}},
    {"registration.declaration-parse",
     F,
     "every method declaration parses as Name(p as T, ...) as R",
     {": expected * in \"", ": unexpected * in \"", "' appears twice in \""}},
    {"registration.unknown-type",
     F,
     "every parameter, result and property type is known",
     {"unknown type '", ": no known type"}},
    {"registration.no-function", F, "every method has a function", {"\" has no function"}},
    {"registration.getter",
     F,
     "every property has a getter or -1 (read from the data)",
     {"the getter word is neither -1 nor a function", "has neither a getter nor -1"}},
    {"registration.property-outside-data",
     F,
     "a property read from the instance data lies inside it",
     {" lie outside the ", " lies outside the "}},
    {"registration.property-twice",
     F,
     "no class has a property name twice",
     {" appears twice, at places "}},
    {"registration.class-twice", F, "no class is registered twice", {" is registered twice"}},
    {"registration.extension-data",
     F,
     "a class extension has no instance data of its own",
     {"an extension has none of its own"}},
    {"registration.extension-constructor",
     F,
     "a class extension has no constructor",
     {"the host constructs no extension"}},
    {"registration.overload-twice",
     F,
     "no two methods of one list have the same name and parameter types",
     {" are the same overload, "}},
    {"registration.late",
     F,
     "registrations are made while REALPluginMain runs (a later one is refused)",
     {" was called after REALPluginMain returned"}},
    {"thread.foreign-thread",
     F,
     "every service call comes from the thread that loaded the plug-in (another's is not served)",
     {"but the host serves only the thread that loaded the plug-in"}},
    {"resolver.null-name",
     F,
     "the resolver is asked for a readable, ended name",
     {"the resolver was asked for a null name", "the resolver was asked for a name at "}},
    {"resolver.unknown-service",
     N,
     "a service name the host doesn't offer (the plug-in's binding stays nil)",
     {"which this host does not offer"}},

    // --- ownership: what the plug-in is given and what it hands back ---
    {"ownership.borrowed-released",
     F,
     "an argument lent for the call is not released",
     {"which was only lent for the call"}},
    {"ownership.released-twice",
     F,
     "no object is released more often than referenced",
     {" was released twice"}},
    {"ownership.leaked",
     F,
     "every object the plug-in made is released or returned when the call returns",
     {"leaked: ", "left * when it returned"}},
    {"ownership.result-not-new",
     F,
     "an object result is new, not an argument or older object",
     {"which existed before the call: a result must be new"}},
    {"ownership.result-references",
     F,
     "an object result holds exactly one reference",
     {" references; a new result holds exactly 1"}},
    {"ownership.result-kind",
     F,
     "an object result is of the declared kind",
     {"returned * where a * was declared"}},
    {"ownership.result-dead",
     F,
     "an object result is a live object of this host",
     {"returned *, which is not a live object of this host"}},
    {"ownership.freed-early",
     F,
     "no object is freed while the host still holds it",
     {" was freed while the test still held "}},

    // --- objects: the host's records ---
    {"object.count-word",
     F,
     "only the host writes an object's reference count word",
     {"the reference count word of "}},
    {"object.record-changed",
     F,
     "the host's records (objects, class records, the data offset) stay as the host wrote them",
     {" was changed behind the host's back", " lies before the instance data",
      "changed after registration", "the data offset word of class "}},

    // --- service calls ---
    {"service.nil-argument",
     F,
     "a service that needs an object is not handed nil",
     {": given nil for a "}},
    {"service.foreign-object",
     F,
     "a service is handed objects of this host only",
     {" is not an object of this host"}},
    {"service.dead-object",
     F,
     "a service is not handed an object already freed",
     {", which was already freed"}},
    {"service.wrong-kind",
     F,
     "a service is handed an object of the kind it takes",
     {": given * where a "}},
    {"service.bad-argument",
     F,
     "REALBuildString gets a usable length and readable bytes",
     {"REALBuildString: negative length", "REALBuildString: null bytes with length",
      "REALBuildString: the * are not readable memory"}},
    {"service.host-failed",
     F,
     "a service call the host itself could not complete",
     {": the host failed"}},

    // --- results ---
    {"result.boolean-byte",
     F,
     "a boolean result or property is the byte 0 or 1",
     {" as a boolean: only 0 and 1 are booleans", " holds the byte "}},
    {kResultModel,
     F,
     "a result, and every argument after the call, is what the method's model expects (the soak's "
     "models, of KorrinPlugin)",
     {}},

    // --- the run: every entry called ---
    {kCallCrash,
     F,
     "the call returns instead of crashing (the entry's other calls are not made)",
     {"crashed during "}},
    {kCallTimeout, F, "the call returns within --timeout-ms", {"did not return within "}},
    {kCallSlow, N, "the call takes at most half of --timeout-ms", {"took * of the limit"}},
    {kCallRefused, F, "the host could make the call as declared", {"the host refused the call"}},

    {"host.other", F, "a fault the host found that no other check names", {}},
};

// Looks for the parts of a shape one after another, anywhere in the text. With "returned * where a
// * was declared" and the text "Twice returned a string where a picture was declared", it finds
// "returned ", then " where a " behind it, then " was declared" behind that, and answers true.
// Letter case counts.
bool Matches(std::string_view text, std::string_view shape) {
  // Slots of a row's four shapes that aren't filled are empty. Without this test the loop below
  // would be skipped and an empty shape would match any text, so the first row, which has no
  // shapes, would claim every fault.
  if (shape.empty()) return false;
  std::size_t at = 0;
  while (!shape.empty()) {
    const std::size_t star = shape.find('*');
    // Without a star left, substr(0, npos) takes the whole rest of the shape as the last part.
    const std::string_view part = shape.substr(0, star);
    // The leftmost place is enough: it leaves the longest rest for the parts that follow, so no
    // other place could succeed where this one fails.
    const std::size_t found = text.find(part, at);
    if (found == std::string_view::npos) return false;
    // Searching on from behind the part keeps the parts in order and stops two of them from
    // sharing characters.
    at = found + part.size();
    // A star at the end leaves an empty shape, which ends the loop: "a*" matches just what "a"
    // matches.
    shape = star == std::string_view::npos ? std::string_view() : shape.substr(star + 1);
  }
  return true;
}

}  // namespace

// The span views a static table, so it and the texts in it stay valid as long as the program runs.
std::span<const Check> Checks() { return kChecks; }

// Compares the ID exactly, letter case included. The pointer leads into the static table, so the
// caller must not free it.
const Check* FindCheck(std::string_view id) {
  for (const Check& c : kChecks)
    if (c.id == id) return &c;
  // An unknown ID gives null, unlike CheckOf, which has a row for any sentence.
  return nullptr;
}

// Tries rows from the top, and the shapes of a row from the left. Since the first match wins, a
// new row with a broad shape can take sentences from the rows below it. Rows without shapes, such
// as plugin.load and result.model, are never found here; their findings have to name the ID
// themselves.
const Check& CheckOf(std::string_view fault) {
  for (const Check& c : kChecks)
    for (std::string_view shape : c.shapes)
      if (Matches(fault, shape)) return c;
  // The fallback is found by its place, not its ID: host.other must stay the last row, and a new
  // check goes above it.
  return kChecks[std::size(kChecks) - 1];
}

// Decides by the family before the dot, so a new check gets its answer from the ID it is given:
// registration.count is the plug-in's, call.crash is the entry's. A new family that concerns the
// whole plug-in has to be added to this list.
bool OfThePluginAsAWhole(std::string_view id) {
  // The dot belongs to the prefix, so that a family whose name merely begins with one of these
  // words is not taken for it.
  for (std::string_view family : {"plugin.", "registration.", "resolver.", "thread."})
    if (id.substr(0, family.size()) == family) return true;
  // host.other ends here too, so a fault that no row knows is not counted as the plug-in's as a
  // whole.
  return false;
}

// Tests for Note alone: a severity added to the enum would read "fault" until it gets a case here.
std::string_view SeverityName(Severity s) { return s == Severity::Note ? "note" : "fault"; }

}  // namespace host
