// The response parser on a table of server lines: each line parsed whole,
// and fed byte by byte (every shorter prefix must ask for more, or fail the
// way the whole line fails) with the same answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "integrations/mail_protocol/body.h"
#include "integrations/mail_protocol/core.h"
#include "integrations/mail_protocol/rfc3501.h"
#include "integrations/mail_protocol/rfc5464.h"

namespace tovu::integrations::mail_protocol {
namespace {

using namespace std::string_view_literals;

using R = ParsedResponse;
using Check = std::function<void(const R&)>;

// One row of the table: the bytes of a response, whether the parser must complete it, and a check
// on the parsed value. A row with complete set to false must fail, and the test moves on before it
// reaches the check, so such rows leave it null. The line is built from a C string, so a NUL byte
// written in a row would cut it short.
struct Case {
  std::string line;
  bool complete;  // else an error
  Check check = nullptr;
};

// The outcome for a growing prefix of `line` until it stops asking for more.
ParseOutcome<R> fed_byte_by_byte(std::string_view line) {
  // Starts at the empty prefix and stops one byte short of the end; the return after the loop
  // parses the full line. For "+\r\n" the prefixes tried are "", "+" and "+\r".
  for (std::size_t n = 0; n < line.size(); ++n) {
    auto outcome = rfc3501::parse_response(line.substr(0, n));
    // An error can show before the line is whole, so the first outcome other than Incomplete is
    // the answer. The caller then compares it with the outcome for the full line.
    if (!std::holds_alternative<Incomplete>(outcome)) return outcome;
  }
  return rfc3501::parse_response(line);
}

// Gives a check the response code without making it test for presence first. A missing code is
// recorded as a failure, and the caller goes on with an empty code instead of reading an empty
// optional. ASSERT_TRUE cannot stand here, because it returns without a value.
const ResponseTextCode& code_of(const R& r) {
  EXPECT_TRUE(r.code.has_value());
  // Static, because the function returns a reference that must outlive the call.
  static const ResponseTextCode kNone;
  return r.code ? *r.code : kNone;
}

// Reaches the structure of the attribute at the given position. The default of 0 suits lines where
// BODYSTRUCTURE comes first; a line that puts UID before it needs 1. The reference points into the
// response, so it must not outlive it.
const BodyStructure& structure_of(const R& r, std::size_t index = 0) {
  return *r.attributes.at(index).structure.value();
}

// Builds the table anew on each call. The checks capture nothing and read just the response they
// are given, so rows do not depend on each other or on their order. An ASSERT inside a check
// leaves that check alone, and the loop goes on to the next row.
std::vector<Case> cases() {
  using CK = ResponseTextCode::Kind;
  using MK = MailboxDataItem::Kind;
  using FK = FetchAttribute::Kind;
  using BK = BodyStructure::Kind;
  using TK = TransferEncoding::Kind;
  return {
      {"* OK [UIDVALIDITY 7] UIDs valid\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.kind, R::Kind::Data);
         EXPECT_EQ(r.status, ResponseStatus::Ok);
         EXPECT_EQ(code_of(r).kind, CK::UidValidity);
         EXPECT_EQ(code_of(r).number, 7u);
         EXPECT_EQ(r.information, "UIDs valid");
       }},
      {"* OK [UIDVALIDITY 4294967296] UIDs valid\r\n", true,
       [](const R& r) {
         // 4294967296 is 2^32, one more than 32 bits hold, so the brackets are not read as a code.
         // The line still completes, with the bracketed part kept as plain text. An EXISTS count
         // of the same size has no text to fall back on and fails the line.
         EXPECT_FALSE(r.code);
         EXPECT_EQ(r.information, "[UIDVALIDITY 4294967296] UIDs valid");
       }},
      {"* OK [READ-WRITE]\r\n", true,
       [](const R& r) {
         EXPECT_EQ(code_of(r).kind, CK::ReadWrite);
         // Nothing follows the bracket, so the text is absent. In the next row a single space
         // follows it, and the text is present but empty; the two must stay distinct.
         EXPECT_FALSE(r.information);
       }},
      {"* OK [READ-WRITE] \r\n", true,
       [](const R& r) {
         EXPECT_EQ(code_of(r).kind, CK::ReadWrite);
         EXPECT_EQ(r.information, "");
       }},
      {"* NO [UNAVAILABLE] try later\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.status, ResponseStatus::No);
         // A code name the parser does not know is no error: the status is read and the brackets
         // stay in the text.
         EXPECT_FALSE(r.code);
         EXPECT_EQ(r.information, "[UNAVAILABLE] try later");
       }},
      // A code directly followed by text keeps the whole text.
      {"* OK [ALERT]Hi\r\n", true, [](const R& r) { EXPECT_EQ(r.information, "Hi"); }},
      {"* OK [PERMANENTFLAGS (\\Seen \\*)] Limited\r\n", true,
       [](const R& r) {
         EXPECT_EQ(code_of(r).kind, CK::PermanentFlags);
         // The backslashes belong to the flags and are kept, and "\*" is accepted in this list
         // beside real flags.
         EXPECT_EQ(code_of(r).texts, (std::vector<Text>{"\\Seen", "\\*"}));
       }},
      {"* OK [HIGHESTMODSEQ 18446744073709551615] Highest\r\n", true,
       [](const R& r) { EXPECT_EQ(code_of(r).number, 18446744073709551615ull); }},
      {"* NO [BADCHARSET (UTF-8 \"GB 2312\")] charset\r\n", true,
       [](const R& r) { EXPECT_EQ(code_of(r).texts, (std::vector<Text>{"UTF-8", "GB 2312"})); }},
      {"* OK [CAPABILITY IMAP4rev1 IDLE] ready\r\n", true,
       [](const R& r) { EXPECT_EQ(code_of(r).capabilities.size(), 2u); }},
      {"* OK [CAPABILITY IDLE] ready\r\n", true,
       [](const R& r) {
         // A capability list without IMAP4rev1 is not taken as a code, so the brackets become
         // text. The same lack in an untagged CAPABILITY response, as in "IMAP4 IDLE" below, fails
         // the line.
         EXPECT_FALSE(r.code);
         EXPECT_EQ(r.information, "[CAPABILITY IDLE] ready");
       }},
      {"* BYE Still here  \r\n", true, [](const R& r) { EXPECT_EQ(r.information, "Still here  "); }},
      {"* PREAUTH [READ-ONLY] welcome\r\n", true,
       [](const R& r) { EXPECT_EQ(r.status, ResponseStatus::PreAuth); }},
      {"* CAPABILITY IMAP4rev1 IDLE AUTH=XOAUTH2\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.kind, R::Kind::Capabilities);
         ASSERT_EQ(r.capabilities.size(), 3u);
         EXPECT_EQ(r.capabilities[0].kind, CapabilityItem::Kind::Imap4rev1);
         EXPECT_EQ(r.capabilities[1], (CapabilityItem{CapabilityItem::Kind::Atom, "IDLE"}));
         // The "AUTH=" prefix turns into the item's kind, and just the mechanism name is kept as
         // its text.
         EXPECT_EQ(r.capabilities[2], (CapabilityItem{CapabilityItem::Kind::Auth, "XOAUTH2"}));
       }},
      {"* capability imap4REV1\r\n", true, [](const R& r) { EXPECT_EQ(r.capabilities.size(), 1u); }},
      {"* CAPABILITY IMAP4rev1 IDLE \r\n", false},
      {"* CAPABILITY IMAP4 IDLE\r\n", false},
      {"* 3 EXISTS\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.mailbox.kind, MK::Exists);
         EXPECT_EQ(r.mailbox.number, 3u);
       }},
      {"* 0 RECENT\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.mailbox.kind, MK::Recent);
         EXPECT_EQ(r.mailbox.number, 0u);
       }},
      {"* 7 EXPUNGE\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.kind, R::Kind::Expunge);
         // The message number sits on the response itself, not in the mailbox item that EXISTS and
         // RECENT fill.
         EXPECT_EQ(r.number, 7u);
       }},
      {"* 4294967296 EXISTS\r\n", false},
      {"* 3 EXISTS \r\n", false},
      {"* 3 EXISTS\n", false},
      {"* SEARCH\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.kind, R::Kind::IDs);
         // A search that found nothing is a complete response with an empty list, not an error.
         EXPECT_TRUE(r.ids.empty());
       }},
      {"* SEARCH 2 5\r\n", true, [](const R& r) { EXPECT_EQ(r.ids, (std::vector<std::uint32_t>{2, 5})); }},
      {"* SEARCH 2 5 \r\n", false},
      {"* FLAGS (\\Answered \\Seen $Label1)\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.mailbox.kind, MK::Flags);
         EXPECT_EQ(r.mailbox.flags, (std::vector<Text>{"\\Answered", "\\Seen", "$Label1"}));
       }},
      {"* LIST (\\HasNoChildren) \"/\" inbox\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.mailbox.kind, MK::List);
         EXPECT_EQ(r.mailbox.delimiter, "/");
         // INBOX is matched in any case and stored in capitals; other names, such as "Work" in the
         // next row, keep their spelling.
         EXPECT_EQ(r.mailbox.mailbox, "INBOX");
       }},
      {"* LSUB () NIL Work\r\n", true,
       [](const R& r) {
         // LSUB shares the kind of LIST, so the parsed value does not tell which of the two the
         // server sent.
         EXPECT_EQ(r.mailbox.kind, MK::List);
         EXPECT_TRUE(r.mailbox.flags.empty());
         // A NIL delimiter is absent, which differs from an empty string.
         EXPECT_FALSE(r.mailbox.delimiter);
         EXPECT_EQ(r.mailbox.mailbox, "Work");
       }},
      {"* LIST () \".\" \xE5\x8F\x91\xE7\xA5\xA8\r\n", true,
       [](const R& r) { EXPECT_EQ(r.mailbox.mailbox, "\xE5\x8F\x91\xE7\xA5\xA8"); }},
      {"* LIST () \".\" \xE5\x8F\r\n", false},
      {"* LIST () \".\" {4}\r\nWork\r\n", true, [](const R& r) { EXPECT_EQ(r.mailbox.mailbox, "Work"); }},
      {"* STATUS blurdybloop (MESSAGES 231 UIDNEXT 44292)\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.mailbox.kind, MK::Status);
         EXPECT_EQ(r.mailbox.mailbox, "blurdybloop");
         // Must be fatal, because the next line indexes the list. The same guard stands before
         // other indexed reads in this table.
         ASSERT_EQ(r.mailbox.status.size(), 2u);
         EXPECT_EQ(r.mailbox.status[1], (MailboxStatusItem{MailboxStatusItem::Kind::UidNext, 44292}));
       }},
      {"* STATUS INBOX (HIGHESTMODSEQ 9 UIDVALIDITY 1 UNSEEN 0 RECENT 2)\r\n", true,
       [](const R& r) {
         // Items keep the order in which the server wrote them, so HIGHESTMODSEQ is first here.
         EXPECT_EQ(r.mailbox.status[0], (MailboxStatusItem{MailboxStatusItem::Kind::HighestModSeq, 9}));
       }},
      {"* STATUS blurdybloop ()\r\n", false},
      {"+\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.kind, R::Kind::Continue);
         EXPECT_FALSE(r.code);
         // A bare "+" carries no text, and neither does "+ " in the next row. That differs from a
         // status line, where a space after the code gives an empty text.
         EXPECT_FALSE(r.information);
       }},
      {"+ \r\n", true, [](const R& r) { EXPECT_FALSE(r.information); }},
      {"+Ready\r\n", true, [](const R& r) { EXPECT_EQ(r.information, "Ready"); }},
      {"+ eyJzdGF0dXMiOiI0MDAifQ==\r\n", true,
       [](const R& r) { EXPECT_EQ(r.information, "eyJzdGF0dXMiOiI0MDAifQ=="); }},
      {"* OK\r\n", false},
      {"A1 OK\r\n", false},
      {"A1 OK done\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.kind, R::Kind::Done);
         EXPECT_EQ(r.tag, "A1");
         EXPECT_EQ(r.status, ResponseStatus::Ok);
         EXPECT_EQ(r.information, "done");
       }},
      {"a]2 NO [TRYCREATE] no such mailbox\r\n", true,
       [](const R& r) {
         // A tag may hold "]", but not "+": "A+1" below fails.
         EXPECT_EQ(r.tag, "a]2");
         EXPECT_EQ(code_of(r).kind, CK::TryCreate);
       }},
      {"A+1 OK done\r\n", false},
      {"A1 BAD \xFF\r\n", false},
      {"* ENABLED CONDSTORE\r\n", false},
      {"* 12 FETCH (UID 42 RFC822.SIZE 1024 FLAGS (\\Seen))\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.kind, R::Kind::Fetch);
         // 12 is the message's number in the mailbox, while the UID of 42 arrives as an attribute
         // of its own. Attributes keep the order of the line.
         EXPECT_EQ(r.number, 12u);
         ASSERT_EQ(r.attributes.size(), 3u);
         EXPECT_EQ(r.attributes[0].kind, FK::Uid);
         EXPECT_EQ(r.attributes[0].number, 42u);
         EXPECT_EQ(r.attributes[1].kind, FK::Rfc822Size);
         EXPECT_EQ(r.attributes[1].number, 1024u);
         EXPECT_EQ(r.attributes[2].flags, (std::vector<Text>{"\\Seen"}));
       }},
      {"* 12 FETCH (UID 42 X-GM-MSGID 1)\r\n", false},
      {"* 12 FETCH ()\r\n", false},
      {"* 1 FETCH (MODSEQ (624140003) INTERNALDATE \"17-Jul-1996 02:44:25 -0700\")\r\n", true,
       [](const R& r) {
         // The parentheses around the MODSEQ value are part of its syntax and do not reach the
         // number.
         EXPECT_EQ(r.attributes[0].number, 624140003u);
         EXPECT_EQ(r.attributes[1].internal_date, "17-Jul-1996 02:44:25 -0700");
       }},
      {"* 1 FETCH (INTERNALDATE NIL)\r\n", false},
      {"* 1 FETCH (RFC822.HEADER  {5}\r\nab\r\nc UID 9)\r\n", true,
       [](const R& r) {
         // The literal is taken by its count: "a", "b", CR, LF and "c" make 5 bytes. The line
         // break inside it therefore does not end the response, and UID is read right after it.
         // The two spaces before the literal are accepted as well.
         EXPECT_EQ(r.attributes[0].data, "ab\r\nc");
         EXPECT_EQ(r.attributes[1].number, 9u);
       }},
      {"* 1 FETCH (RFC822 NIL RFC822.TEXT \"a\\\"b\")\r\n", true,
       [](const R& r) {
         EXPECT_FALSE(r.attributes[0].data);
         // The backslash stays in the data: the quoted string is cut at its closing quote but not
         // unescaped.
         EXPECT_EQ(r.attributes[1].data, "a\\\"b");
       }},
      {"* 2 FETCH (BODY[] <0> {5}\r\nhello)\r\n", false},
      {"* 2 FETCH (BODY[]<0> {5}\r\nhello)\r\n", true,
       [](const R& r) {
         const auto& s = r.attributes[0].section;
         // Empty brackets mean the whole message, shown as an absent section. The offset <0> must
         // touch the bracket; the row above puts a space there and fails.
         EXPECT_FALSE(s.section);
         EXPECT_EQ(s.index, 0u);
         EXPECT_EQ(s.data, "hello");
       }},
      {"* 2 FETCH (BODY[1.2.MIME] NIL BODY[HEADER.FIELDS (FROM SUBJECT)] \"x\" BODY[TEXT] NIL)\r\n", true,
       [](const R& r) {
         // The leading numbers form the part path, here 1 then 2, and the word after them is the
         // kind. MIME needs such a path, so "BODY[MIME]" below fails.
         EXPECT_EQ(r.attributes[0].section.section, (BodySectionPath{{1, 2}, MessageSectionKind::Mime}));
         // The field names are read but not kept, so HEADER.FIELDS gives the same path as a plain
         // HEADER.
         EXPECT_EQ(r.attributes[1].section.section, (BodySectionPath{{}, MessageSectionKind::Header}));
         EXPECT_EQ(r.attributes[2].section.section, (BodySectionPath{{}, MessageSectionKind::Text}));
         EXPECT_FALSE(r.attributes[2].section.data);
       }},
      {"* 2 FETCH (BODY[MIME] NIL)\r\n", false},
      {"* 3 FETCH (ENVELOPE (\"Mon, 7 Feb 1994\" \"=?gb2312?B?suLK1A==?=\" ((\"A\" NIL \"a\" \"x.org\")(NIL NIL "
       "\"b\" \"x.org\")) NIL NIL ((NIL NIL \"c\" \"x.org\") (NIL NIL \"d\" \"x.org\")) NIL NIL NIL \"<1@x>\"))\r\n",
       true,
       [](const R& r) {
         const Envelope& e = **r.attributes[0].envelope;
         // Encoded words pass through as written; this parser does not decode them.
         EXPECT_EQ(e.subject, "=?gb2312?B?suLK1A==?=");
         // These two addresses touch each other, while the two in the "to" list have a space
         // between them. Both forms must read as two addresses.
         EXPECT_EQ(e.from->size(), 2u);
         EXPECT_FALSE(e.sender);
         EXPECT_EQ(e.to->size(), 2u);
         EXPECT_EQ((*e.to)[1].mailbox, "d");
         EXPECT_EQ(e.message_id, "<1@x>");
       }},
      // Body structures.
      {"* 4 FETCH (BODYSTRUCTURE (\"text\" \"PLAIN\" (\"CHARSET\" \"UTF-8\") NIL NIL \"7BIT\" 1152 23))\r\n", true,
       [](const R& r) {
         const BodyStructure& b = structure_of(r);
         EXPECT_EQ(b.kind, BK::Text);
         // The type was sent as "text" and is stored in capitals, so callers can compare it
         // without regard to case.
         EXPECT_EQ(b.common.ty.ty, "TEXT");
         EXPECT_EQ(b.common.ty.subtype, "PLAIN");
         EXPECT_EQ(b.common.ty.params, (Params{{"CHARSET", "UTF-8"}}));
         EXPECT_EQ(b.other.transfer_encoding.kind, TK::SevenBit);
         EXPECT_EQ(b.other.octets, 1152u);
         EXPECT_EQ(b.lines, 23u);
         // The line stops after the 23 lines, so the optional fields that may follow are absent
         // rather than an error.
         EXPECT_FALSE(b.other.md5);
         EXPECT_FALSE(b.common.disposition);
         EXPECT_FALSE(b.extension);
       }},
      {"* 4 FETCH (BODYSTRUCTURE (\"TEXT\" \"HTML\" NIL NIL NIL \"Quoted-Printable\" 10 1))\r\n", true,
       [](const R& r) { EXPECT_EQ(structure_of(r).other.transfer_encoding.kind, TK::QuotedPrintable); }},
      {"* 4 FETCH (BODYSTRUCTURE (\"TEXT\" \"PLAIN\" NIL NIL NIL \"X-UUENCODE\" 10 1))\r\n", true,
       [](const R& r) {
         // An encoding outside the known ones is kept with its name, so the body is still
         // described.
         EXPECT_EQ(structure_of(r).other.transfer_encoding,
                   (TransferEncoding{TK::Other, "X-UUENCODE"}));
       }},
      {"* 4 FETCH (BODYSTRUCTURE ((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1)(\"TEXT\" \"HTML\" NIL NIL NIL "
       "\"BASE64\" 8 1) \"ALTERNATIVE\") UID 5)\r\n",
       true,
       [](const R& r) {
         const BodyStructure& b = structure_of(r);
         EXPECT_EQ(b.kind, BK::Multipart);
         // The line holds no "MULTIPART"; the parser supplies it when a body opens with nested
         // parts. The parts must touch: the next row puts a space between them and fails.
         EXPECT_EQ(b.common.ty.ty, "MULTIPART");
         EXPECT_EQ(b.common.ty.subtype, "ALTERNATIVE");
         ASSERT_EQ(b.bodies.size(), 2u);
         EXPECT_EQ(b.bodies[1].other.transfer_encoding.kind, TK::Base64);
         // Reading UID 5 shows that the structure ended at its own closing parenthesis and took
         // nothing of what follows.
         EXPECT_EQ(r.attributes[1].number, 5u);
       }},
      {"* 4 FETCH (BODYSTRUCTURE ((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1) (\"TEXT\" \"HTML\" NIL NIL NIL "
       "\"BASE64\" 8 1) \"ALTERNATIVE\"))\r\n",
       false},
      {"* 4 FETCH (BODYSTRUCTURE (\"APPLICATION\" \"PDF\" (\"NAME\" \"a.pdf\") NIL NIL \"BASE64\" 100 NIL "
       "(\"ATTACHMENT\" (\"FILENAME\" \"a.pdf\")) NIL NIL))\r\n",
       true,
       [](const R& r) {
         const BodyStructure& b = structure_of(r);
         // Outside TEXT and nested messages no line count follows the 100 octets, so the NIL after
         // them is the MD5 and the next list is the disposition.
         EXPECT_EQ(b.kind, BK::Basic);
         EXPECT_EQ(b.common.ty.ty, "APPLICATION");
         ASSERT_TRUE(b.common.disposition);
         EXPECT_EQ(b.common.disposition->ty, "ATTACHMENT");
         EXPECT_EQ(b.common.disposition->params, (Params{{"FILENAME", "a.pdf"}}));
         EXPECT_FALSE(b.common.language);
         EXPECT_FALSE(b.common.location);
       }},
      {"* 4 FETCH (BODYSTRUCTURE (\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1 NIL NIL NIL NIL 5 6))\r\n", false},
      {"* 4 FETCH (BODYSTRUCTURE (\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1 NIL NIL (\"EN\" \"ZH\") NIL "
       "(1 \"x\" (NIL))))\r\n",
       true,
       [](const R& r) {
         const BodyStructure& b = structure_of(r);
         EXPECT_EQ(b.common.language, (std::vector<Text>{"EN", "ZH"}));
         ASSERT_TRUE(b.extension);
         EXPECT_EQ(b.extension->kind, BodyExtensionValue::Kind::List);
         // The list counts its direct members: 1, "x" and the inner list. One extension value is
         // accepted after the location; the row above sends two, 5 and 6, and fails.
         EXPECT_EQ(b.extension->list.size(), 3u);
       }},
      {"* 4 FETCH (BODYSTRUCTURE (\"message\" \"rfc822\" NIL NIL NIL \"7BIT\" 300 (NIL \"Hi\" NIL NIL NIL NIL NIL "
       "NIL NIL NIL) (\"TEXT\" \"PLAIN\" NIL NIL NIL \"8BIT\" 2 1) 9))\r\n",
       true,
       [](const R& r) {
         const BodyStructure& b = structure_of(r);
         EXPECT_EQ(b.kind, BK::Message);
         EXPECT_EQ(b.common.ty.ty, "MESSAGE");
         EXPECT_EQ(b.common.ty.subtype, "RFC822");
         EXPECT_EQ((*b.envelope)->subject, "Hi");
         // The enclosed message's body is stored as the one entry of the same list that holds the
         // parts of a multipart. Its envelope and the count of 9 lines stay on the outer
         // structure.
         ASSERT_EQ(b.bodies.size(), 1u);
         EXPECT_EQ(b.bodies[0].other.transfer_encoding.kind, TK::EightBit);
         EXPECT_EQ(b.lines, 9u);
       }},
      {"* 4 FETCH (BODYSTRUCTURE (\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1))\r\n", true,
       [](const R& r) { EXPECT_EQ(structure_of(r).kind, BK::Basic); }},
      // METADATA.
      {"* METADATA \"INBOX\" (/private/comment \"My comment\")\r\n", true,
       [](const R& r) {
         // Entries in parentheses with values make the solicited form. The bare entry names two
         // rows below make the unsolicited one, which has no values.
         EXPECT_EQ(r.mailbox.kind, MK::MetadataSolicited);
         EXPECT_EQ(r.mailbox.mailbox, "INBOX");
         EXPECT_EQ(r.mailbox.metadata, (std::vector<Metadata>{{"/private/comment", "My comment"}}));
       }},
      {"* METADATA \"INBOX\" (/private/admin \"x\")\r\n", false},
      {"* METADATA \"\" /shared/admin /shared/vendor/x/y\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.mailbox.kind, MK::MetadataUnsolicited);
         EXPECT_EQ(r.mailbox.entries, (std::vector<std::string>{"/shared/admin", "/shared/vendor/x/y"}));
       }},
      {"* METADATA \"INBOX\" (/shared/comment NIL)\r\n", true,
       [](const R& r) { EXPECT_FALSE(r.mailbox.metadata.at(0).value); }},
      {"* METADATA \"INBOX\" /shared/vendor\r\n", false},
      {"* METADATA INBOX /shared/admin\r\n", false},
      // Recorded from Dovecot 2.3 by a raw session (CONDSTORE enabled, imap_metadata = yes).
      {"* OK [CAPABILITY IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE LITERAL+ AUTH=PLAIN AUTH=LOGIN "
       "AUTH=XOAUTH2] Dovecot (Debian) ready.\r\n",
       true,
       [](const R& r) {
         EXPECT_EQ(code_of(r).kind, CK::Capabilities);
         EXPECT_EQ(code_of(r).capabilities.size(), 10u);
         EXPECT_EQ(r.information, "Dovecot (Debian) ready.");
       }},
      {"* STATUS INBOX (MESSAGES 1 RECENT 1 UIDNEXT 2 UIDVALIDITY 1798384586 UNSEEN 1 HIGHESTMODSEQ 3)\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.mailbox.kind, MK::Status);
         ASSERT_EQ(r.mailbox.status.size(), 6u);
         EXPECT_EQ(r.mailbox.status[3], (MailboxStatusItem{MailboxStatusItem::Kind::UidValidity, 1798384586}));
         EXPECT_EQ(r.mailbox.status[5], (MailboxStatusItem{MailboxStatusItem::Kind::HighestModSeq, 3}));
       }},
      {"* OK [HIGHESTMODSEQ 3] Highest\r\n", true,
       [](const R& r) {
         EXPECT_EQ(code_of(r).kind, CK::HighestModSeq);
         EXPECT_EQ(code_of(r).number, 3u);
       }},
      {"* OK [PERMANENTFLAGS ()] Read-only mailbox.\r\n", true,
       [](const R& r) {
         EXPECT_EQ(code_of(r).kind, CK::PermanentFlags);
         // An empty list is still a code: the mailbox lets no flag be changed permanently, which
         // is different from the server not saying.
         EXPECT_TRUE(code_of(r).texts.empty());
       }},
      {"e OK [READ-ONLY] Examine completed (0.001 + 0.000 + 0.001 secs).\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.kind, R::Kind::Done);
         EXPECT_EQ(r.tag, "e");
         EXPECT_EQ(code_of(r).kind, CK::ReadOnly);
       }},
      {"* 1 FETCH (UID 1 FLAGS (\\Recent) MODSEQ (3) RFC822.SIZE 21 INTERNALDATE \"27-Dec-2026 15:16:26 +0000\")\r\n",
       true,
       [](const R& r) {
         ASSERT_EQ(r.attributes.size(), 5u);
         EXPECT_EQ(r.attributes[2].kind, FK::ModSeq);
         EXPECT_EQ(r.attributes[2].number, 3u);
         EXPECT_EQ(r.attributes[4].internal_date, "27-Dec-2026 15:16:26 +0000");
       }},
      {"* 1 FETCH (UID 1 BODYSTRUCTURE (\"text\" \"plain\" (\"charset\" \"us-ascii\") NIL NIL \"7bit\" 6 1 NIL NIL NIL NIL) "
       "BODY[HEADER]<0> {15}\r\nSubject: hi\r\n\r\n)\r\n",
       true,
       [](const R& r) {
         ASSERT_EQ(r.attributes.size(), 3u);
         // The structure is the second attribute, after UID, hence index 1.
         EXPECT_EQ(structure_of(r, 1).other.octets, 6u);
         EXPECT_EQ(r.attributes[2].section.index, 0u);
         // "Subject: hi" is 11 bytes and the two line breaks add 4, which makes the announced 15.
         // The parenthesis after them closes the attribute list.
         EXPECT_EQ(r.attributes[2].section.data, "Subject: hi\r\n\r\n");
       }},
      // Dovecot names the mailbox as an atom; only the quoted form is read here.
      {"* METADATA INBOX (/private/comment {5}\r\nhello /shared/nothing NIL)\r\n", false},
      {"* METADATA \"INBOX\" (/private/comment {5}\r\nhello /shared/comment NIL)\r\n", true,
       [](const R& r) {
         EXPECT_EQ(r.mailbox.kind, MK::MetadataSolicited);
         // The literal ends after 5 bytes with no mark of its own, so the space that follows must
         // be read as the separator before the next entry.
         EXPECT_EQ(r.mailbox.metadata,
                   (std::vector<Metadata>{{"/private/comment", "hello"}, {"/shared/comment", std::nullopt}}));
       }},
      {"* OK Still here\r\n", true, [](const R& r) { EXPECT_EQ(r.information, "Still here"); }},
      {"* BYE Logging out\r\n", true, [](const R& r) { EXPECT_EQ(r.status, ResponseStatus::Bye); }},
  };
}

