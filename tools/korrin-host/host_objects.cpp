/*
 * Turns a word typed for an argument into a host value of a declared type, or tells whether the
 * word would do. Both public functions run the same parser, ValueOf, with `make` on or off, so a
 * check accepts and refuses words by the same rules as the making. The type is sought among the
 * host's declared types, then among the plug-in's classes. An object written as KIND:WORD sends
 * WORD through the parser again with KIND as its type. A refusal is nullopt, with the reason in
 * `why` when that is not null.
 */
#include "host_objects.h"

#include "arguments.h"
#include "output.h"

namespace tool {

namespace {

// MakeValue, or with `make` false its check alone: the word is read all the same, but every
// object comes back nil and nothing is made.
std::optional<host::Value> ValueOf(host::Host& h, std::string_view type, std::string_view word,
                                   const ArgumentOptions& options, bool make, std::string* why) {
  const bool nil = IsNil(word);
  // Classes and pictures have no contents a word could spell, so only these two words pass; the
  // caller then uses `nil` to tell them apart.
  auto newOrNil = [&](const char* what) -> bool {
    if (nil || word == "new") return true;
    if (why) *why = QuotedWord(word) + " is no " + what + ": write new or nil";
    return false;
  };
  const host::DeclaredType* declared = host::FindDeclaredType(type);
  if (!declared) {
    // An extension is refused like an unknown type, since there is nothing to construct for it.
    if (const host::DecodedClass* c = h.FindClass(type); c && !c->extension) {
      if (!newOrNil(c->name.c_str())) return std::nullopt;
      return host::Value{nil || !make ? host::Instance{} : h.NewInstance(c->name, options.refs)};
    }
    if (why) *why = "korrin-host cannot make a value of type '" + std::string(type) + "'";
    return std::nullopt;
  }
  switch (declared->kind) {
    case host::ObjectKind::None:
      // `make` plays no part for plain values: both modes parse the word and return the result.
      switch (declared->passing) {
        case host::Passing::Integer:
          if (auto v = ParseInteger(word, why)) return host::Value{*v};
          return std::nullopt;
        case host::Passing::Real:
          if (auto v = ParseDouble(word, why)) return host::Value{*v};
          return std::nullopt;
        default:
          if (auto v = ParseBoolean(word, why)) return host::Value{*v};
          return std::nullopt;
      }
    case host::ObjectKind::String:
      if (nil) return host::Value{host::String{}};
      // Parsed even for a check, so that a malformed word is refused before a call is attempted.
      if (auto bytes = ParseText(word, why))
        return host::Value{make ? h.NewString(*bytes, options.encoding, options.refs)
                                : host::String{}};
      return std::nullopt;
    case host::ObjectKind::MemoryBlock:
      if (nil) return host::Value{host::MemoryBlock{}};
      if (auto bytes = ParseHexBytes(word, why))
        return host::Value{make ? h.NewMemoryBlock(*bytes, options.refs) : host::MemoryBlock{}};
      return std::nullopt;
    case host::ObjectKind::FolderItem:
      // A path is not validated here, so every word is accepted and `why` stays untouched.
      if (nil || !make) return host::Value{host::FolderItem{}};
      return host::Value{h.NewFolderItem(Unquote(word), options.refs)};
    case host::ObjectKind::Picture:
      if (!newOrNil("picture")) return std::nullopt;
      return host::Value{nil || !make ? host::Picture{} : h.NewPicture(options.refs)};
    default:
      break;
  }
  // An object: nil, new, or KIND:WORD with KIND an object type other than object itself.
  if (nil) return host::Value{host::Object{}};
  if (word == "new") return host::Value{make ? h.NewObject(options.refs) : host::Object{}};
  const std::size_t colon = word.find(':');
  const std::string kind = host::ToLower(word.substr(0, colon));
  const host::DeclaredType* inner = host::FindDeclaredType(kind);
  // A null `inner` passes when there is a colon: the kind may be a class of the plug-in, which the
  // nested call looks up. Refusing object as a kind keeps object:object:new from nesting.
  if (colon == std::string_view::npos || (inner && (inner->kind == host::ObjectKind::None ||
                                                    inner->kind == host::ObjectKind::Object))) {
    if (why)
      *why = QuotedWord(word) +
             " is no object: write nil, new, or KIND:VALUE with KIND string, memoryblock, "
             "folderitem, picture or a class of the plug-in";
    return std::nullopt;
  }
  std::optional<host::Value> value = ValueOf(h, kind, word.substr(colon + 1), options, make, why);
  if (!value) return std::nullopt;
  // Rewraps the typed handle as a plain object at the same address. The branch for 0 is there
  // because the visitor must compile for every alternative of the value, numbers included.
  const host::Address address = std::visit(
      [](const auto& x) -> host::Address {
        if constexpr (requires { x.addr; })
          return x.addr;
        else
          return 0;
      },
      *value);
  return host::Value{host::Object{address}};
}

}  // namespace

std::optional<host::Value> MakeValue(host::Host& h, std::string_view type, std::string_view word,
                                     const ArgumentOptions& options, std::string* why) {
  return ValueOf(h, type, word, options, true, why);
}

// Default options suffice, as references and encoding are used only when an object is made.
bool WordFits(host::Host& h, std::string_view type, std::string_view word, std::string* why) {
  return ValueOf(h, type, word, ArgumentOptions{}, false, why).has_value();
}

}  // namespace tool
