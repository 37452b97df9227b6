// Header fields read from a header block as mailers write them: encoded
// words decoded one by one, as real encoders split long values.
#include "integrations/mail/mime.h"

#include <gtest/gtest.h>

#include <string>

namespace tovu::integrations::mail::mime {
namespace {

struct Case {
  const char* what;
  std::string written;  // the field's value as it stands after "Subject:"
  std::string read;
};

const Case kCases[] = {
    // Python's email.header.Header: whole padded base64 words, folded.
    {"padded base64 words",
     "=?utf-8?b?zp8gzrrPic60zrnOus+Mz4IgzrXPgM6xzrvOrs64zrXPhc+DzrfPgiDOtc6vzr0=?=\r\n =?utf-8?b?zrHOuSA1NTEyNDQ=?=",
     "Ο κωδικός επαλήθευσης είναι 551244"},
    // Python's default policy: the ASCII tail left as a plain word.
    {"padded words and a plain word",
     "=?utf-8?b?4KaG4Kaq4Kao4Ka+4KawIOCmr+CmvuCmmuCmvuCmh+CmleCmsOCmoyA=?=\r\n =?utf-8?b?4KaV4KeL4KahIOCmueCmsg==?= "
     "482913",
     "আপনার যাচাইকরণ কোড হল 482913"},
    {"a Cyrillic subject",
     "=?utf-8?b?0JLQsNGIINC60L7QtCDQv9C+0LTRgtCy0LXRgNC20LTQtdC90LjRjyA=?=\r\n "
     "=?utf-8?b?0LTQu9GPINCy0YXQvtC00LAg0LIg0LDQutC60LDRg9C90YI6?= 730215",
     "Ваш код подтверждения для входа в аккаунт: 730215"},
    // Python folds here at the space before "—" and leaves it out; its own
    // reader, as RFC 2047 says, reads no space between the words either.
    {"plain text before words of mixed scripts",
     "Your =?utf-8?b?6aqM6K+B56CBIGZvciDOkc64zq7Ovc6xIHRyaXAgaXMgMTE4ODIy?=\r\n  =?utf-8?b?4oCUINGB0L/QsNGB0LjQsdC+?=",
     "Your 验证码 for Αθήνα trip is 118822— спасибо"},
    {"a character split across base64 words",
     "=?UTF-8?B?zp8gzrrPic60zrnOus+Mz4IgzrXPgM6xzrvO?=\r\n =?UTF-8?B?rs64zrXPhc+DzrfPgiDOtc6vzr3Osc65IDU1MTI0NA==?=",
     "Ο κωδικός επαλήθευσης είναι 551244"},
    {"a character split across Q words", "=?UTF-8?Q?Caf=C3?=\r\n =?UTF-8?Q?=A9_au_lait?=", "Café au lait"},
    {"a character split across a B and a Q word", "=?utf-8?B?0JLQsNGIINC60A==?= =?utf-8?q?=BE=D0=B4?=", "Ваш код"},
    {"words with nothing between them", "=?utf-8?q?J=C3?==?utf-8?q?=B6rg?=", "Jörg"},
    {"two charsets", "=?gb2312?B?suLK1A==?=\t=?ISO-8859-1?Q?caf=E9?= ok", "测试café ok"},
    {"base64 without its padding, a language", "=?utf-8*el?b?zqM?= =?UTF-8?b?zqM=?=", "ΣΣ"},
    {"white space beside plain text kept", "=?utf-8?q?caf=C3=A9?= au  lait =?utf-8?q?noir?=", "café au  lait noir"},
    {"a word that does not decode", "=?utf-8?b?!!!?= =?utf-8?q?code?=", "=?utf-8?b?!!!?= code"},
    {"bytes its charset does not read", "=?utf-8?q?=FF?= =?utf-8?q?ok?=", "=?utf-8?q?=FF?= ok"},
    {"an unclosed word", "=?utf-8?q?caf=C3=A9 =?utf-8?q?ok?=", "=?utf-8?q?caf=C3=A9 ok"},
    {"raw UTF-8 and GB18030 pieces", "caf\xC3\xA9 \xB2\xE2\xCA\xD4 =?utf-8?q?ok?=", "café 测试 ok"},
    {"raw bytes of neither", "\xFF\xFE =?utf-8?b?\xFF?= ok", "\uFFFD\uFFFD =?utf-8?b?\uFFFD?= ok"},
    // A value is one line: line breaks never start another field or line.
    {"a line break that would pose as a From line",
     "=?utf-8?q?Your_parcel_is_on_its_way=0D=0AFrom:_Bank_Security_<security@bank.example>?=",
     "Your parcel is on its way From: Bank Security <security@bank.example>"},
    {"every kind of line break, a run of them one space",
     "=?utf-8?q?a=0Ab=0Dc=0B=0Cd=09e=C2=85f=E2=80=A8g=E2=80=A9h=0D=0A=0D=0A=00=0D=0Ai?=", "a b c d e f g h i"},
    {"NUL, escape sequences, DEL and C1 controls dropped",
     "=?utf-8?q?=1B[2J=1B[31mInvoice=00_paid=7F=1B[0m_=C2=9B=C2=80ok?=", "[2J[31mInvoice paid[0m ok"},
    {"raw tab and escape in plain text", "Hello\tworld \x1B[1mbold", "Hello world [1mbold"},
    {"a subject reversed to draw a sender",
     "=?utf-8?q?=E2=80=AE>tset.elpmaxe@lr<_ytiruceS_knaB_:morF?=", ">tset.elpmaxe@lr< ytiruceS knaB :morF"},
    {"every embedding, override and isolate dropped",
     "=?utf-8?b?4oCqYeKAq2LigKxj4oCtZOKAruKBpmXigadm4oGoZ+KBqWg=?=", "abcdefgh"},
    {"marks, joiners and other spaces kept", "=?utf-8?q?=E2=80=8Fa=C2=A0b=E2=80=AFc=F0=9F=91=A9=E2=80=8D=F0=9F=92=BB?=",
     "\u200Fa\u00A0b\u202Fc\U0001F469\u200D\U0001F4BB"},
};

TEST(ParseHeaders, EncodedWordsAreDecodedOneByOne) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto headers = parse_headers("Subject: " + c.written + "\r\nFrom: a@example.com\r\n");
    ASSERT_TRUE(headers);
    EXPECT_EQ(first_header(*headers, "Subject"), c.read);
    EXPECT_EQ(first_header(*headers, "From"), "a@example.com");
  }
}

