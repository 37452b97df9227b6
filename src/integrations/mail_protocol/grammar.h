// The machinery the parser modules share (not for other callers): a cursor
// over the remaining bytes, the three answers, and the tokens in cursor form.
//
// An element called on a cursor either consumes a prefix and answers ok,
// or answers more (the bytes ended before it could decide; the cursor holds
// the hint) or fail. After more or fail the cursor's position is not
// meaningful: alternatives and optional parts run on a copy (`attempt`).
#ifndef TOVU_INTEGRATIONS_MAIL_PROTOCOL_GRAMMAR_H_
#define TOVU_INTEGRATIONS_MAIL_PROTOCOL_GRAMMAR_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "integrations/mail_protocol/types.h"

namespace tovu::integrations::mail_protocol::grammar {

enum class St { ok, more, fail };

struct Cur {
  std::string_view in;
  std::size_t hint = 1;
  std::string_view fail_at;
  std::string_view kind;
};

inline St more(Cur& c, std::size_t hint = 1) {
  c.hint = hint;
  return St::more;
}
inline St fail(Cur& c, std::string_view kind) {
  c.fail_at = c.in;
  c.kind = kind;
  return St::fail;
}

#define TOVU_MP_TRY(...)                          \
  do {                                            \
    if (const auto s_ = (__VA_ARGS__); s_ != ::tovu::integrations::mail_protocol::grammar::St::ok) \
      return s_;                                  \
  } while (0)

St byte(Cur& c, char expected);

// Runs `f` on a copy of the cursor; only ok moves the cursor.
template <class F>
St attempt(Cur& c, F&& f) {
  Cur t = c;
  const St s = f(t);
  if (s == St::ok) {
    c.in = t.in;
  } else {
    c.hint = t.hint;
    c.fail_at = t.fail_at;
    c.kind = t.kind;
  }
  return s;
}

// An optional part: a failure leaves it absent (`present` false, nothing
// consumed), an incomplete answer propagates.
template <class F>
St optional_part(Cur& c, bool& present, F&& f) {
  const St s = attempt(c, f);
  present = s == St::ok;
  return s == St::more ? St::more : St::ok;
}

// `element (SP element)*` after the first element: stops before the first
// space that no element follows.
template <class F>
St more_items(Cur& c, F&& element) {
  for (;;) {
    const std::size_t before = c.in.size();
    const St s = attempt(c, [&](Cur& t) {
      TOVU_MP_TRY(byte(t, ' '));
      return element(t);
    });
    if (s == St::more) return s;
    if (s == St::fail || c.in.size() == before) return St::ok;
  }
}

// An element that appends what `parse(cursor, value)` reads to `list`.
template <class T, class Parse>
auto into(std::vector<T>& list, Parse parse) {
  return [&list, parse](Cur& c) {
    T value{};
    TOVU_MP_TRY(parse(c, value));
    list.push_back(std::move(value));
    return St::ok;
  };
}

// The first of `forms` that does not fail, each run on a fresh value.
template <class T, class Forms>
St first_of(Cur& c, T& out, const Forms& forms, std::string_view fault) {
  for (const auto& form : forms) {
    out = {};
    const St s = attempt(c, [&](Cur& t) { return form(t, out); });
    if (s != St::fail) return s;
  }
  return fail(c, fault);
}

// `element (SP element)*`: one or more.
template <class F>
St items(Cur& c, F&& element) {
  TOVU_MP_TRY(element(c));
  return more_items(c, element);
}

// Zero or more: a first element that fails leaves the list empty.
template <class F>
St maybe_items(Cur& c, F&& element) {
  bool present = false;
  TOVU_MP_TRY(optional_part(c, present, element));
  return present ? more_items(c, element) : St::ok;
}

St keyword(Cur& c, std::string_view word);
St sp(Cur& c);
St crlf(Cur& c);
St nil(Cur& c);
St number(Cur& c, std::uint32_t& out);
St number64(Cur& c, std::uint64_t& out);
St quoted(Cur& c, Bytes& out);
St literal(Cur& c, Bytes& out);
St string(Cur& c, Bytes& out);
St astring(Cur& c, Bytes& out);
St atom(Cur& c, Text& out);
St nstring(Cur& c, std::optional<Bytes>& out);
St nstring_utf8(Cur& c, std::optional<Text>& out);
St quoted_text(Cur& c, Text& out);
St string_text(Cur& c, Text& out);
St astring_text(Cur& c, Text& out);
St mailbox(Cur& c, Text& out);
St flag(Cur& c, Text& out);
St flag_list(Cur& c, std::vector<Text>& out);
St permanent_flag(Cur& c, Text& out);
St tag(Cur& c, Text& out);
St status_word(Cur& c, ResponseStatus& out);
St envelope(Cur& c, Envelope& out);
St section_msgtext(Cur& c, MessageSectionKind& out);  // body.cpp
St section_text(Cur& c, MessageSectionKind& out);
St section_part(Cur& c, std::vector<std::uint32_t>& out);
St section_spec(Cur& c, BodySectionPath& out);
St section(Cur& c, std::optional<BodySectionPath>& out);
St body_section(Cur& c, BodySection& out);
St metadata(Cur& c, MailboxDataItem& out);   // rfc5464.cpp

template <class T, class F>
ParseOutcome<T> run(std::string_view input, F&& f) {
  Cur c;
  c.in = input;
  T value{};
  switch (f(c, value)) {
    case St::ok:
      return Complete<T>{c.in, std::move(value)};
    case St::more:
      return Incomplete{c.hint};
    case St::fail:
      break;
  }
  return Failed{c.fail_at, c.kind};
}

}  // namespace tovu::integrations::mail_protocol::grammar

#endif  // TOVU_INTEGRATIONS_MAIL_PROTOCOL_GRAMMAR_H_
