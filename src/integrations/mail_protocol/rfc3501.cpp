/*
 * Turns the bytes of one server response into a ParsedResponse. The top-level function tries a
 * continuation, an untagged response and a tagged completion in turn; untagged and FETCH data go
 * through tables of forms, of which the first that does not fail wins. Alternatives run on a copy
 * of the cursor, so a failed one consumes nothing, whereas an incomplete answer stops the search
 * and reaches the caller. No state survives such an answer: the parse starts again from the first
 * byte once more bytes are there. Parsed text refers to the input bytes, so they must outlive the
 * result.
 */
#include "integrations/mail_protocol/rfc3501.h"

#include <utility>

#include "base/text/utf8.h"
#include "integrations/mail_protocol/grammar.h"

namespace tovu::integrations::mail_protocol {
namespace grammar {
namespace {

// Nesting bounds of body structures and body extensions; ordinary mail
// stays far below them, and deeper nesting makes the response unreadable.
constexpr int kMaxBodyDepth = 48;
constexpr int kMaxExtensionDepth = 16;

using Kind = ParsedResponse::Kind;

// --- capability data and response text ----------------------------------

St capability(Cur& c, CapabilityItem& out) {
  // The two special spellings go before the general atom, which would accept them too. An "AUTH="
  // with nothing after it fails the second form and ends as a plain atom.
  St s = attempt(c, [](Cur& t) { return keyword(t, "IMAP4rev1"); });
  if (s == St::ok) out = {CapabilityItem::Kind::Imap4rev1, {}};
  if (s != St::fail) return s;
  s = attempt(c, [&](Cur& t) {
    TOVU_MP_TRY(keyword(t, "AUTH="));
    return atom(t, out.name);
  });
  if (s == St::ok) out.kind = CapabilityItem::Kind::Auth;
  if (s != St::fail) return s;
  out.kind = CapabilityItem::Kind::Atom;
  return atom(c, out.name);
}

St capability_data(Cur& c, std::vector<CapabilityItem>& out) {
  TOVU_MP_TRY(keyword(c, "CAPABILITY"));
  out.clear();
  TOVU_MP_TRY(more_items(c, into(out, capability)));
  // IMAP4rev1 may stand at any position in the list, but a list without it fails as a whole.
  for (const auto& item : out) {
    if (item.kind == CapabilityItem::Kind::Imap4rev1) return St::ok;
  }
  return fail(c, "capabilities without IMAP4rev1");
}

St number_code(Cur& c, std::string_view word, ResponseTextCode::Kind kind, ResponseTextCode& out) {
  TOVU_MP_TRY(keyword(c, word));
  std::uint32_t n = 0;
  TOVU_MP_TRY(number(c, n));
  out.kind = kind;
  out.number = n;
  return St::ok;
}

St plain_code(Cur& c, std::string_view word, ResponseTextCode::Kind kind, ResponseTextCode& out) {
  TOVU_MP_TRY(keyword(c, word));
  out.kind = kind;
  return St::ok;
}

St bad_charset(Cur& c, ResponseTextCode& out) {
  TOVU_MP_TRY(keyword(c, "BADCHARSET"));
  out.kind = ResponseTextCode::Kind::BadCharset;
  bool present = false;
  // The charset list is optional: both "BADCHARSET" and "BADCHARSET (UTF-8)" are complete, and
  // resp_text checks the closing bracket.
  return optional_part(c, present, [&](Cur& t) {
    out.texts.clear();
    TOVU_MP_TRY(keyword(t, " ("));
    TOVU_MP_TRY(items(t, into(out.texts, astring_text)));
    return byte(t, ')');
  });
}

St permanent_flags(Cur& c, ResponseTextCode& out) {
  TOVU_MP_TRY(keyword(c, "PERMANENTFLAGS ("));
  out.kind = ResponseTextCode::Kind::PermanentFlags;
  TOVU_MP_TRY(maybe_items(c, into(out.texts, permanent_flag)));
  return byte(c, ')');
}

St response_code(Cur& c, ResponseTextCode& out) {
  using K = ResponseTextCode::Kind;
  // The plus turns each lambda into a plain function pointer; without it the elements would have
  // different types and the list could not be deduced. first_of clears the result before each
  // form, so a kind set by a failed form does not reach the next one.
  const auto alternatives = {
      +[](Cur& t, ResponseTextCode& o) { return plain_code(t, "ALERT", K::Alert, o); },
      +[](Cur& t, ResponseTextCode& o) { return bad_charset(t, o); },
      +[](Cur& t, ResponseTextCode& o) {
        o.kind = K::Capabilities;
        return capability_data(t, o.capabilities);
      },
      +[](Cur& t, ResponseTextCode& o) { return plain_code(t, "PARSE", K::Parse, o); },
      +[](Cur& t, ResponseTextCode& o) { return permanent_flags(t, o); },
      +[](Cur& t, ResponseTextCode& o) { return number_code(t, "UIDVALIDITY ", K::UidValidity, o); },
      +[](Cur& t, ResponseTextCode& o) { return number_code(t, "UIDNEXT ", K::UidNext, o); },
      +[](Cur& t, ResponseTextCode& o) { return number_code(t, "UNSEEN ", K::Unseen, o); },
      +[](Cur& t, ResponseTextCode& o) { return plain_code(t, "READ-ONLY", K::ReadOnly, o); },
      +[](Cur& t, ResponseTextCode& o) { return plain_code(t, "READ-WRITE", K::ReadWrite, o); },
      +[](Cur& t, ResponseTextCode& o) { return plain_code(t, "TRYCREATE", K::TryCreate, o); },
      +[](Cur& t, ResponseTextCode& o) {
        TOVU_MP_TRY(keyword(t, "HIGHESTMODSEQ "));
        o.kind = K::HighestModSeq;
        return number64(t, o.number);
      },
  };
  return first_of(c, out, alternatives, "unknown response code");
}

// The text runs to the first CR or LF, which stays for the caller. When a
// code was read, a space after its "]" separates it from the text and is
// dropped; any other byte there is kept as the start of the text.
St resp_text(Cur& c, std::optional<ResponseTextCode>& code, std::optional<Text>& information) {
  code.reset();
  information.reset();
  if (c.in.empty()) return more(c);
  if (c.in[0] == '[') {
    ResponseTextCode value;
    const St s = attempt(c, [&](Cur& t) {
      TOVU_MP_TRY(byte(t, '['));
      TOVU_MP_TRY(response_code(t, value));
      return byte(t, ']');
    });
    if (s == St::more) return s;
    // An unknown or malformed code is no error: the cursor is still before "[", so "[FOO] hi"
    // becomes the text as a whole, while "[ALERT] hi" gives a code and "hi".
    if (s == St::ok) code = std::move(value);
  }
  const std::size_t end = c.in.find_first_of("\r\n");
  if (end == std::string_view::npos) return more(c);
  Text text = c.in.substr(0, end);
  if (!text::is_valid_utf8(text)) return fail(c, "text is not UTF-8");
  c.in.remove_prefix(end);
  // Nothing before the line end leaves the information absent, but a lone space after a code gives
  // an empty text that is present.
  if (text.empty()) return St::ok;
  if (code && text[0] == ' ') text.remove_prefix(1);
  information = text;
  return St::ok;
}

// --- envelope --------------------------------------------------------------

St address(Cur& c, Address& out) {
  TOVU_MP_TRY(byte(c, '('));
  TOVU_MP_TRY(nstring(c, out.name));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(nstring(c, out.adl));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(nstring(c, out.mailbox));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(nstring(c, out.host));
  return byte(c, ')');
}

St address_list(Cur& c, std::optional<std::vector<Address>>& out) {
  out.reset();
  const St s = attempt(c, [](Cur& t) { return nil(t); });
  if (s != St::fail) return s;
  TOVU_MP_TRY(byte(c, '('));
  std::vector<Address> list;
  for (;;) {
    Address next;
    const St a = attempt(c, [&](Cur& t) {
      // The space between two addresses is optional, so ")(" and ") (" both separate them. Before
      // the first address no space is accepted.
      bool spaced = false;
      if (!list.empty()) {
        TOVU_MP_TRY(optional_part(t, spaced, [](Cur& u) { return sp(u); }));
      }
      return address(t, next);
    });
    if (a == St::more) return a;
    if (a == St::fail) break;
    list.push_back(std::move(next));
  }
  // "()" is refused; the absence of addresses has to be written as NIL.
  if (list.empty()) return fail(c, "empty address list");
  TOVU_MP_TRY(byte(c, ')'));
  out = std::move(list);
  return St::ok;
}

}  // namespace

St envelope(Cur& c, Envelope& out) {
  out = {};
  TOVU_MP_TRY(byte(c, '('));
  TOVU_MP_TRY(nstring(c, out.date));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(nstring(c, out.subject));
  // The order of these pointers is the order on the wire; the fields carry no names there, so
  // swapping two would silently exchange their addresses.
  for (auto* list : {&out.from, &out.sender, &out.reply_to, &out.to, &out.cc, &out.bcc}) {
    TOVU_MP_TRY(sp(c));
    TOVU_MP_TRY(address_list(c, *list));
  }
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(nstring(c, out.in_reply_to));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(nstring(c, out.message_id));
  return byte(c, ')');
}

namespace {

// --- body structure ----------------------------------------------------------

St params(Cur& c, std::optional<Params>& out) {
  out.reset();
  const St s = attempt(c, [](Cur& t) { return nil(t); });
  if (s != St::fail) return s;
  TOVU_MP_TRY(byte(c, '('));
  // Pairs gather in a local list, duplicate names included, and reach the result only after the
  // closing parenthesis, so a failure leaves the parameters absent.
  Params list;
  const auto pair = [&](Cur& t) {
    Text name, value;
    TOVU_MP_TRY(string_text(t, name));
    TOVU_MP_TRY(sp(t));
    TOVU_MP_TRY(string_text(t, value));
    list.emplace_back(name, value);
    return St::ok;
  };
  TOVU_MP_TRY(items(c, pair));
  TOVU_MP_TRY(byte(c, ')'));
  out = std::move(list);
  return St::ok;
}

St transfer_encoding(Cur& c, TransferEncoding& out) {
  using K = TransferEncoding::Kind;
  static constexpr std::pair<std::string_view, K> kWords[] = {
      {"7BIT", K::SevenBit}, {"8BIT", K::EightBit}, {"BINARY", K::Binary},
      {"BASE64", K::Base64}, {"QUOTED-PRINTABLE", K::QuotedPrintable}};
  const St s = attempt(c, [&](Cur& t) {
    TOVU_MP_TRY(byte(t, '"'));
    for (const auto& [word, kind] : kWords) {
      // The closing quote belongs to the match, so a longer word such as "7BITX" does not pass as
      // 7BIT.
      const St w = attempt(t, [&](Cur& u) {
        TOVU_MP_TRY(keyword(u, word));
        return byte(u, '"');
      });
      if (w == St::ok) out = {kind, {}};
      if (w != St::fail) return w;
    }
    return fail(t, "unlisted encoding");
  });
  if (s != St::fail) return s;
  // Any other quoted word is kept as sent, and so is a listed word that came as a literal, because
  // the table is tried only after an opening quote.
  out.kind = K::Other;
  return string_text(c, out.other);
}

St body_fields(Cur& c, ContentType& type, BodyContentSinglePart& out) {
  // These fields are positional and share one layout in text, message and basic bodies, which call
  // this after their type and subtype. The parameters go to the content type, the rest to the
  // part.
  TOVU_MP_TRY(params(c, type.params));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(nstring_utf8(c, out.id));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(nstring_utf8(c, out.description));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(transfer_encoding(c, out.transfer_encoding));
  TOVU_MP_TRY(sp(c));
  return number(c, out.octets);
}

St disposition(Cur& c, std::optional<ContentDisposition>& out) {
  out.reset();
  const St s = attempt(c, [](Cur& t) { return nil(t); });
  if (s != St::fail) return s;
  ContentDisposition value;
  TOVU_MP_TRY(byte(c, '('));
  TOVU_MP_TRY(string_text(c, value.ty));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(params(c, value.params));
  TOVU_MP_TRY(byte(c, ')'));
  out = std::move(value);
  return St::ok;
}

St language(Cur& c, std::optional<std::vector<Text>>& out) {
  out.reset();
  std::optional<Text> single;
  const St s = attempt(c, [&](Cur& t) { return nstring_utf8(t, single); });
  // One string becomes a list of one; NIL also succeeds here but leaves the result absent.
  if (s == St::ok && single) out = std::vector<Text>{*single};
  if (s != St::fail) return s;
  TOVU_MP_TRY(byte(c, '('));
  std::vector<Text> list;
  const auto item = into(list, string_text);
  TOVU_MP_TRY(items(c, item));
  TOVU_MP_TRY(byte(c, ')'));
  out = std::move(list);
  return St::ok;
}

St body_extension(Cur& c, BodyExtensionValue& out, int depth) {
  out = {};
  St s = attempt(c, [&](Cur& t) { return number(t, out.num); });
  if (s == St::ok) out.kind = BodyExtensionValue::Kind::Num;
  if (s != St::fail) return s;
  // NIL is read by this form too, giving kind Str without a value.
  s = attempt(c, [&](Cur& t) { return nstring_utf8(t, out.str); });
  if (s == St::ok) out.kind = BodyExtensionValue::Kind::Str;
  if (s != St::fail) return s;
  // Checked after the scalar forms, so numbers and strings are still read at depth 16; only a
  // further list is refused there. The outermost value has depth 0.
  if (depth >= kMaxExtensionDepth) return fail(c, "body extension nested too deeply");
  out.kind = BodyExtensionValue::Kind::List;
  TOVU_MP_TRY(byte(c, '('));
  const auto item = [&](Cur& t) {
    BodyExtensionValue value;
    TOVU_MP_TRY(body_extension(t, value, depth + 1));
    out.list.push_back(std::move(value));
    return St::ok;
  };
  TOVU_MP_TRY(items(c, item));
  return byte(c, ')');
}

// The extension data after a part's fields: md5 (single parts) or the
// parameters (multiparts), then disposition, language, location and one
// body extension, each optional on its own and introduced by a space.
template <class First>
St extension(Cur& c, BodyStructure& out, First&& first) {
  // A part that fails gives its space back, so the next one can try the same bytes. In a
  // multipart, ("inline" NIL) fails as parameters because NIL is not a string, and is then read as
  // the disposition. A NIL is taken by the first of the remaining parts, so the order of these
  // steps decides what it stands for.
  bool present = false;
  TOVU_MP_TRY(optional_part(c, present, [&](Cur& t) {
    TOVU_MP_TRY(sp(t));
    return first(t);
  }));
  TOVU_MP_TRY(optional_part(c, present, [&](Cur& t) {
    TOVU_MP_TRY(sp(t));
    return disposition(t, out.common.disposition);
  }));
  TOVU_MP_TRY(optional_part(c, present, [&](Cur& t) {
    TOVU_MP_TRY(sp(t));
    return language(t, out.common.language);
  }));
  TOVU_MP_TRY(optional_part(c, present, [&](Cur& t) {
    TOVU_MP_TRY(sp(t));
    return nstring_utf8(t, out.common.location);
  }));
  BodyExtensionValue value;
  TOVU_MP_TRY(optional_part(c, present, [&](Cur& t) {
    TOVU_MP_TRY(sp(t));
    return body_extension(t, value, 0);
  }));
  if (present) out.extension = std::move(value);
  return St::ok;
}

St single_extension(Cur& c, BodyStructure& out) {
  return extension(c, out, [&](Cur& t) { return nstring_utf8(t, out.other.md5); });
}

St body(Cur& c, BodyStructure& out, int depth);

St text_body(Cur& c, BodyStructure& out, int depth) {
  (void)depth;
  // The type must be a quoted TEXT in any letter case; the stored type is the upper-case constant.
  // When a later field fails, for example because the line count is missing, basic_body gets the
  // same bytes and can accept them as kind Basic.
  TOVU_MP_TRY(keyword(c, "\"TEXT\" "));
  out.kind = BodyStructure::Kind::Text;
  out.common.ty.ty = "TEXT";
  TOVU_MP_TRY(string_text(c, out.common.ty.subtype));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(body_fields(c, out.common.ty, out.other));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(number(c, out.lines));
  return single_extension(c, out);
}

St message_body(Cur& c, BodyStructure& out, int depth) {
  // Only this subtype has an envelope and a nested body; other MESSAGE types go on to basic_body.
  TOVU_MP_TRY(keyword(c, "\"MESSAGE\" \"RFC822\" "));
  out.kind = BodyStructure::Kind::Message;
  out.common.ty.ty = "MESSAGE";
  out.common.ty.subtype = "RFC822";
  TOVU_MP_TRY(body_fields(c, out.common.ty, out.other));
  TOVU_MP_TRY(sp(c));
  Envelope env;
  TOVU_MP_TRY(envelope(c, env));
  out.envelope = Box<Envelope>(std::move(env));
  TOVU_MP_TRY(sp(c));
  BodyStructure inner;
  TOVU_MP_TRY(body(c, inner, depth + 1));
  out.bodies.push_back(std::move(inner));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(number(c, out.lines));
  return single_extension(c, out);
}

St basic_body(Cur& c, BodyStructure& out, int depth) {
  (void)depth;
  out.kind = BodyStructure::Kind::Basic;
  TOVU_MP_TRY(string_text(c, out.common.ty.ty));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(string_text(c, out.common.ty.subtype));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(body_fields(c, out.common.ty, out.other));
  return single_extension(c, out);
}

St multipart_body(Cur& c, BodyStructure& out, int depth) {
  out.kind = BodyStructure::Kind::Multipart;
  out.common.ty.ty = "MULTIPART";
  for (;;) {
    BodyStructure part;
    const St s = attempt(c, [&](Cur& t) { return body(t, part, depth + 1); });
    if (s == St::more) return s;
    // Parts follow each other without a space, so the first byte that starts no body ends the
    // list. After the last part that is the space before the subtype, such as "MIXED".
    if (s == St::fail) break;
    out.bodies.push_back(std::move(part));
  }
  if (out.bodies.empty()) return fail(c, "multipart without parts");
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(string_text(c, out.common.ty.subtype));
  return extension(c, out, [&](Cur& t) { return params(t, out.common.ty.params); });
}

St body(Cur& c, BodyStructure& out, int depth) {
  // The outermost structure has depth 0, so depths 0 to 47 are read. Multipart and message bodies
  // pass depth + 1, which bounds the recursion.
  if (depth >= kMaxBodyDepth) return fail(c, "body structure nested too deeply");
  TOVU_MP_TRY(byte(c, '('));
  // The order matters: basic_body accepts any type string, and if it came first, a text part's
  // line count would be read as a body extension. A multipart starts with a second parenthesis,
  // where the other three forms fail.
  for (auto form : {text_body, message_body, basic_body, multipart_body}) {
    // Clears what the previous form wrote before it failed, such as a kind or a type name.
    out = {};
    const St s = attempt(c, [&](Cur& t) { return form(t, out, depth); });
    if (s == St::ok) return byte(c, ')');
    if (s == St::more) return s;
  }
  return fail(c, "unknown body form");
}

// --- fetch attributes ----------------------------------------------------------

St fetch_attribute(Cur& c, FetchAttribute& out) {
  using K = FetchAttribute::Kind;
  using Form = St (*)(Cur&, FetchAttribute&);
  // A name that begins another is told apart by the byte after it: BODY needs "[" and so lets
  // BODYSTRUCTURE through, and "RFC822 " includes the space that RFC822.SIZE lacks. The form order
  // therefore does not decide between them.
  static constexpr Form kForms[] = {
      [](Cur& t, FetchAttribute& o) {
        o.kind = K::BodySection;
        return body_section(t, o.section);
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "BODYSTRUCTURE "));
        o.kind = K::BodyStructure;
        BodyStructure structure;
        TOVU_MP_TRY(body(t, structure, 0));
        o.structure = Box<BodyStructure>(std::move(structure));
        return St::ok;
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "ENVELOPE "));
        o.kind = K::Envelope;
        Envelope env;
        TOVU_MP_TRY(envelope(t, env));
        o.envelope = Box<Envelope>(std::move(env));
        return St::ok;
      },
      // NIL has no form here: a FETCH with INTERNALDATE NIL is refused.
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "INTERNALDATE "));
        o.kind = K::InternalDate;
        std::optional<Text> date;
        TOVU_MP_TRY(nstring_utf8(t, date));
        if (!date) return fail(t, "INTERNALDATE NIL");
        o.internal_date = *date;
        return St::ok;
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "FLAGS "));
        o.kind = K::Flags;
        return flag_list(t, o.flags);
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "MODSEQ ("));
        o.kind = K::ModSeq;
        TOVU_MP_TRY(number64(t, o.number));
        return byte(t, ')');
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "RFC822 "));
        o.kind = K::Rfc822;
        return nstring(t, o.data);
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "RFC822.HEADER "));
        o.kind = K::Rfc822Header;
        bool extra = false;
        // A second space before the data is accepted; without this step, nstring would fail on it.
        TOVU_MP_TRY(optional_part(t, extra, [](Cur& u) { return sp(u); }));
        return nstring(t, o.data);
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "RFC822.SIZE "));
        o.kind = K::Rfc822Size;
        std::uint32_t n = 0;
        TOVU_MP_TRY(number(t, n));
        o.number = n;
        return St::ok;
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "RFC822.TEXT "));
        o.kind = K::Rfc822Text;
        return nstring(t, o.data);
      },
      [](Cur& t, FetchAttribute& o) {
        TOVU_MP_TRY(keyword(t, "UID "));
        o.kind = K::Uid;
        std::uint32_t n = 0;
        // Read as 32 bits and then widened: a UID of 4294967296 fails instead of being stored,
        // although the field could hold it. MODSEQ uses the full 64 bits.
        TOVU_MP_TRY(number(t, n));
        o.number = n;
        return St::ok;
      },
  };
  return first_of(c, out, kForms, "unknown FETCH attribute");
}

