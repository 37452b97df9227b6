// Choosing a message's text parts and decoding them to plain text.
#include "integrations/mail/body.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "integrations/mail_protocol/rfc3501.h"

namespace tovu::integrations::mail::body {
namespace {

using mail_protocol::Complete;
using mail_protocol::ParsedResponse;

// The section is fixed at {1}, as the decoding tests don't look at it. The size is the one the
// server declares, not the length of the text handed in, and the gap between the two matters in
// the truncation test.
TextPart part(std::string encoding, std::optional<std::string> charset, std::uint32_t size, bool html = false) {
  return TextPart{{1}, std::move(encoding), std::move(charset), size, html};
}

// Folds success and failure into one string so that a table can hold both in one column. The
// "error: " prefix keeps a message apart from decoded text. The mime argument comes last here to
// allow a default, while decode_text_part takes it before the text.
std::string decoded(const TextPart& p, std::string_view text, std::string_view mime = "") {
  const auto result = decode_text_part(p, mime, text);
  return result ? *result : "error: " + result.error().message;
}

TEST(DecodeTextPart, CharsetsAndTransferEncodings) {
  struct Case {
    std::string_view name;
    TextPart part;
    std::string_view mime;
    std::string_view text;
    std::string_view expected;
  };
  // No row declares a size above the length of its text, so none counts as cut and none gets the
  // truncation note. In the latin1 row 0x80 becomes the euro sign and 0x85 the ellipsis, as in
  // windows-1252, while 0x81 stays a control character and goes. In the MIME row the structure
  // says 7bit and utf-8, but "xOO6ww==" is base64 for the bytes C4 E3 BA C3, which are 你好 in
  // gb2312: both header fields must win for the row to pass.
  const Case cases[] = {
      {"gb2312 holding GBK-only characters", part("8bit", "gb2312", 6), "", "\xC4\xE3\xBA\xC3\x81\x40", "你好丂"},
      {"latin1 bytes 0x80 to 0x9F", part("8bit", "ISO-8859-1", 3), "", "\x80\x85\x81", "€…"},
      {"a replacement label", part("7bit", "iso-2022-kr", 3), "", "abc", "error: invalid charset data"},
      {"ISO-2022-JP", part("7bit", "iso-2022-jp", 8), "", "\x1B$B$3$s\x1B(B", "こん"},
      {"Big5", part("8bit", "big5", 4), "", "\xA4\xA4\xA4\xE5", "中文"},
      {"an unknown label", part("7bit", "x-klingon", 3), "", "abc", "error: unsupported charset"},
      {"malformed bytes", part("8bit", "utf-8", 2), "", "\xC3(", "error: invalid charset data"},
      {"a charset with a quote", part("7bit", "utf\"8", 1), "", "a", "error: invalid charset"},
      {"an unknown transfer encoding", part("x-uuencode", std::nullopt, 1), "", "a",
       "error: unsupported transfer encoding"},
      {"no charset at all is UTF-8", part("base64", std::nullopt, 8), "", "5L2g5aW9", "你好"},
      {"the MIME header wins over the structure",
       part("7bit", "utf-8", 8),
       "Content-Type: text/plain; charset=gb2312\r\nContent-Transfer-Encoding: BASE64\r\n\r\n", "xOO6ww==", "你好"},
      {"quoted-printable soft breaks", part("quoted-printable", "utf-8", 17), "", "caf=C3=A9 =\r\nlatte",
       "café latte"},
      {"stray base64 bytes are skipped", part("base64", "utf-8", 7), "", "aGk*=\r\n", "hi"},
      {"control characters go, tab and line breaks stay", part("8bit", "utf-8", 10), "",
       "a\x01\tb\r\nc\x7F\xC2\x85", "a\tb\r\nc"},
      {"HTML parts become text", part("7bit", "utf-8", 23, true), "", "<p>Hi&nbsp;<b>there</b>", "Hi there"},
  };
  for (const Case& c : cases) {
    // The expectation below doesn't stop the loop, so several rows can fail in one run; the trace
    // tells which.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoded(c.part, c.text, c.mime), c.expected);
  }
}

// A part counts as cut when its declared size is larger than the text at hand: 5000 against a few
// bytes here. Only then is a damaged end forgiven. In the base64 case "aGVs" and "bG8g" give "hel"
// and "lo ", and the three characters "d29" are dropped because a group needs four.
TEST(DecodeTextPart, PartsCutAtTheLimitAreRepaired) {
  const std::string note = "\n[Body excerpt truncated.]";
  // Base64 loses its white space and its last incomplete group.
  EXPECT_EQ(decoded(part("base64", "utf-8", 5000), "aGVs\r\nbG8g\r\nd29"), "hello " + note);
  // A cut UTF-8 character at the end is dropped, not refused.
  EXPECT_EQ(decoded(part("8bit", "utf-8", 5000), "ab\xE4\xBD"), "ab" + note);
  // The same four bytes with a declared size of 3 are not cut, so the incomplete character is an
  // error instead of being trimmed.
  EXPECT_EQ(decoded(part("8bit", "utf-8", 3), "ab\xE4\xBD"), "error: invalid charset data");
  // Quoted-printable drops a broken escape.
  EXPECT_EQ(decoded(part("quoted-printable", "utf-8", 5000), "caf=C"), "caf" + note);
  // A lone "=" at the cut may begin an escape or a soft line break; it goes in both cases.
  EXPECT_EQ(decoded(part("quoted-printable", "utf-8", 5000), "caf="), "caf" + note);

  // A base64 part over the text limit, fetched up to it.
  // "eHh4" is "xxx"; lines of 76 characters.
  std::string encoded;
  // The 4096 bytes on top make the encoded text longer than the limit, so that the substring taken
  // below really loses something.
  while (encoded.size() < kTextLimit + 4096) {
    for (int i = 0; i < 19; ++i) encoded += "eHh4";
    encoded += "\r\n";
  }
  const std::string fetched = encoded.substr(0, kTextLimit);
  // The declared size is that of the whole encoded part, not of the fetched piece; passing
  // fetched.size() would hide the cut and no note would be added.
  const auto text = decode_text_part(part("base64", "us-ascii", static_cast<std::uint32_t>(encoded.size())), "",
                                     fetched);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->ends_with(note));
  const std::size_t kept = text->size() - note.size();
  // Each complete group of four characters yields three bytes, so any other remainder would mean
  // that part of a group was decoded.
  EXPECT_EQ(kept % 3, 0u);
  // The first character other than "x" must be the line break that opens the note, which proves
  // that no line break or stray byte of the base64 text leaked into the result.
  EXPECT_EQ(text->find_first_not_of('x'), kept);
}

TEST(HtmlToText, Table) {
  struct Case {
    std::string_view html;
    std::string_view text;
  };
  // Link rows: a label equal to its target, even in brackets, leaves the bare address; a target
  // with another scheme or with a user name and password leaves only the label; a second anchor
  // ends the first, whose link is lost. Entities are decoded once, so "&amp;amp;" ends as "&amp;".
  // A number that is no valid character, such as the surrogate D800, stays as written, as does an
  // unknown name.
  const Case cases[] = {
      {"<p>Hello&nbsp;<b>World</b></p><script>var a = '<p>x</p>';</script>", "Hello World"},
      {"<a href=\"https://example.com/x\">the page</a>", "[the page](<https://example.com/x>)"},
      {"<a href='https://example.com/x'></a>", "https://example.com/x"},
      {"<a href=\"https://example.com/x\">[https://example.com/x]</a>", "https://example.com/x"},
      {"<a href=\"javascript:alert(1)\">click</a> <a href=\"ftp://h/f\">file</a>", "click file"},
      {"<a href=\"https://user:pw@example.com/\">login</a>", "login"},
      {"<a href=\"mailto:a@example.com\">mail us</a>", "[mail us](<mailto:a@example.com>)"},
      {"<a href=\"https://a.example/\">one<a href=\"https://b.example/\">two</a>", "one[two](<https://b.example/>)"},
      {"<img alt=\"[logo] &amp; co\" src=x.png> see <IMG ALT='  '>", "logo & co see"},
      {"a<br>b<br/>c<div>d</div>e<li>f", "a\nb\nc\nd\ne\nf"},
      {"<head><title>T</title></head><style>p{}</style>  body \r\n\r\n  text  ", "body\ntext"},
      {"keep <!-- <p>hidden</p> --> going", "keep going"},
      {"before <!-- never closed", "before"},
      {"before <span title=\"a>b\" unterminated", "before"},
      {"x &lt;y&gt; &amp;amp; &quot;q&quot; &apos;s&#39; &#x4F60;&#22909; &#+65; &#xD800; &bogus; & ;", 
       "x <y> &amp; \"q\" 's' 你好 A &#xD800; &bogus; & ;"},
      // The named references a mailer's footer and labels use.
      {"Help &middot; Privacy &ndash; &copy; 2026", "Help · Privacy – © 2026"},
      {"Verifi&shy;cation code", "Verifi\u00ADcation code"},
      // Cells of a row stand apart, however tightly the markup is written.
      {"<table><tr><td>Dein Code lautet</td><td>4S-LV</td></tr><tr><th>A</th><th>B</th></tr></table>",
       "Dein Code lautet 4S-LV\nA B"},
      // A heading stands on its own line.
      {"<h1>Your verification code</h1><h2>482913</h2>Valid <h3>10</h3>minutes", "Your verification code\n482913\nValid\n10\nminutes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(html_to_text(c.html), c.text);
  }
}

// The first argument is the inside of a tag without its angle brackets, starting with the tag
// name.
TEST(AttributeValue, QuotesCaseAndEntities) {
  EXPECT_EQ(attribute_value("a HREF=\"x&amp;y\" title='t'", "href"), "x&y");
  // The space inside the quoted title must not split the value, or the scan would lose its place
  // before href.
  EXPECT_EQ(attribute_value("a title='t u' href=bare", "href"), "bare");
  // An attribute without a value reads the same as a missing one.
  EXPECT_EQ(attribute_value("a href", "href"), std::nullopt);
  // The whole name has to match; a search for "href" as a substring would find it in data-href.
  EXPECT_EQ(attribute_value("a data-href=\"x\"", "href"), std::nullopt);
}

// The text parts of a structure as the server sends it.
std::vector<TextPart> parts_of(std::string_view structure) {
  const std::string line = "* 1 FETCH (BODYSTRUCTURE " + std::string(structure) + ")\r\n";
  const auto parsed = mail_protocol::rfc3501::parse_response(line);
  // Without this check a structure that fails to parse would return an empty list, and the tests
  // that expect no parts would pass for the wrong reason.
  EXPECT_TRUE(std::holds_alternative<Complete<ParsedResponse>>(parsed));
  std::vector<TextPart> parts;
  if (const auto* done = std::get_if<Complete<ParsedResponse>>(&parsed)) {
    // The walk starts with an empty section path at depth 0 and appends to parts.
    text_parts(**done->value.attributes.at(0).structure, {}, 0, parts);
  }
  return parts;
}

// Section numbers count skipped siblings too: in the mixed message the only survivor is the fifth
// child of the first multipart, hence {1, 5}. A NAME or FILENAME* parameter is enough to make a
// part an attachment, even when its disposition is INLINE.
TEST(TextParts, CandidatesInDepthFirstOrder) {
  EXPECT_EQ(parts_of("(\"TEXT\" \"PLAIN\" (\"CHARSET\" \"gb2312\") NIL NIL \"BASE64\" 120 2)"),
            (std::vector<TextPart>{{{1}, "base64", "gb2312", 120, false}}));
  // Known encodings come back in lower case, while the unknown X-TOKEN further down keeps the case
  // it was sent in.
  EXPECT_EQ(parts_of("((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 10 1)(\"TEXT\" \"HTML\" (\"charset\" \"utf-8\") "
                     "NIL NIL \"QUOTED-PRINTABLE\" 20 1) \"ALTERNATIVE\")"),
            (std::vector<TextPart>{{{1}, "7bit", std::nullopt, 10, false},
                                   {{2}, "quoted-printable", "utf-8", 20, true}}));
  // Attachments, other text subtypes, images and attached messages are skipped.
  EXPECT_EQ(parts_of("(((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 10 1 NIL (\"ATTACHMENT\" NIL) NIL NIL)"
                     "(\"TEXT\" \"PLAIN\" (\"NAME\" \"a.txt\") NIL NIL \"7BIT\" 10 1)"
                     "(\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 10 1 NIL (\"INLINE\" (\"FILENAME*\" \"x\")) NIL NIL)"
                     "(\"TEXT\" \"CALENDAR\" NIL NIL NIL \"7BIT\" 10 1)"
                     "(\"TEXT\" \"HTML\" NIL NIL NIL \"X-TOKEN\" 7 1 NIL (\"inline\" NIL) NIL NIL) \"MIXED\")"
                     "(\"IMAGE\" \"PNG\" NIL NIL NIL \"BASE64\" 99)"
                     "(\"MESSAGE\" \"RFC822\" NIL NIL NIL \"7BIT\" 30 (NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL) "
                     "(\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 2 1) 3) \"MIXED\")"),
            (std::vector<TextPart>{{{1, 5}, "X-TOKEN", std::nullopt, 7, true}}));
  EXPECT_TRUE(parts_of("((\"IMAGE\" \"PNG\" NIL NIL NIL \"BASE64\" 99)(\"APPLICATION\" \"PDF\" NIL NIL NIL "
                       "\"BASE64\" 99) \"MIXED\")")
                  .empty());
}

TEST(TextParts, DepthAndCountLimits) {
  std::string deep = "(\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1)";
  // After the loop the text part sits exactly kMaxDepth multiparts deep, the last depth still
  // accepted; one more wrapper below makes it vanish without an error.
  for (int i = 0; i < kMaxDepth; ++i) deep = "(" + deep + " \"MIXED\")";
  EXPECT_EQ(parts_of(deep).size(), 1u);
  EXPECT_TRUE(parts_of("(" + deep + " \"MIXED\")").empty());

  std::string wide = "(";
  for (int i = 0; i < 120; ++i) wide += "(\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1)";
  wide += " \"MIXED\")";
  const auto parts = parts_of(wide);
  // Stops the test here on a mismatch, since back() on an empty vector is undefined.
  ASSERT_EQ(parts.size(), kMaxTextParts);
  // The first parts are kept and the later ones dropped: of 120 siblings the last one listed is
  // number 100.
  EXPECT_EQ(parts.back().section, (std::vector<std::uint32_t>{100}));
}

TEST(BodyQuality, StillEncodedBodies) {
  // The truncation note alone, with no text of the message before it, is no body.
  EXPECT_FALSE(body_usable("[Body excerpt truncated.]"));
  std::string escapes;
  for (int i = 0; i < 20; ++i) escapes += "=3D";
  EXPECT_FALSE(body_usable(escapes));
  EXPECT_TRUE(suspect_encoded_body(escapes));
  // One escape among ordinary words is tolerated; the twenty above are refused because nothing
  // else is there.
  EXPECT_TRUE(body_usable("Price =3D 5 euros, see you tomorrow"));
}

}  // namespace
}  // namespace tovu::integrations::mail::body