TEST(ParseResponse, TableWholeAndByteByByte) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.line);
    const auto whole = rfc3501::parse_response(c.line);
    const auto fed = fed_byte_by_byte(c.line);
    // Compares which alternative each outcome holds. It must be fatal, because std::get on the fed
    // outcome below throws if the two differ.
    ASSERT_EQ(whole.index(), fed.index());
    if (!c.complete) {
      EXPECT_TRUE(std::holds_alternative<Failed>(whole));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<Complete<R>>(whole));
    const auto& done = std::get<Complete<R>>(whole);
    // Each good row is exactly one response, so bytes left over mean the parser stopped too early.
    EXPECT_TRUE(done.rest.empty());
    EXPECT_EQ(done.value, std::get<Complete<R>>(fed).value);
    if (c.check) c.check(done.value);
  }
}

TEST(ParseResponse, IncompleteBuffersAndTheRest) {
  // Each of these is a valid beginning, so the parser must ask for more and not fail. "* OK ready"
  // lacks just its line break, and the last one has 2 of the 3 bytes of its literal.
  for (std::string_view partial : {"", "*", "* ", "* OK ready", "A1 OK [UIDNEXT 5", "* 1 FETCH (BODY[] {3}\r\nab"}) {
    SCOPED_TRACE(partial);
    EXPECT_TRUE(std::holds_alternative<Incomplete>(rfc3501::parse_response(partial)));
  }
  const auto literal = rfc3501::parse_response("* 1 FETCH (BODY[] {300}\r\nab");
  ASSERT_TRUE(std::holds_alternative<Incomplete>(literal));
  EXPECT_EQ(std::get<Incomplete>(literal).hint, 298u);  // the bytes still missing

  const std::string two = "* 2 EXISTS\r\nA1 OK done\r\n";
  const auto first = rfc3501::parse_response(two);
  ASSERT_TRUE(std::holds_alternative<Complete<R>>(first));
  // Parsing goes on from what the first call left over. This works only if the rest starts right
  // after the first line break, at "A1".
  const auto second = rfc3501::parse_response(std::get<Complete<R>>(first).rest);
  ASSERT_TRUE(std::holds_alternative<Complete<R>>(second));
  EXPECT_EQ(std::get<Complete<R>>(second).value.tag, "A1");
  EXPECT_TRUE(std::get<Complete<R>>(second).rest.empty());
}

