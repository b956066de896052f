/*
 * Turns a declaration's text into its name, parameters and result type. Lexer cuts the text into
 * tokens that are views of it, and ParseDeclaration walks them from left to right with one token
 * of lookahead, copying what it keeps. It checks the grammar alone: whether a type exists is asked
 * separately, through IsKnownType. The case helpers serve both the parser and the rest of the
 * host.
 */
#include "declaration.h"

#include "declared_types.h"
#include "text.h"

namespace host {
namespace {

// Blank and tab are the whitespace; a line break is a character that starts no token and fails the
// parse.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }
// Plain ASCII ranges, independent of the locale. Bytes of non-ASCII letters fall outside them.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Tokens are identifiers and the single characters ( ) ,
class Lexer {
 public:
  // Keeps a view, not a copy: the text must outlive the lexer and the tokens it returns.
  explicit Lexer(std::string_view text) : text_(text) {}

  // Next token, or "" at the end. A character that starts no token sets `bad_`.
  std::string_view Next() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return {};
    const std::size_t start = pos_;
    const char c = text_[pos_];
    if (c == '(' || c == ')' || c == ',') {
      ++pos_;
    } else if (IsIdentStart(c)) {
      while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
    } else {
      // The position stays on the bad character, so pos() can name its offset and further calls
      // stop at the same place.
      bad_ = true;
      return {};
    }
    return text_.substr(start, pos_ - start);
  }
  // Restores the flag as well as the position, so that looking ahead leaves no trace; the Next
  // that follows sets the flag again if the character is bad.
  std::string_view Peek() {
    const std::size_t saved = pos_;
    const bool savedBad = bad_;
    const std::string_view token = Next();
    pos_ = saved;
    bad_ = savedBad;
    return token;
  }
  bool bad() const { return bad_; }
  std::size_t pos() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool bad_ = false;
};

// The first character is enough, because Next returns whole tokens. The word "as" passes too: it
// is not reserved and can be a name or a type.
bool IsIdentifier(std::string_view token) { return !token.empty() && IsIdentStart(token[0]); }
bool IsAs(std::string_view token) { return EqualsIgnoringCase(token, "as"); }

}  // namespace

// Changes A to Z and leaves other bytes alone, so UTF-8 text keeps its bytes and its length.
std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ToLower(a) == ToLower(b);
}

// Expects lower case: "Integer" is not found, "integer" is. A class of the plug-in gives false.
bool IsKnownType(std::string_view lowerCasedType) {
  return FindDeclaredType(lowerCasedType) != nullptr;
}

std::optional<Declaration> ParseDeclaration(std::string_view text, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<Declaration> {
    // The shapes of registration.declaration-parse in the checks table rely on this " in " before
    // the quoted text; change both together.
    if (why) *why = std::move(reason) + " in " + Quoted(text);
    return std::nullopt;
  };
  Lexer lex(text);
  Declaration decl;

  const std::string_view name = lex.Next();
  if (!IsIdentifier(name)) return fail("expected a method name at the start");
  decl.name = std::string(name);

  // A type after "as": one identifier.
  auto readType = [&](std::string& out) -> bool {
    // On failure the caller's string stays as it was.
    const std::string_view type = lex.Next();
    if (!IsIdentifier(type)) return false;
    out = ToLower(type);
    return true;
  };

  // The parentheses are optional, so the token is only looked at: in "Name as Type" the "as" must
  // remain for the result below. "Name()" and "Name" give the same empty list.
  if (lex.Peek() == "(") {
    lex.Next();
    if (lex.Peek() == ")") {
      lex.Next();
    } else {
      // Leaves by ")" or by a failure. After a comma a name must follow, so "F(a as integer,)"
      // fails with "expected a parameter name".
      for (;;) {
        const std::string_view param = lex.Next();
        if (!IsIdentifier(param)) return fail("expected a parameter name");
        if (!IsAs(lex.Next()))
          return fail("expected 'as' after parameter '" + std::string(param) + "'");
        std::string type;
        if (!readType(type))
          return fail("expected the type of parameter '" + std::string(param) + "'");
        // Compared before the parameter is added, or it would meet itself. Case doesn't count:
        // "F(a as integer, A as double)" is refused.
        for (const auto& [existing, unused] : decl.params)
          if (EqualsIgnoringCase(existing, param))
            return fail("parameter '" + std::string(param) + "' appears twice");
        decl.params.emplace_back(std::string(param), std::move(type));
        const std::string_view sep = lex.Next();
        if (sep == ")") break;
        if (sep != ",")
          return fail("expected ',' or ')' after parameter '" + std::string(param) + "'");
      }
    }
  }

  std::string_view token = lex.Next();
  if (IsAs(token)) {
    if (!readType(decl.result)) return fail("expected the result type after 'as'");
    token = lex.Next();
  }
  // Must come before the next test, because a bad character also yields an empty token and would
  // pass for the end of the text. "Name as Integer;" fails here with offset 15.
  if (lex.bad()) return fail("unexpected character at offset " + std::to_string(lex.pos()));
  // Text left over after a complete declaration, as the second word of "Foo Bar".
  if (!token.empty()) return fail("unexpected '" + std::string(token) + "'");
  return decl;
}

}  // namespace host