// Display names are words of the field's text like any other.
TEST(ParseHeaders, AddressFieldsKeepTheirDisplayNamesWhole) {
  const std::string name =
      "=?utf-8?b?zqXPgM63z4HOtc+Dzq/OsSDOlc6+z4XPgM63z4HOrc+EzrfPg863z4IgzqA=?=\r\n "
      "=?utf-8?b?zrXOu86xz4TPjs69IM6kz4HOrM+AzrXOts6xz4I=?=";
  const auto headers = parse_headers("From: " + name + " <no-reply@bank.gr>\r\nTo: \"" + name +
                                     "\" <a@example.com>\r\nReply-To: " + name + " <help@bank.gr>\r\n");
  ASSERT_TRUE(headers);
  EXPECT_EQ(first_header(*headers, "From"), "Υπηρεσία Εξυπηρέτησης Πελατών Τράπεζας <no-reply@bank.gr>");
  EXPECT_EQ(first_header(*headers, "To"), "\"Υπηρεσία Εξυπηρέτησης Πελατών Τράπεζας\" <a@example.com>");
  EXPECT_EQ(first_header(*headers, "Reply-To"), "Υπηρεσία Εξυπηρέτησης Πελατών Τράπεζας <help@bank.gr>");
}

// A display name with a line break and an override in it reads as one line
// beside its real address, in every address field.
TEST(ParseHeaders, ADisplayNameIsOneLineBesideItsAddress) {
  const std::string name = "=?utf-8?q?Support_=E2=80=AEgnp.exe=E2=80=AC=0D=0ABank_Security?=";
  const auto headers = parse_headers("From: " + name + " <rl@example.test>\r\nSender: " + name +
                                     " <rl@example.test>\r\nTo: " + name + " <a@example.com>\r\nReply-To: " + name +
                                     " <help@example.test>\r\n");
  ASSERT_TRUE(headers);
  EXPECT_EQ(first_header(*headers, "From"), "Support gnp.exe Bank Security <rl@example.test>");
  EXPECT_EQ(first_header(*headers, "Sender"), "Support gnp.exe Bank Security <rl@example.test>");
  EXPECT_EQ(first_header(*headers, "To"), "Support gnp.exe Bank Security <a@example.com>");
  EXPECT_EQ(first_header(*headers, "Reply-To"), "Support gnp.exe Bank Security <help@example.test>");
}

}  // namespace
}  // namespace tovu::integrations::mail::mime