// --- responses ---------------------------------------------------------------

St numbered(Cur& c, std::string_view word, std::uint32_t& out) {
  // The number precedes the word, so the forms for EXISTS, RECENT, EXPUNGE and FETCH each read it
  // again from the start until the word fits.
  TOVU_MP_TRY(number(c, out));
  return keyword(c, word);
}

St mailbox_list(Cur& c, MailboxDataItem& out) {
  out.kind = MailboxDataItem::Kind::List;
  TOVU_MP_TRY(flag_list(c, out.flags));
  TOVU_MP_TRY(sp(c));
  Text delimiter;
  // A delimiter is a quoted string or NIL, and NIL leaves it absent. Backslashes stay, so a
  // delimiter sent as "\\" is stored as two bytes.
  const St s = attempt(c, [&](Cur& t) { return quoted_text(t, delimiter); });
  if (s == St::more) return s;
  if (s == St::ok) {
    out.delimiter = delimiter;
  } else {
    TOVU_MP_TRY(nil(c));
  }
  TOVU_MP_TRY(sp(c));
  return mailbox(c, out.mailbox);
}

St status_item(Cur& c, MailboxStatusItem& out) {
  using K = MailboxStatusItem::Kind;
  static constexpr std::pair<std::string_view, K> kItems[] = {
      {"HIGHESTMODSEQ ", K::HighestModSeq}, {"MESSAGES ", K::Messages}, {"RECENT ", K::Recent},
      {"UIDNEXT ", K::UidNext}, {"UIDVALIDITY ", K::UidValidity}, {"UNSEEN ", K::Unseen}};
  for (const auto& [word, kind] : kItems) {
    const St s = attempt(c, [&](Cur& t) {
      TOVU_MP_TRY(keyword(t, word));
      out.kind = kind;
      // Only HIGHESTMODSEQ may exceed 32 bits; a larger value in another item makes that item
      // fail.
      if (kind == K::HighestModSeq) return number64(t, out.value);
      std::uint32_t n = 0;
      TOVU_MP_TRY(number(t, n));
      out.value = n;
      return St::ok;
    });
    if (s != St::fail) return s;
  }
  return fail(c, "unknown status item");
}