TEST(Tokens, StringsLiteralsAndNumbers) {
  const auto quoted = core::string("\"a\\\"b\" rest");
  ASSERT_TRUE(std::holds_alternative<Complete<Bytes>>(quoted));
  // The escaped quote does not end the string, and its backslash is kept.
  EXPECT_EQ(std::get<Complete<Bytes>>(quoted).value, "a\\\"b");
  EXPECT_EQ(std::get<Complete<Bytes>>(quoted).rest, " rest");

  // Two of three bytes have come, so more input can still complete it. The next two can never be
  // completed: the "+" form is not accepted, and 4294967296 does not fit in 32 bits.
  EXPECT_TRUE(std::holds_alternative<Incomplete>(core::literal("{3}\r\nab")));
  EXPECT_TRUE(std::holds_alternative<Failed>(core::literal("{3+}\r\nabc")));
  EXPECT_TRUE(std::holds_alternative<Failed>(core::literal("{4294967296}\r\n")));
  // The sv suffix keeps the NUL in the input. A plain C string would end at it and leave the
  // literal one byte in.
  const auto bytes = core::literal("{3}\r\na\0b"sv);
  ASSERT_TRUE(std::holds_alternative<Complete<Bytes>>(bytes));
  EXPECT_EQ(std::get<Complete<Bytes>>(bytes).value, "a\0b"sv);

  // The space shows that the digits are over. Without it, as in "12" below, another digit might
  // follow, so the parser must wait.
  const auto zero = core::number("007 ");
  ASSERT_TRUE(std::holds_alternative<Complete<std::uint32_t>>(zero));
  EXPECT_EQ(std::get<Complete<std::uint32_t>>(zero).value, 7u);
  EXPECT_TRUE(std::holds_alternative<Incomplete>(core::number("12")));

  const auto absent = core::nstring("nil)");
  ASSERT_TRUE(std::holds_alternative<Complete<std::optional<Bytes>>>(absent));
  EXPECT_FALSE(std::get<Complete<std::optional<Bytes>>>(absent).value);
  // The byte C3 opens a two-byte UTF-8 character, but the string closes right after it. More input
  // cannot repair that, so the result is an error and not Incomplete.
  EXPECT_TRUE(std::holds_alternative<Failed>(core::nstring_utf8("\"\xC3\"")));
  // "]" may stand inside the word, and the space ends it.
  const auto atom = core::astring("ab]c d");
  ASSERT_TRUE(std::holds_alternative<Complete<Bytes>>(atom));
  EXPECT_EQ(std::get<Complete<Bytes>>(atom).value, "ab]c");
}

