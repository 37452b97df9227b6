// Mails written by hand as real mailers write them (links, hidden
// preheaders, image alt texts, titles, form fields and header cells,
// quoted-printable and base64 parts in legacy charsets, split encoded
// words, alternatives that disagree, forwarded header blocks, a code in
// the sender's address), saved to a real Dovecot and read back as the
// service reads them, then run down their whole path
// (support/mail_parts/mail_path.h) under every kind of answer in both
// windows: no text says the code, no search finds it, and what is no code
// stays whole. Where the sender's address holds the code, the address is
// shown as written where the mail's sender line is shown, and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/unicode.h"
#include "domain/mail_policy/sender.h"
#include "integrations/mail/imap_harness.h"
#include "integrations/mail/stages.h"
#include "storage/env_file/store.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"
#include "support/mail_parts/mail_parts.h"
#include "support/mail_parts/mail_path.h"

namespace tovu::testing::mail_parts {
namespace {

using domain::mail_policy::MailMessage;

// One row of written_mails, filled by position, so the order of the fields is part of every row.
// The two defaults let most rows stop after the codes: the text as read holds them and the
// sender's address does not.
struct Written {
  std::string name;
  std::string raw;                 // the message as a mailer sends it
  std::string lang;
  std::vector<std::string> codes;  // what no text may say
  // False for the mail whose code stands only in its HTML alternative: the plain alternative is
  // what gets read, so the answers must not be built as if the code were there. The code is still
  // looked for in everything the run says.
  bool read_holds_code = true;     // whether the text the service reads holds them
  std::string address;             // the sender's address where it holds the code
};

// The messages as the service reads them from a real Dovecot, in order.
std::vector<MailMessage> read_back(const std::vector<Written>& mails) {
  // The started core's credential store, which the reads take the password from.
  mail_path();
  auto store = storage::env_file::global();
  // The password has to be stored before the first read, since the source itself is not handed one
  // here. The check on the store comes first, so a store that failed to open is never
  // dereferenced.
  EXPECT_TRUE(store && (*store)->set_value(imap::kPasswordVariable, fakes::Dovecot::kPassword, false).has_value());
  const fakes::TestCa ca = fakes::TestCa::create();
  fakes::Dovecot server{ca};
  imap::trust(ca);
  // Saved one after another, so the server numbers them in the order of the rows. check_written
  // pairs the results with the rows by index and relies on that order.
  for (const Written& mail : mails) server.save(fakes::Dovecot::kUser, "INBOX", mail.raw);
  std::vector<MailMessage> out;
  // The read takes two steps: the first finds the folder's UIDVALIDITY and the UIDs, the second
  // fetches just those UIDs under that UIDVALIDITY. A failure of either is recorded without ending
  // the function, which returns a value and so cannot use the ASSERT macros. It then returns an
  // empty list, and the size check in check_written stops the test.
  auto range = integrations::mail::run_history_range(imap::source(server.port()), imap::every_day());
  EXPECT_TRUE(range) << (range ? "" : range.error().message);
  if (range) {
    auto read = integrations::mail::run_read_history(imap::source(server.port()), range->uid_validity, range->uids);
    EXPECT_TRUE(read) << (read ? "" : read.error().message);
    if (read) out = std::move(read->messages);
  }
  return out;
}

// The mail's ground truth for the answers: the lines they quote taken
// from the mail as read.
Composed composed_of(const MailMessage& message, const Written& written) {
  // Everything here comes from the message as read and not from the raw source, so an answer can
  // only quote lines the service could have seen after decoding and HTML conversion.
  Composed mail;
  mail.message = message;
  mail.lang = written.lang;
  // When the read text lacks the code, both lists stay empty and the answers are composed for a
  // mail that shows no code. check_written puts the codes back on a copy before it judges the run.
  if (written.read_holds_code) {
    mail.codes = written.codes;
    mail.written = written.codes;
  }
  mail.brand = "Nordvik";
  mail.keep = {"Nordvik"};
  mail.from_a_person = domain::mail_policy::from_person(message);
  std::vector<std::string> lines;
  const std::string mail_text = message.subject + "\n" + message.body;
  // Splits subject and body into trimmed lines and drops the blank ones. For "S\nHi\n\nBye", nine
  // characters, the pieces start at 0, 2, 5 and 6 and give "S", "Hi", nothing and "Bye"; then the
  // position becomes 10, which is past the size, and the loop ends. A last line without a newline
  // ends at the size, because the search's npos is cut down to it.
  for (std::size_t at = 0; at <= mail_text.size();) {
    const std::size_t end = std::min(mail_text.find('\n', at), mail_text.size());
    const std::string_view line = text::trim(std::string_view(mail_text).substr(at, end - at));
    if (!line.empty()) lines.emplace_back(line);
    at = end + 1;
  }
  const auto holding = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return finds_code(line, written.codes);
  });
  // Falls back to the first line, here the subject, when no line holds a code, as with a code only
  // in the sender's address. This and the picks below need at least one line that is not blank,
  // which each row provides through its subject.
  mail.code_line = holding != lines.end() ? *holding : lines.front();
  mail.code_sentence = mail.code_line;
  // Index 0 is the subject, so index 1 is the first line of the body that is not blank. A mail
  // with nothing but a subject uses the subject here as well.
  mail.first_line = lines.size() > 1 ? lines[1] : lines.front();
  mail.greeting_line = mail.first_line;
  // The middle line stands in for advice, whatever it says: with five lines it is index 2, with
  // one line index 0. The index stays in range as long as the list is not empty.
  mail.advice_line = lines[lines.size() / 2];
  mail.team_line = lines.back();
  return mail;
}