St untagged(Cur& c, ParsedResponse& out) {
  using Form = St (*)(Cur&, ParsedResponse&);
  static constexpr Form kForms[] = {
      [](Cur& t, ParsedResponse& o) {
        o.kind = Kind::Data;
        TOVU_MP_TRY(status_word(t, o.status));
        TOVU_MP_TRY(sp(t));
        return resp_text(t, o.code, o.information);
      },
      [](Cur& t, ParsedResponse& o) {
        TOVU_MP_TRY(keyword(t, "FLAGS "));
        o.kind = Kind::MailboxData;
        o.mailbox.kind = MailboxDataItem::Kind::Flags;
        return flag_list(t, o.mailbox.flags);
      },
      [](Cur& t, ParsedResponse& o) {
        o.kind = Kind::MailboxData;
        o.mailbox.kind = MailboxDataItem::Kind::Exists;
        return numbered(t, " EXISTS", o.mailbox.number);
      },
      [](Cur& t, ParsedResponse& o) {
        TOVU_MP_TRY(keyword(t, "LIST "));
        o.kind = Kind::MailboxData;
        return mailbox_list(t, o.mailbox);
      },
      [](Cur& t, ParsedResponse& o) {
        TOVU_MP_TRY(keyword(t, "LSUB "));
        o.kind = Kind::MailboxData;
        return mailbox_list(t, o.mailbox);
      },
      [](Cur& t, ParsedResponse& o) {
        TOVU_MP_TRY(keyword(t, "STATUS "));
        o.kind = Kind::MailboxData;
        o.mailbox.kind = MailboxDataItem::Kind::Status;
        TOVU_MP_TRY(mailbox(t, o.mailbox.mailbox));
        TOVU_MP_TRY(keyword(t, " ("));
        const auto item = into(o.mailbox.status, status_item);
        TOVU_MP_TRY(items(t, item));
        return byte(t, ')');
      },
      [](Cur& t, ParsedResponse& o) {
        o.kind = Kind::MailboxData;
        o.mailbox.kind = MailboxDataItem::Kind::Recent;
        return numbered(t, " RECENT", o.mailbox.number);
      },
      [](Cur& t, ParsedResponse& o) {
        TOVU_MP_TRY(keyword(t, "SEARCH"));
        o.kind = Kind::IDs;
        // SEARCH without numbers is complete and gives an empty list, since each number brings its
        // own leading space.
        return more_items(t, into(o.ids, number));
      },
      [](Cur& t, ParsedResponse& o) {
        o.kind = Kind::Expunge;
        return numbered(t, " EXPUNGE", o.number);
      },
      [](Cur& t, ParsedResponse& o) {
        o.kind = Kind::Fetch;
        // The word includes the opening parenthesis, and items needs at least one attribute, so "1
        // FETCH ()" is refused.
        TOVU_MP_TRY(numbered(t, " FETCH (", o.number));
        const auto item = into(o.attributes, fetch_attribute);
        TOVU_MP_TRY(items(t, item));
        return byte(t, ')');
      },
      [](Cur& t, ParsedResponse& o) {
        o.kind = Kind::Capabilities;
        return capability_data(t, o.capabilities);
      },
      [](Cur& t, ParsedResponse& o) {
        o.kind = Kind::MailboxData;
        return metadata(t, o.mailbox);
      },
  };
  return first_of(c, out, kForms, "unknown untagged response");
}