TEST(BodySections, SpecsAndParts) {
  const auto part = body::section_spec("3]");
  ASSERT_TRUE(std::holds_alternative<Complete<BodySectionPath>>(part));
  // A part number without a word after it names the whole part, so the kind is empty.
  EXPECT_EQ(std::get<Complete<BodySectionPath>>(part).value, (BodySectionPath{{3}, std::nullopt}));
  const auto negated = body::section("[HEADER.FIELDS.NOT (X-A)]");
  ASSERT_TRUE(std::holds_alternative<Complete<std::optional<BodySectionPath>>>(negated));
  // The NOT is dropped along with the field names, so the path does not show that the fields were
  // excluded.
  EXPECT_EQ(std::get<Complete<std::optional<BodySectionPath>>>(negated).value,
            (BodySectionPath{{}, MessageSectionKind::Header}));
  const auto zeros = body::section_part("0.0]");
  ASSERT_TRUE(std::holds_alternative<Complete<std::vector<std::uint32_t>>>(zeros));
  // Part numbers of zero are accepted as they come; the parser does not require them to start at
  // 1.
  EXPECT_EQ(std::get<Complete<std::vector<std::uint32_t>>>(zeros).value, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_TRUE(std::holds_alternative<Failed>(body::msg_att_body_section("BODY[1.X] NIL")));
  // MIME describes a part, so the rule for whole messages refuses it, while the rule used after a
  // part number accepts it.
  EXPECT_TRUE(std::holds_alternative<Failed>(body::section_msgtext("MIME]")));
  EXPECT_TRUE(std::holds_alternative<Complete<MessageSectionKind>>(body::section_text("MIME]")));
}

TEST(Metadata, ValuesMustBeText) {
  // FF cannot occur in UTF-8, so the value is refused although its quotes are in order. The rule
  // is called directly, hence no "* " before the keyword.
  EXPECT_TRUE(std::holds_alternative<Failed>(rfc5464::resp_metadata("METADATA \"a\" (/shared/comment \"\xFF\")\r\n")));
  EXPECT_TRUE(std::holds_alternative<Failed>(rfc5464::resp_metadata("METADATA \"a\" /shared/comment?x\r\n")));
}

TEST(BodyStructure, NestingIsBounded) {
  // Wraps one text part in the given number of multiparts. A depth of 1 gives a multipart with the
  // text as its sole part, and each further step puts that inside another.
  const auto nested = [](int depth) {
    std::string structure = "(\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1)";
    for (int i = 0; i < depth; ++i) structure = "(" + structure + " \"MIXED\")";
    return "* 1 FETCH (BODYSTRUCTURE " + structure + ")\r\n";
  };
  // The limit lies somewhere from 20 to 199 levels. Input beyond it must end in an error and not
  // in Incomplete, since more bytes would not help.
  EXPECT_TRUE(std::holds_alternative<Complete<R>>(rfc3501::parse_response(nested(20))));
  EXPECT_TRUE(std::holds_alternative<Failed>(rfc3501::parse_response(nested(200))));
}

}  // namespace
}  // namespace tovu::integrations::mail_protocol
