/*
 * Reads the basic tokens of the server's grammar from a cursor, each taking its bytes off the
 * front on success. A token without its own terminator, such as a number or an atom, is complete
 * only when a byte that cannot belong to it is in view, so a run touching the end of the input
 * answers more. Text variants first read the raw token and then check it as UTF-8. Byte and text
 * results are views into the input, apart from the INBOX name, so the input must outlive them. The
 * core namespace exposes some tokens to callers without a cursor.
 */
#include "integrations/mail_protocol/core.h"

#include <limits>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "integrations/mail_protocol/grammar.h"

namespace tovu::integrations::mail_protocol {
namespace grammar {
namespace {

// Bytes from 0x7F up pass here; the text tokens check for valid UTF-8 afterwards.
bool atom_char(unsigned char b) {
  if (b < 0x20) return false;
  switch (b) {
    case ' ': case '(': case ')': case '{': case '"': case '%': case '*': case '\\': case ']':
      return false;
    default:
      return true;
  }
}
bool astring_char(unsigned char b) { return b == ']' || atom_char(b); }
bool tag_char(unsigned char b) { return b != '+' && astring_char(b); }

bool ascii_letter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
unsigned char lower(unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + 32 : b; }

// One or more bytes of a class; a run that reaches the end may go on.
template <class Pred>
St run_of(Cur& c, Pred pred, std::string_view& out) {
  std::size_t n = 0;
  while (n < c.in.size() && pred(static_cast<unsigned char>(c.in[n]))) ++n;
  // "INB" at the end may be the start of "INBOX", so this test comes before the one for an empty
  // run.
  if (n == c.in.size()) return more(c);
  if (n == 0) return fail(c, "expected a token");
  out = c.in.substr(0, n);
  c.in.remove_prefix(n);
  return St::ok;
}

St utf8(Cur& c, std::string_view value) {
  return text::is_valid_utf8(value) ? St::ok : fail(c, "not UTF-8");
}

template <class Int>
St digits(Cur& c, Int& out) {
  std::size_t n = 0;
  Int value = 0;
  bool overflow = false;
  while (n < c.in.size() && c.in[n] >= '0' && c.in[n] <= '9') {
    const Int digit = static_cast<Int>(c.in[n] - '0');
    // Checks before multiplying whether the next step passes the maximum. For 32 bits, 4294967296
    // arrives at its last digit with 429496729, above (4294967295 - 6) / 10 = 429496728, so it
    // overflows; with a last digit of 5 the limit is 429496729 and the value fits. The loop runs
    // on so that the end of the digits is found first.
    if (value > (std::numeric_limits<Int>::max() - digit) / 10) overflow = true;
    value = value * 10 + digit;
    ++n;
  }
  if (n == c.in.size()) return more(c);
  if (n == 0) return fail(c, "expected a number");
  if (overflow) return fail(c, "number out of range");
  out = value;
  c.in.remove_prefix(n);
  return St::ok;
}

}  // namespace

St byte(Cur& c, char expected) {
  if (c.in.empty()) return more(c);
  if (c.in[0] != expected) return fail(c, "unexpected byte");
  c.in.remove_prefix(1);
  return St::ok;
}

St keyword(Cur& c, std::string_view word) {
  const std::size_t n = std::min(word.size(), c.in.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto want = static_cast<unsigned char>(word[i]);
    const auto got = static_cast<unsigned char>(c.in[i]);
    // Letters match in either case, other bytes exactly. A mismatch in the bytes at hand fails at
    // once, even when the word is not yet complete: "NX" is no NIL, while "NI" asks for one more
    // byte.
    if (ascii_letter(want) ? lower(want) != lower(got) : want != got) return fail(c, "keyword");
  }
  if (n < word.size()) return more(c, word.size() - n);
  c.in.remove_prefix(word.size());
  return St::ok;
}

St sp(Cur& c) { return byte(c, ' '); }

St crlf(Cur& c) {
  if (c.in.empty()) return more(c, 2);
  if (c.in[0] != '\r') return fail(c, "expected CR LF");
  if (c.in.size() == 1) return more(c, 1);
  if (c.in[1] != '\n') return fail(c, "expected CR LF");
  c.in.remove_prefix(2);
  return St::ok;
}

St nil(Cur& c) { return keyword(c, "NIL"); }

St number(Cur& c, std::uint32_t& out) { return digits(c, out); }
St number64(Cur& c, std::uint64_t& out) { return digits(c, out); }

St quoted(Cur& c, Bytes& out) {
  TOVU_MP_TRY(byte(c, '"'));
  std::size_t i = 0;
  while (i < c.in.size()) {
    if (c.in[i] == '\\') {
      // An escaped byte cannot close the string. The jump may pass the end of the input, in which
      // case the loop stops and more bytes are asked for.
      i += 2;
      continue;
    }
    if (c.in[i] == '"') {
      out = c.in.substr(0, i);
      c.in.remove_prefix(i + 1);
      return St::ok;
    }
    ++i;
  }
  return more(c);
}

St literal(Cur& c, Bytes& out) {
  TOVU_MP_TRY(byte(c, '{'));
  std::uint32_t count = 0;
  TOVU_MP_TRY(number(c, count));
  TOVU_MP_TRY(byte(c, '}'));
  TOVU_MP_TRY(crlf(c));
  // The hint is the exact shortfall: "{5}", CR LF and "hel" ask for 2 more bytes.
  if (c.in.size() < count) return more(c, count - c.in.size());
  out = c.in.substr(0, count);
  c.in.remove_prefix(count);
  return St::ok;
}

St string(Cur& c, Bytes& out) {
  const St s = attempt(c, [&](Cur& t) { return quoted(t, out); });
  if (s != St::fail) return s;
  return literal(c, out);
}

St astring(Cur& c, Bytes& out) {
  if (c.in.empty()) return more(c);
  // NIL has no special meaning here: unquoted, it is read as an ordinary three-letter token.
  if (astring_char(static_cast<unsigned char>(c.in[0]))) return run_of(c, astring_char, out);
  return string(c, out);
}

St atom(Cur& c, Text& out) {
  TOVU_MP_TRY(run_of(c, atom_char, out));
  return utf8(c, out);
}

St nstring(Cur& c, std::optional<Bytes>& out) {
  // NIL goes first, and a lone "N" already answers more, since neither a quoted string nor a
  // literal can begin with that letter.
  const St s = attempt(c, [](Cur& t) { return nil(t); });
  if (s == St::ok) {
    out.reset();
    return s;
  }
  if (s == St::more) return s;
  Bytes value;
  TOVU_MP_TRY(string(c, value));
  out = value;
  return St::ok;
}

St nstring_utf8(Cur& c, std::optional<Text>& out) {
  TOVU_MP_TRY(nstring(c, out));
  return out ? utf8(c, *out) : St::ok;
}

St quoted_text(Cur& c, Text& out) {
  TOVU_MP_TRY(quoted(c, out));
  return utf8(c, out);
}
St string_text(Cur& c, Text& out) {
  TOVU_MP_TRY(string(c, out));
  return utf8(c, out);
}
St astring_text(Cur& c, Text& out) {
  TOVU_MP_TRY(astring(c, out));
  return utf8(c, out);
}

St mailbox(Cur& c, Text& out) {
  TOVU_MP_TRY(astring_text(c, out));
  // A spelling such as "inbox" becomes the one constant, so the name compares equal however the
  // server wrote it.
  if (text::equals_ignoring_ascii_case(out, "INBOX")) out = "INBOX";
  return St::ok;
}

St flag(Cur& c, Text& out) {
  if (c.in.empty()) return more(c);
  if (c.in[0] != '\\') return atom(c, out);
  std::size_t n = 1;
  while (n < c.in.size() && atom_char(static_cast<unsigned char>(c.in[n]))) ++n;
  if (n == c.in.size()) return more(c);
  out = c.in.substr(0, n);
  c.in.remove_prefix(n);
  return utf8(c, out);
}

St permanent_flag(Cur& c, Text& out) {
  const std::string_view start = c.in;
  // Tried before flag, which would stop after the backslash because "*" is not an atom character.
  const St s = attempt(c, [](Cur& t) { return keyword(t, "\\*"); });
  if (s == St::ok) {
    out = start.substr(0, 2);
    return s;
  }
  if (s == St::more) return s;
  return flag(c, out);
}

St flag_list(Cur& c, std::vector<Text>& out) {
  TOVU_MP_TRY(byte(c, '('));
  out.clear();
  TOVU_MP_TRY(maybe_items(c, into(out, flag)));
  return byte(c, ')');
}

St tag(Cur& c, Text& out) {
  TOVU_MP_TRY(run_of(c, tag_char, out));
  return utf8(c, out);
}

St status_word(Cur& c, ResponseStatus& out) {
  static constexpr std::pair<std::string_view, ResponseStatus> kWords[] = {
      {"OK", ResponseStatus::Ok}, {"NO", ResponseStatus::No}, {"BAD", ResponseStatus::Bad},
      {"PREAUTH", ResponseStatus::PreAuth}, {"BYE", ResponseStatus::Bye}};
  for (const auto& [word, status] : kWords) {
    // Words may share a first letter: "B" answers more at BAD, and "BY" fails there and goes on to
    // BYE.
    const St s = attempt(c, [&](Cur& t) { return keyword(t, word); });
    if (s == St::ok) {
      out = status;
      return s;
    }
    if (s == St::more) return s;
  }
  return fail(c, "expected a status");
}

}  // namespace grammar

namespace core {

using grammar::Cur;
using grammar::run;

ParseOutcome<std::string_view> nil(std::string_view input) {
  return run<std::string_view>(input, [&](Cur& c, std::string_view& out) {
    const auto s = grammar::nil(c);
    // The consumed prefix, so the answer keeps the server's spelling, such as "nil".
    out = input.substr(0, input.size() - c.in.size());
    return s;
  });
}
ParseOutcome<std::uint32_t> number(std::string_view input) {
  return run<std::uint32_t>(input, [](Cur& c, std::uint32_t& out) { return grammar::number(c, out); });
}
ParseOutcome<Bytes> string(std::string_view input) {
  return run<Bytes>(input, [](Cur& c, Bytes& out) { return grammar::string(c, out); });
}
ParseOutcome<Bytes> astring(std::string_view input) {
  return run<Bytes>(input, [](Cur& c, Bytes& out) { return grammar::astring(c, out); });
}
ParseOutcome<Bytes> literal(std::string_view input) {
  return run<Bytes>(input, [](Cur& c, Bytes& out) { return grammar::literal(c, out); });
}
ParseOutcome<std::optional<Bytes>> nstring(std::string_view input) {
  return run<std::optional<Bytes>>(input,
                                   [](Cur& c, std::optional<Bytes>& out) { return grammar::nstring(c, out); });
}
ParseOutcome<std::optional<Text>> nstring_utf8(std::string_view input) {
  return run<std::optional<Text>>(input,
                                  [](Cur& c, std::optional<Text>& out) { return grammar::nstring_utf8(c, out); });
}

}  // namespace core
}  // namespace tovu::integrations::mail_protocol
