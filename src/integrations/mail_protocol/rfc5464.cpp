/*
 * Reads a METADATA response by passing one cursor through small readers. `metadata` tries the
 * parenthesised pairs first and falls back to bare entry names only when that attempt fails. Both
 * forms take their names through `entry`, so the same name rules hold for each, and
 * `resp_metadata` runs this grammar on a buffer of its own.
 */
#include "integrations/mail_protocol/rfc5464.h"

#include <string>

#include "base/text/utf8.h"
#include "integrations/mail_protocol/grammar.h"

namespace tovu::integrations::mail_protocol {
namespace grammar {
namespace {

// CR and bytes above 0x7F lie outside the range, so they end a run of path bytes. The slash is
// excluded because it separates components.
bool path_byte(unsigned char b) { return b >= 0x1A && b <= 0x7F && b != '%' && b != '*' && b != '/'; }

// The checks on an entry name. "/vendor" must be followed by "/" and a path
// byte; an entry that ends right after "/vendor" is refused here.
const char* entry_fault(std::string_view entry) {
  std::string_view rest = entry;
  bool shared = false;
  if (rest.starts_with("/private")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("/shared")) {
    rest.remove_prefix(7);
    shared = true;
  } else {
    return "Entry Name doesn't start with /private or /shared";
  }
  // /admin is tried only under /shared, so "/private/admin" falls through to the refusal below.
  if (shared && rest.starts_with("/admin")) {
    rest.remove_prefix(6);
  } else if (rest.starts_with("/comment")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("/vendor") && rest.size() > 8 && rest[7] == '/' &&
             path_byte(static_cast<unsigned char>(rest[8]))) {
    // Removes "/vendor" but leaves its slash for the loop: "/shared/vendor/x" is "/x" here.
    rest.remove_prefix(7);
  } else {
    return "Entry name is not continued with /admin, /vendor or /comment";
  }
  // What follows the prefix must start with a slash, so "/private/comment/a" passes while
  // "/private/commentary" leaves "ary" and is refused.
  while (!rest.empty()) {
    if (rest[0] == ' ' || rest[0] == '\r') return nullptr;
    if (rest[0] != '/') return "Entry name path is corrupted";
    rest.remove_prefix(1);
    while (!rest.empty() && path_byte(static_cast<unsigned char>(rest[0]))) rest.remove_prefix(1);
  }
  return nullptr;
}

St entry(Cur& c, std::string& out) {
  Bytes name;
  TOVU_MP_TRY(astring(c, name));
  if (const char* fault = entry_fault(name)) return fail(c, fault);
  if (!text::is_valid_utf8(name)) return fail(c, "not UTF-8");
  out = std::string(name);
  return St::ok;
}

// A value that is not UTF-8 is refused: values are kept as text.
St value(Cur& c, std::optional<std::string>& out) {
  std::optional<Bytes> bytes;
  TOVU_MP_TRY(nstring(c, bytes));
  // Clears any earlier value, so NIL ends as an absent value, distinct from an empty string.
  out.reset();
  if (!bytes) return St::ok;
  if (!text::is_valid_utf8(*bytes)) return fail(c, "not UTF-8");
  out = std::string(*bytes);
  return St::ok;
}

St pair(Cur& c, Metadata& out) {
  TOVU_MP_TRY(entry(c, out.entry));
  TOVU_MP_TRY(sp(c));
  return value(c, out.value);
}

}  // namespace

St metadata(Cur& c, MailboxDataItem& out) {
  out = {};
  TOVU_MP_TRY(keyword(c, "METADATA "));
  TOVU_MP_TRY(quoted_text(c, out.mailbox));
  TOVU_MP_TRY(sp(c));
  const St s = attempt(c, [&](Cur& t) {
    TOVU_MP_TRY(byte(t, '('));
    TOVU_MP_TRY(items(t, into(out.metadata, pair)));
    return byte(t, ')');
  });
  if (s == St::ok) out.kind = MailboxDataItem::Kind::MetadataSolicited;
  // Incomplete input returns here as well, since more bytes may still finish the pairs; only a
  // real failure selects the other form.
  if (s != St::fail) return s;
  // Pairs read before the failure may already be in the list.
  out.metadata.clear();
  out.kind = MailboxDataItem::Kind::MetadataUnsolicited;
  return items(c, into(out.entries, entry));
}

}  // namespace grammar

namespace rfc5464 {

ParseOutcome<MailboxDataItem> resp_metadata(std::string_view input) {
  return grammar::run<MailboxDataItem>(
      input, [](grammar::Cur& c, MailboxDataItem& out) { return grammar::metadata(c, out); });
}

}  // namespace rfc5464
}  // namespace tovu::integrations::mail_protocol