St response(Cur& c, ParsedResponse& out) {
  // The first byte decides: a tag can contain neither "+" nor "*", so a continuation or untagged
  // line that fails its own form also fails as a tagged one, and the response as a whole is
  // refused.
  St s = attempt(c, [&](Cur& t) {
    out = {};
    out.kind = Kind::Continue;
    TOVU_MP_TRY(byte(t, '+'));
    bool spaced = false;
    TOVU_MP_TRY(optional_part(t, spaced, [](Cur& u) { return sp(u); }));
    TOVU_MP_TRY(resp_text(t, out.code, out.information));
    return crlf(t);
  });
  if (s != St::fail) return s;
  s = attempt(c, [&](Cur& t) {
    TOVU_MP_TRY(keyword(t, "* "));
    TOVU_MP_TRY(untagged(t, out));
    // The line end is part of the form: data left over before CR LF makes an otherwise matching
    // response fail.
    return crlf(t);
  });
  if (s != St::fail) return s;
  out = {};
  out.kind = Kind::Done;
  Text tag_text;
  TOVU_MP_TRY(tag(c, tag_text));
  // Copied, unlike the views elsewhere in the result, so the tag stays usable after the input
  // buffer is gone.
  out.tag = std::string(tag_text);
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(status_word(c, out.status));
  TOVU_MP_TRY(sp(c));
  TOVU_MP_TRY(resp_text(c, out.code, out.information));
  return crlf(c);
}

}  // namespace
}  // namespace grammar

namespace rfc3501 {

ParseOutcome<ParsedResponse> parse_response(std::string_view input) {
  // Handles one response; bytes after its CR LF are returned as the rest, ready for the next call.
  return grammar::run<ParsedResponse>(input, grammar::response);
}

}  // namespace rfc3501
}  // namespace tovu::integrations::mail_protocol