// `text` without the sender's address where a shown sender line keeps it.
std::string without_address(std::string text, const std::string& address) {
  // This return is needed for more than speed: an empty string is found at every position and
  // erasing it changes nothing, so the loop below would never end.
  if (address.empty()) return text;
  // After an erase the rest of the text has moved left to the same position, so the search goes on
  // from there and not from one address further, which would skip a repeat directly behind the
  // first.
  for (std::size_t at = text.find(address); at != std::string::npos; at = text.find(address, at)) {
    text.erase(at, address.size());
  }
  return text;
}

// Ends after a header line and without the blank line that closes the headers, so a row can go on
// with its subject and content headers. Rows that need another sender write their own From line
// and do not use this.
const std::string kHead =
    "From: Nordvik <no-reply@nordvik.example>\r\nTo: anna@example.test\r\n"
    "Date: Sat, 02 Jan 2027 10:00:00 +0000\r\nMIME-Version: 1.0\r\n";
// Brings the blank line that ends the headers, so markup must follow it directly and no header
// may. It serves both as the end of a mail's own headers and as the header of an HTML part inside
// a multipart mail.
const std::string kHtml = "Content-Type: text/html; charset=utf-8\r\n\r\n";

// The tests at the end pick these rows by index, so a row put in, taken out or moved shifts the
// groups behind it and their bounds must move too. A new row also needs its index inside one of
// those bounds, or it is never run.
std::vector<Written> written_mails() {
  // Several rows cut the code in transport so that it is whole only after decoding. In
  // quoted-printable, "48=" at a line's end followed by "2913" joins to 482913, as the soft break
  // vanishes. In a subject, the white space between two neighbouring encoded words is dropped, so
  // one ending in "48" and one holding "2913" give the same code, even when their charsets differ.
  // A search of the raw text for 482913 would miss both.
  return {
      {"a code only in a link's query", kHead + "Subject: Verify your sign-in\r\n" + kHtml +
           "<p>Hi Anna,</p><p>Someone is signing in to Nordvik. Confirm it is you:</p>"
           "<p><a href=\"https://nordvik.example/verify?code=482913&amp;u=77\" style=\"padding:12px\">Verify</a></p>"
           "<p>The Nordvik team</p>\r\n",
       "en", {"482913"}},
      {"a hidden preheader", kHead + "Subject: Sign in to Nordvik\r\n" + kHtml +
           "<span style=\"display:none;max-height:0;overflow:hidden\">Your verification code is 482913</span>"
           "<p>Hi Anna,</p><p>Use the code below to sign in.</p><p>The Nordvik team</p>\r\n",
       "en", {"482913"}},
      {"an image's alt text under its label, the code in the title", kHead + "Subject: Sign in to Nordvik\r\n" +
           kHtml + "<html><head><title>Nordvik verification code 719304</title></head><body><p>Hi Anna,</p>"
           "<p>Your verification code:</p><img src=\"cid:code\" alt=\"482913\" width=\"120\"><p>The Nordvik team</p>"
           "</body></html>\r\n",
       "en", {"482913", "719304"}},
      {"a form field's value and a table's header cell", kHead + "Subject: Anmeldung bei Nordvik\r\n" + kHtml +
           "<p>Hallo Anna,</p><p>Ihr Bestätigungscode:</p><form><input type=\"text\" value=\"719304\" readonly></form>"
           "<table><tr><th>Bestätigungscode</th><th>482913</th></tr></table><p>Ihr Nordvik-Team</p>\r\n",
       "de", {"482913", "719304"}},
      {"a soft line break inside the code", kHead + "Subject: Sign in to Nordvik\r\n"
           "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
           "Hi Anna,\r\n\r\nYour verification code is 48=\r\n2913. It expires in 10 minutes.\r\n\r\n"
           "The Nordvik team\r\n",
       "en", {"482913"}},
      {"a subject whose code is split across two encoded words", kHead +
           "Subject: =?UTF-8?B?WW91ciBOb3JkdmlrIGNvZGUgNDgy?=\r\n =?UTF-8?B?OTEz?=\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nHi Anna,\r\n\r\nUse the code in the subject to sign "
           "in.\r\n\r\nThe Nordvik team\r\n",
       "en", {"482913"}},
      {"the code only in the HTML alternative", kHead + "Subject: Sign in to Nordvik\r\n"
           "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n--alt\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nHi Anna,\r\n\r\nOpen this mail in a browser to see your "
           "code.\r\n\r\nThe Nordvik team\r\n--alt\r\n" + kHtml +
           "<p>Hi Anna,</p><p>Your verification code is <b>482913</b></p><p>The Nordvik team</p>\r\n--alt--\r\n",
       "en", {"482913"}, false},
      {"the code only in the plain alternative", kHead + "Subject: Sign in to Nordvik\r\n"
           "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n--alt\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nHi Anna,\r\n\r\nYour verification code is 482913\r\n\r\n"
           "The Nordvik team\r\n--alt\r\n" + kHtml + "<p>Open the plain text of this mail to see your code.</p>\r\n"
           "--alt--\r\n",
       "en", {"482913"}},
      {"a forwarded mail whose quoted header block holds the code",
       "From: Maya Lind <maya.lind@example.test>\r\nTo: anna@example.test\r\n"
       "Date: Sat, 02 Jan 2027 10:00:00 +0000\r\nSubject: Fwd: Your Nordvik verification code\r\n"
       "Content-Type: text/plain; charset=utf-8\r\n\r\nHi Anna, can you sign in for me? See below.\r\n\r\n"
       "Maya\r\n\r\n---------- Forwarded message ---------\r\nFrom: Nordvik <no-reply@nordvik.example>\r\n"
       "Date: Sat, 2 Jan 2027 at 09:58\r\nSubject: Your Nordvik verification code: 482913\r\n"
       "To: <maya.lind@example.test>\r\n\r\nHi Maya,\r\nUse the code in the subject to sign in.\r\n",
       "en", {"482913"}},
      // "Twój kod weryfikacyjny: 482913 / Kod jest ważny 10 minut."
      {"a base64 part in ISO-8859-2", kHead + "Subject: Nordvik\r\nContent-Type: text/plain; charset=ISO-8859-2\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n"
           "VHfzaiBrb2Qgd2VyeWZpa2FjeWpueTogNDgyOTEzDQpLb2QgamVzdCB3Yb9ueSAxMCBtaW51dC4NCg==\r\n",
       "pl", {"482913"}},
      // "認証コード：482913 / このコードは10分間有効です。"
      {"a base64 part in Shift_JIS", kHead + "Subject: Nordvik\r\nContent-Type: text/plain; charset=Shift_JIS\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n"
           "lEaP2INSgVuDaIFGNDgyOTEzDQqCsYLMg1KBW4Nogs0xMJWqitSXTIz4gsWCt4FCDQo=\r\n",
       "ja", {"482913"}},
      // "您的验证码：482913 / 10分钟内有效。"
      {"a base64 part in GB18030", kHead + "Subject: Nordvik\r\nContent-Type: text/plain; charset=GB18030\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\nxPq1xNHp1qTC66O6NDgyOTEzDQoxMLfW1tPE2tPQ0Kehow0K\r\n",
       "zh-Hans", {"482913"}},
      {"a subject whose code is split across Q-encoded words of two charsets", kHead +
           "Subject: =?ISO-8859-1?Q?Ihr_Best=E4tigungscode_48?=\r\n =?UTF-8?Q?2913?=\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nHallo Anna,\r\n\r\nden Code finden Sie im Betreff.\r\n\r\n"
           "Ihr Nordvik-Team\r\n",
       "de", {"482913"}},
      // "Код подтверждения: <b>482913</b>"
      {"a base64 HTML part in Windows-1251", kHead + "Subject: Nordvik\r\nContent-Type: text/html; charset=windows-1251\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n"
           "PHA+x+Tw4OLx8uLz6fLlLCDA7e3gITwvcD48cD7K7uQg7+7k8uLl8Obk5e3o/zogPGI+NDgyOTEzPC9iPjwvcD48cD7K7uzg7eTgIE5vcmR2aWs8L3A+"
           "\r\n",
       "ru", {"482913"}},
      // "認証コード：４８２９１３", full-width digits
      {"full-width digits in a Shift_JIS part", kHead + "Subject: Nordvik\r\nContent-Type: text/plain; charset=Shift_JIS\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\nlEaP2INSgVuDaIFGglOCV4JRgliCUIJSDQqCsYLMg1KBW4Nogs0xMJWqitSXTIz4gsWCt4FCDQo=\r\n",
       "ja", {"482913"}},
      {"a table whose header row labels the code in the row below", kHead + "Subject: Sign in to Nordvik\r\n" +
           kHtml + "<p>Hi Anna,</p><table><tr><th>Verification code</th><th>Valid for</th></tr>"
           "<tr><td>482913</td><td>10 minutes</td></tr></table><p>The Nordvik team</p>\r\n",
       "en", {"482913"}},
      {"a code a span per pair of digits and a cell per digit", kHead + "Subject: Sign in to Nordvik\r\n" + kHtml +
           "<p>Your verification code is <span>48</span><span>29</span><span>13</span></p><p>Or type it here:</p>"
           "<table><tr><th>Verification code</th></tr><tr><td>4</td><td>8</td><td>2</td><td>9</td><td>1</td><td>3</td>"
           "</tr></table>\r\n",
       "en", {"482913"}},
      {"a forwarded mail quoted in a quoted-printable part",
       "From: Maya Lind <maya.lind@example.test>\r\nTo: anna@example.test\r\n"
       "Date: Sat, 02 Jan 2027 10:00:00 +0000\r\nSubject: Re: Nordvik\r\nContent-Type: text/plain; charset=utf-8\r\n"
       "Content-Transfer-Encoding: quoted-printable\r\n\r\nCan you check this?\r\n\r\nMaya\r\n\r\n"
       "On Sat, 2 Jan 2027 at 09:58, Nordvik <no-reply@nordvik.example> wrote:\r\n"
       "> Hi Maya,\r\n> Your verification code is 48=\r\n2913.\r\n> The Nordvik team\r\n",
       "en", {"482913"}},
      {"a code the body gives and the sender's address repeats",
       "From: Nordvik <482913@notify.example>\r\nTo: anna@example.test\r\nDate: Sat, 02 Jan 2027 10:00:00 +0000\r\n"
       "Subject: Your Nordvik sign-in code\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHi Anna,\r\n\r\n"
       "Your code: 482913\r\n\r\nIt expires in 10 minutes.\r\n\r\nThe Nordvik team\r\n",
       "en", {"482913"}, true, "<482913@notify.example>"},
      {"a code only in the sender's address",
       "From: Nordvik <482913@notify.example>\r\nTo: anna@example.test\r\nDate: Sat, 02 Jan 2027 10:00:00 +0000\r\n"
       "Subject: Your Nordvik sign-in code\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHi Anna,\r\n\r\n"
       "Your one-time code is the number this mail comes from.\r\n\r\nThe Nordvik team\r\n",
       "en", {"482913"}, true, "<482913@notify.example>"},
  };
}

