/*
 * Reads the bracketed section of a body item, its optional origin and its data from a cursor over
 * the server's bytes. The grammar functions build on each other: body_section calls section, which
 * calls section_spec, which accepts either a message-level word or part numbers with a suffix.
 * Alternatives run through attempt, so a failed try leaves the cursor where it was, while an
 * incomplete answer ends the whole parse at once. The body namespace wraps the same functions for
 * callers that hold plain bytes.
 */
#include "integrations/mail_protocol/body.h"

#include "integrations/mail_protocol/grammar.h"

namespace tovu::integrations::mail_protocol {
namespace grammar {
namespace {

St header_list(Cur& c) {
  TOVU_MP_TRY(byte(c, '('));
  // Each name overwrites the previous one; reading them only serves to find the closing
  // parenthesis.
  Bytes name;
  TOVU_MP_TRY(items(c, [&](Cur& t) { return astring(t, name); }));
  return byte(c, ')');
}

}  // namespace

St section_msgtext(Cur& c, MessageSectionKind& out) {
  // The longest form goes first: HEADER is a prefix of HEADER.FIELDS, and matching it first would
  // leave ".FIELDS" for a caller that expects "]".
  St s = attempt(c, [](Cur& t) {
    TOVU_MP_TRY(keyword(t, "HEADER.FIELDS"));
    bool negated = false;
    TOVU_MP_TRY(optional_part(t, negated, [](Cur& u) { return keyword(u, ".NOT"); }));
    TOVU_MP_TRY(sp(t));
    return header_list(t);
  });
  if (s == St::fail) s = attempt(c, [](Cur& t) { return keyword(t, "HEADER"); });
  if (s == St::ok) out = MessageSectionKind::Header;
  if (s != St::fail) return s;
  TOVU_MP_TRY(keyword(c, "TEXT"));
  out = MessageSectionKind::Text;
  return St::ok;
}

St section_text(Cur& c, MessageSectionKind& out) {
  const St s = attempt(c, [&](Cur& t) { return section_msgtext(t, out); });
  if (s != St::fail) return s;
  TOVU_MP_TRY(keyword(c, "MIME"));
  out = MessageSectionKind::Mime;
  return St::ok;
}

St section_part(Cur& c, std::vector<std::uint32_t>& out) {
  out.clear();
  std::uint32_t n = 0;
  TOVU_MP_TRY(number(c, n));
  out.push_back(n);
  for (;;) {
    // The dot and the number are taken together or not at all. In "1.2.TEXT" the second round
    // fails at "T", so the cursor stays before ".TEXT" and section_spec can read the suffix.
    const St s = attempt(c, [&](Cur& t) {
      TOVU_MP_TRY(byte(t, '.'));
      return number(t, n);
    });
    if (s == St::more) return s;
    if (s == St::fail) return St::ok;
    out.push_back(n);
  }
}

St section_spec(Cur& c, BodySectionPath& out) {
  out = {};
  MessageSectionKind kind{};
  const St s = attempt(c, [&](Cur& t) { return section_msgtext(t, kind); });
  if (s == St::ok) out.kind = kind;
  if (s != St::fail) return s;
  TOVU_MP_TRY(section_part(c, out.parts));
  bool present = false;
  TOVU_MP_TRY(optional_part(c, present, [&](Cur& t) {
    TOVU_MP_TRY(byte(t, '.'));
    return section_text(t, kind);
  }));
  if (present) out.kind = kind;
  return St::ok;
}

St section(Cur& c, std::optional<BodySectionPath>& out) {
  TOVU_MP_TRY(byte(c, '['));
  BodySectionPath path;
  bool present = false;
  TOVU_MP_TRY(optional_part(c, present, [&](Cur& t) { return section_spec(t, path); }));
  // "[]" is a success with no path, unlike a missing bracket, which fails.
  out.reset();
  if (present) out = std::move(path);
  return byte(c, ']');
}

St body_section(Cur& c, BodySection& out) {
  out = {};
  TOVU_MP_TRY(keyword(c, "BODY"));
  TOVU_MP_TRY(section(c, out.section));
  std::uint32_t origin = 0;
  bool present = false;
  TOVU_MP_TRY(optional_part(c, present, [&](Cur& t) {
    TOVU_MP_TRY(byte(t, '<'));
    TOVU_MP_TRY(number(t, origin));
    return byte(t, '>');
  }));
  // The index is set only when "<n>" was there, which keeps origin 0 apart from no origin.
  if (present) out.index = origin;
  TOVU_MP_TRY(sp(c));
  return nstring(c, out.data);
}

}  // namespace grammar

namespace body {

using grammar::Cur;
using grammar::run;

ParseOutcome<BodySection> msg_att_body_section(std::string_view input) {
  return run<BodySection>(input, [](Cur& c, BodySection& out) { return grammar::body_section(c, out); });
}
ParseOutcome<std::optional<BodySectionPath>> section(std::string_view input) {
  return run<std::optional<BodySectionPath>>(
      input, [](Cur& c, std::optional<BodySectionPath>& out) { return grammar::section(c, out); });
}
ParseOutcome<BodySectionPath> section_spec(std::string_view input) {
  return run<BodySectionPath>(input, [](Cur& c, BodySectionPath& out) { return grammar::section_spec(c, out); });
}
ParseOutcome<MessageSectionKind> section_msgtext(std::string_view input) {
  return run<MessageSectionKind>(input,
                                 [](Cur& c, MessageSectionKind& out) { return grammar::section_msgtext(c, out); });
}
ParseOutcome<MessageSectionKind> section_text(std::string_view input) {
  return run<MessageSectionKind>(input,
                                 [](Cur& c, MessageSectionKind& out) { return grammar::section_text(c, out); });
}
ParseOutcome<std::vector<std::uint32_t>> section_part(std::string_view input) {
  return run<std::vector<std::uint32_t>>(
      input, [](Cur& c, std::vector<std::uint32_t>& out) { return grammar::section_part(c, out); });
}

}  // namespace body
}  // namespace tovu::integrations::mail_protocol