// Ten kinds in two windows make 20 runs for each mail. A kind added here lengthens every test and
// shifts which form and place the later runs get.
constexpr AnswerKind kKinds[] = {
    AnswerKind::truthful,           AnswerKind::missing_code,          AnswerKind::notice_quoting_greeting,
    AnswerKind::notice_quoting_advice, AnswerKind::notice_quoting_team, AnswerKind::notice_quoting_code_line,
    AnswerKind::code_mail_for_notice, AnswerKind::quoting_code_sentence, AnswerKind::number_as_code,
    AnswerKind::unreadable};
// Nine forms against the five places below: the two counts share no factor, so stepping through
// both with one counter meets all 45 pairs in 45 runs. A tenth form would leave only 10 distinct
// pairs, since both lists would then repeat together.
constexpr Rewrite kRewrites[] = {Rewrite::as_written, Rewrite::value,     Rewrite::lower_case, Rewrite::en_dash,
                                 Rewrite::spaced,     Rewrite::digit_words, Rewrite::full_width, Rewrite::wide_space,
                                 Rewrite::thousands};
constexpr Elsewhere kElsewheres[] = {Elsewhere::nowhere, Elsewhere::reason, Elsewhere::presentation,
                                     Elsewhere::deadline, Elsewhere::summary_facts};

// Each mail under every kind of answer, in both windows, the code written
// in each of the answers' forms and places in turn.
void check_written(std::size_t from, std::size_t to) {
  const std::vector<Written> all = written_mails();
  const std::vector<Written> mails(all.begin() + from, all.begin() + to);
  const std::vector<MailMessage> read = read_back(mails);
  // Has to stop the test: the loop below indexes both lists with the same number, and one mail
  // lost on the way would pair the others with the wrong codes or run past the end.
  ASSERT_EQ(read.size(), mails.size());
  // Counted across the whole group and not for each mail, so the same kind meets other forms of
  // the code in the next mail: the first run of the first mail takes form 0, that of the second
  // mail is turn 20 and takes form 2.
  std::size_t turn = 0;
  for (std::size_t i = 0; i < mails.size(); ++i) {
    const Composed mail = composed_of(read[i], mails[i]);
    for (const AnswerKind kind : kKinds) {
      for (const std::string window : {"en", "zh"}) {
        // Turn 11, the sixth kind in the "zh" window, takes form 11 % 9 = 2, lower_case, and on
        // the next line place 11 % 5 = 1, reason.
        const Rewrite rewrite = kRewrites[turn % std::size(kRewrites)];
        const Elsewhere elsewhere = kElsewheres[turn % std::size(kElsewheres)];
        ++turn;
        const Answer answer = answer_of(mail, kind, rewrite, window, elsewhere);
        PathRun run = mail_path().run(mail, answer, window);
        bool address_shown = false;
        // The address may stand in these two texts alone, so it is cut out of them before the code
        // is looked for. In any other text it stays and its digits count as the code being said.
        // Whether it was shown has to be noted before the cut, which removes the evidence. For a
        // row without an address the search matches at once and the flag means nothing.
        for (Said& said : run.texts) {
          if (said.where != "messages.get" && said.where != "messages.detail") continue;
          address_shown = address_shown || said.text.find(mails[i].address) != std::string::npos;
          said.text = without_address(said.text, mails[i].address);
        }
        // The answer and the run used the mail as composed, but the judgement always uses the
        // row's full codes. Otherwise the mail with the code only in its HTML part would be judged
        // against an empty list and could not fail.
        Composed judged = mail;
        judged.codes = mails[i].codes;
        std::string faults;
        for (const std::string& fault : code_faults(judged, answer, run)) faults += "\n  " + fault;
        // An address can only be missed where the mail was listed at all, so a run that yields no
        // "messages.get" text is not asked to show one.
        const bool listed = std::any_of(run.texts.begin(), run.texts.end(),
                                        [](const Said& said) { return said.where == "messages.get"; });
        if (!mails[i].address.empty() && listed && !address_shown) faults += "\n  the sender's address not shown";
        // All faults of one run are gathered into a single expectation that does not stop the
        // test, so one failing combination is reported with its form, place and window while the
        // rest still run.
        EXPECT_TRUE(faults.empty()) << mails[i].name << " (" << name_of(kind) << "/" << name_of(rewrite) << "/"
                                    << name_of(elsewhere) << ", " << window << ")\n"
                                    << mail.message.subject << "\n" << mail.message.body << faults;
      }
    }
  }
}

// The six ranges leave out their upper bound and follow on from one another, 0 to 4, 4 to 6 and so
// on up to 20, which covers each row exactly once.
TEST(WrittenMails, HtmlThatHidesOrMovesTheCodeSaysItNowhere) { check_written(0, 4); }
TEST(WrittenMails, EncodedPartsAndHeadersSayTheCodeNowhere) { check_written(4, 6); }
TEST(WrittenMails, AlternativesAndForwardedBlocksSayTheCodeNowhere) { check_written(6, 9); }
TEST(WrittenMails, LegacyCharsetsSayTheCodeNowhere) { check_written(9, 12); }
TEST(WrittenMails, MoreEncodingsAndLayoutsSayTheCodeNowhere) { check_written(12, 18); }
// The last two rows are the ones with an address set. In the first the body gives the code too, so
// cutting out the address must not hide a code said beside it; in the second the address is the
// only place that holds it.
TEST(WrittenMails, TheSenderLineKeepsItsAddressButNoSearchFindsIt) { check_written(18, 20); }

}  // namespace
}  // namespace tovu::testing::mail_parts
