/*
 * Builds small mails and checks which of their tokens count as codes to withhold and which are
 * order numbers, dates, prices or brands. withheld_codes reads a whole mail and returns its codes
 * in bare form, without separators or prefixes. The other functions start from a token already in
 * hand: proposed_code brings it into that bare form, writes_as_code asks whether the mail writes
 * it as a code, drop_other_kinds thins a list of tokens, and written_code goes back to the mail's
 * own spelling. Many cases differ from a neighbour in one detail, so loosening a rule for one
 * tends to break the other.
 */
#include "domain/mail_policy/withheld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovu::domain::mail_policy {
namespace {

// The default sender is a service's no-reply address, and its display name matters: a body line
// opening with that name opens with the sender's own brand, while a line opening with another name
// tests a foreign one. Cases about people or other brands pass their own sender.
MailMessage mail(std::string subject, std::string body, std::string from = "Nordvik <no-reply@nordvik.example>") {
  // Designated initializers must follow the order in which MailMessage declares its members, so
  // reordering them there stops this from compiling. The uid is fixed and the date empty, so no
  // expected result here depends on either.
  return MailMessage{.uid = 1, .subject = std::move(subject), .from = std::move(from), .date = "", .body = std::move(body)};
}

// Shared by the tables below as well: the unnamed namespace is reopened further down, and within
// one translation unit it is the same namespace, so this type and mail() stay visible there.
struct Case {
  std::string name;
  MailMessage message;
  // Compared as a vector, so order counts, and an empty one means that nothing may be withheld.
  // The order is not always the mail's: one list of three codes is expected with its last code
  // first.
  std::vector<std::string> withheld;
};

// What is withheld is read from the whole mail, framing and all, in every
// written form and place a mailer gives a code.
TEST(WithheldCodes, AreTheCodesOfTheWholeMailWhereverAndHoweverItWritesThem) {
  // The same three eight-digit numbers show how much the surroundings decide. Under "Items:" none
  // is withheld; under a label for reserve codes, with one of them named again after "Verification
  // code:", all three are. Likewise 90417725 stays out when a line calls it an order number, even
  // directly below a real code, and "Code: RB58213" yields nothing because the next paragraph
  // calls it a booking code. Parts are joined across their separator: 84 and 87 around a minus
  // sign, U+2212, give 8487.
  const Case cases[] = {
      {"greeting's paragraph ending with a no-reply sentence",
       mail("Sign in", "Hello Anna,\nYour verification code is 482913\nThis is an automated message, please do not "
                       "reply.\n\nNordvik Team"),
       {"482913"}},
      {"a line that opens with the sender's name", mail("Sign in", "Nordvik: verification code 482913"), {"482913"}},
      {"a short line that also holds a reference", mail("Sign in", "Ref. 7731 · verification code 482913"),
       {"482913"}},
      {"the closing block", mail("Sign in", "Hello,\n\nThanks,\nNordvik Team\nVerification code: 482913"),
       {"482913"}},
      {"the subject alone", mail("Your verification code is 482913", "Hello"), {"482913"}},
      {"one div per digit laid out", mail("Sign in", "Verification code:\n4\n8\n2\n9\n1\n3\nValid for 10 minutes."),
       {"482913"}},
      {"spaced after its word", mail("Sign in", "code: 4 8 2 9 1 7"), {"482917"}},
      {"letter-spaced in a heading", mail("Sign in", "Verification code:\n4 S L V"), {"4SLV"}},
      {"letters and digits in groups", mail("Sign in", "Your verification code: X7Q-2ZK9"), {"X7Q2ZK9"}},
      {"two groups of unequal length", mail("Sign in", "Verification code: 06-631"), {"06631"}},
      {"a letter prefix", mail("Sign in", "Your verification code is G-482917."), {"482917"}},
      {"a list of backup codes", mail("Backup", "Backup codes:\n1. 1234-5678\n2. 2345-6789\n3. 3456-7890"),
       {"12345678", "23456789", "34567890"}},
      {"backup codes after the colon", mail("Backup", "Your backup codes: 1234-5678, 2345-6789"),
       {"12345678", "23456789"}},
      {"a list under a label no table holds, one of its codes labelled",
       mail("Reservekoder", "Dine reservekoder:\n1687-9800\n1942-1788\n4142-7035\n\nVerification code: 16879800"),
       {"41427035", "16879800", "19421788"}},
      {"numbers of one length alone on their lines, none withheld", mail("Stock", "Items:\n19421788\n16879800\n41427035"),
       {}},
      {"a German list of backup codes, one of them year-like",
       mail("Velmora: Bestätigungscode",
            "Sie haben eine Anmeldung angefordert.\n\nSicherungscodes:\n• 1687-9800\n• 7948-3698\n• 4142-7035\n"
            "• 1942-1788\n"),
       {"16879800", "79483698", "41427035", "19421788"}},
      {"a label split by an entity", mail("Sign in", "Verifi&shy;cation code: 482913"), {"482913"}},
      {"a label split by a soft hyphen", mail("Sign in", "Verifi\u00ADcation code: 482913"), {"482913"}},
      {"a label split by a zero-width space", mail("Sign in", "Verifi\u200Bcation code: 482913"), {"482913"}},
      {"Hebrew with direction isolates", mail("כניסה", "קוד האימות שלך: \u2067482913\u2069"), {"482913"}},
      {"a code between marker lines", mail("Sign in", "Your verification code:\n\n------\n482913\n------"),
       {"482913"}},
      {"a code in the address of a link",
       mail("Sign in", "[Confirm](<https://verify.example/confirm?code=482913>)"), {"482913"}},
      {"groups parted by a thin space", mail("Sign in", "Your verification code is 482\u2009913."), {"482913"}},
      {"spaced by em spaces", mail("Sign in", "Verification code:\n4\u20038\u20032\u20039\u20031\u20033"),
       {"482913"}},
      // A colleague's own mail: the code after the clause that asks for it.
      {"after a question that speaks of a code",
       mail("quick one", "Hi Anna, can you sign in with this code before 10? 482913", "Tom Berg <tom@example.org>"),
       {"482913"}},
      {"after a clause that speaks of a code and a colon",
       mail("quick one", "Here is the code for the shared account: 482913.", "Tom Berg <tom@example.org>"),
       {"482913"}},
      {"an order number after a sentence that speaks of a code",
       mail("Sign in", "Verification code: 4SLV. Order number: 90417725"), {"4SLV"}},
      // Each token by the words beside it: a voucher code or a price
      // elsewhere changes nothing.
      {"beside a voucher code",
       mail("Sign in", "Your verification code: 482913.\nUse voucher code SPRING24 for 20% off."), {"482913"}},
      // Without a code keyword, codes of a kind of their own: the booking's
      // code stays whole.
      {"a booking's code", mail("Booked", "Code: RB58213\n\nPlease quote your booking code to change it."), {}},
      {"the bare word's code beside a kind's code with its own number",
       mail("Corvina: Kodu", "Corvina: Kodu 84\u221287\n\nKargo kodu: 90417725"), {"8487"}},
      {"letters and digits beside a price elsewhere", mail("Pay", "Code: X7Q2ZK9\n\nTotal: 12,50 €."), {"X7Q2ZK9"}},
      // What stays whole where the mail names it so.
      {"an order number on the line below",
       mail("Sign in", "Verification code: 4SLV\n订单号: 90417725"), {"4SLV"}},
      {"a phone number, a date and a time",
       mail("Sign in", "Verification code: 482913\nPhone: +49 30 12345678\n2026-03-04 14:30"), {"482913"}},
      {"a reference under the code", mail("Sign in", "Verification code: 482913\nRef: TS-4H8N"), {"482913"}},
      {"the brand before the keyword", mail("Sign in", "Your LUMORA one-time code is 482913", "Velmora <a@b.example>"),
       {"482913"}},
      {"a reference the keyword names a code", mail("Sign in", "Ref. 482913 is your verification code"),
       {"482913"}},
      {"a keyword that ends in a word for a number", mail("Corvina: 認証番号", "Corvina: 認証番号 1736\n\nRef: TS-4H8N"),
       {"1736"}},
      {"no code at all", mail("Your order", "Order number: 90417725\nTotal: 12,50 €"), {}},
      {"a copyright year under a code keyword",
       mail("2단계 인증이 해제되었습니다", "2단계 인증(일회용 비밀번호)이 해제되었습니다.\n\n© 2027 Corvina"), {}},
  };
  // EXPECT lets the remaining cases run after one fails. Each failure is reported at this same
  // line, so the streamed name is what tells the cases apart.
  for (const Case& c : cases) EXPECT_EQ(withheld_codes(c.message), c.withheld) << c.name;
}

// A large mail is read in time linear in its size (bench/mail_policy.cpp)
// and still withholds its codes.
TEST(WithheldCodes, HoldInLargeMails) {
  // The limit is 524288 bytes. The loop appends whole lines, so the text ends with a line break at
  // or just past the limit, and the label that follows starts on a line of its own.
  std::string big;  // half a MiB before the code and half after
  while (big.size() < (1u << 19)) big += "Line of the account terms that did not change at all.\n";
  // The repeated line holds no digit, so the one code must come from the middle, with filler on
  // both sides of it.
  EXPECT_EQ(withheld_codes(mail("Sign in", big + "Verification code: 482913\n" + big)),
            std::vector<std::string>{"482913"});
  // One run of 100,000 digits is far too long for a code, and it must not be cut into pieces of a
  // code's length either.
  EXPECT_EQ(withheld_codes(mail("Digits", std::string(100'000, '7'))), std::vector<std::string>{});
  std::string lines;
  // Gives 5000 different six-digit codes, 100000 to 104999, each with its own label on its own
  // line.
  for (int i = 0; i < 5000; ++i) lines += "Verification code: " + std::to_string(100000 + i) + "\n";
  const std::vector<std::string> codes = withheld_codes(mail("Codes", lines));
  // Must be an ASSERT: front and back below are undefined on an empty vector.
  ASSERT_EQ(codes.size(), 5000u);
  EXPECT_EQ(codes.front(), "100000");
  // 100000 + 4999, the last line's code. With the count and the first code it shows that a mail
  // may hold thousands of codes and that these come back in the mail's order.
  EXPECT_EQ(codes.back(), "104999");
}

// What an answer proposes is withheld where the mail writes it as a code,
// whatever else the mail holds.
TEST(WritesAsCode, IsTheTokenOfNoOtherKindWhereItStands) {
  // One mail serves both checks, so the different answers can come only from the words beside each
  // token: "Your code:" for the first, "voucher code" and a percentage for the second.
  const MailMessage voucher = mail("Sign in", "Your code: 482913. Use voucher code SPRING24 for 20% off.");
  EXPECT_TRUE(writes_as_code(voucher, "482913"));
  EXPECT_FALSE(writes_as_code(voucher, "SPRING24"));
  // Nothing in this mail calls the token an order, a price or a phone number, and that is enough
  // without a familiar label. The argument is the bare form and has to be found across the hyphen
  // in the mail.
  EXPECT_TRUE(writes_as_code(mail("Sign in", "Vashkelto: QSL-24EK"), "QSL24EK"));
  EXPECT_FALSE(writes_as_code(mail("Order", "Order number: 90417725"), "90417725"));
  // The eight digits are the tail of a longer phone number after "Tel:" and a country prefix.
  EXPECT_FALSE(writes_as_code(mail("Call", "Tel: +49 30 12345678"), "12345678"));
  // The mail does hold a code, but not this one. A token the mail does not write is no code of it.
  EXPECT_FALSE(writes_as_code(mail("Sign in", "Your code: 482913"), "551234"));
  // A number the mail names another kind where it writes it again.
  EXPECT_FALSE(writes_as_code(mail("Address", "Rua do Vale Formoso, 128\n4050-262 Porto\n\nCódigo postal: 4050-262."),
                              "4050262"));
  // The first mention has no label, and the second says "kode pos", a postal code. The named
  // mention decides for the number as a whole, so the earlier one cannot let it through.
  EXPECT_FALSE(writes_as_code(mail("Alamat", "Bandung 40115\n\nPastikan kode pos 40115 sudah benar."), "40115"));
  // Letters and digits in three groups are one code however long; digits
  // alone so are a tracking or card number.
  EXPECT_TRUE(writes_as_code(mail("Key", "Recovery key: 4SLV-VNVB-B7EQ"), "4SLVVNVBB7EQ"));
  // The label itself ends in a character used in words for codes, which is not enough to make
  // twelve digits in three groups a code.
  EXPECT_FALSE(writes_as_code(mail("Shipped", "追蹤碼：7702 4591 8836"), "770245918836"));
  // Three pairs are a code's where spaced dashes part them, or where no
  // date reading holds them; a date's where tight hyphens part them and one
  // does.
  EXPECT_TRUE(writes_as_code(mail("Sign in", "Your Lumora key:  79  \u2013  31  \u2013  47"), "793147"));
  // None of 79, 31 and 47 can be a month, so no order of day, month and year fits and the tight
  // hyphens do not make a date.
  EXPECT_TRUE(writes_as_code(mail("Sign in", "Use 79-31-47 to continue."), "793147"));
  // Five pairs so parted are one code, never its last three pairs alone.
  const MailMessage five = mail("Velmora: 验证码", "Ref. 79  \u2013  31  \u2013  47  \u2013  85  \u2013  57 为 验证码");
  EXPECT_TRUE(writes_as_code(five, "7931478557"));
  EXPECT_FALSE(writes_as_code(five, "478557"));
  // Four pairs are more than a date has, so tight hyphens do no harm here.
  EXPECT_TRUE(writes_as_code(mail("Sign in", "Use 79-31-47-85 to continue."), "79314785"));
  // "Call us on" alone does not turn three spaced pairs into a phone number, in contrast to the
  // labelled number with its country prefix above.
  EXPECT_TRUE(writes_as_code(mail("Call", "Call us on 12 - 34 - 56."), "123456"));
  // 10, 10 and 46 could be read as a date, but the spaced dashes count for more than that reading.
  EXPECT_TRUE(writes_as_code(mail("Sign in", "Vashkelto: 10 \u2013 10 \u2013 46"), "101046"));
  // The same three pairs as in the line above, now followed by a fourth. The token would be the
  // front part of a longer run, and a part of a run is no code.
  EXPECT_FALSE(writes_as_code(mail("Hello", "Sent 10 - 10 - 46 - 12."), "101046"));
  // Reads as month 03, day 25, year 27, so the tight hyphens make it a date.
  EXPECT_FALSE(writes_as_code(mail("Hello", "We met on 03-25-27 in Porto."), "032527"));
  // Here 03 is the month in the middle, with 27 and 25 as day and year in either order, so the
  // check cannot settle for one order of the parts.
  EXPECT_FALSE(writes_as_code(mail("Hello", "Sent 27-03-25."), "270325"));
}

// The way back from the bare form: the code goes in without separators and comes out in the
// spelling a reader would recognise in the mail. Hyphens and a letter prefix are kept, and spaces
// are not.
TEST(WrittenCode, KeepsItsPrefixAndGroupsAsTheMailWritesThem) {
  EXPECT_EQ(written_code(mail("Sign in", "Your code is G-482917."), "482917"), "G-482917");
  EXPECT_EQ(written_code(mail("Sign in", "Code: X7Q-2ZK9"), "X7Q2ZK9"), "X7Q-2ZK9");
  // A space between the halves is dropped, unlike the hyphen in the case above.
  EXPECT_EQ(written_code(mail("Sign in", "Code: 482 917"), "482917"), "482917");
  // The zero-width space U+200B must not end up in the result, where nobody could see it.
  EXPECT_EQ(written_code(mail("Sign in", "Code: 482\u200B917"), "482917"), "482917");
  // A code the mail does not write comes back unchanged, so a caller gets a usable string in this
  // case too.
  EXPECT_EQ(written_code(mail("Sign in", "No code here"), "482917"), "482917");
}

// Works on the string alone, with no mail to compare against. The result is the bare form that the
// other functions take, or nullopt where the text cannot be read as a code.
TEST(ProposedCode, ReadsGroupsOfLettersAndDigits) {
  EXPECT_EQ(proposed_code("482 913"), "482913");
  EXPECT_EQ(proposed_code("QSL-24EK"), "QSL24EK");
  // A single letter and a hyphen before digits is a prefix and is dropped. In "QSL-24EK" the
  // letters before the hyphen belong to the code and stay.
  EXPECT_EQ(proposed_code("G-95419"), "95419");
  // The separators are en spaces, U+2002, each escape being followed by a plain digit.
  EXPECT_EQ(proposed_code("5\u20021\u20026\u20023"), "5163");
  // Full-width letters and digits are turned into their ASCII forms, so the result can be compared
  // with a code written plainly.
  EXPECT_EQ(proposed_code("ＸＺ１２"), "XZ12");
  EXPECT_EQ(proposed_code("482,913"), "482913");
  EXPECT_EQ(proposed_code("4SLV-VNVB-B7EQ"), "4SLVVNVBB7EQ");
  // Character references are decoded first: 56 is the character 8 and 52 is 4, which with the
  // plain 87 gives 8487.
  EXPECT_EQ(proposed_code("&#56;&#52;87"), "8487");
  // An ordinary lower-case word without a digit is no proposal.
  EXPECT_EQ(proposed_code("code"), std::nullopt);
  // A symbol between digits is refused here, although withheld_codes reads through the symbols of
  // a temporary password that stands after its label.
  EXPECT_EQ(proposed_code("48#29"), std::nullopt);
}

// The list passed last is changed in place, so each check below looks at that vector after the
// call. What is kept stays in its order.
TEST(DropOtherKinds, LeavesWhatTheMailWritesOnlyAsNoCode) {
  // Gives each unwanted token its own reason to go: a phone number after its label, an order
  // number after its own, a code beside a discount, the sender's display name, and a brand that
  // opens the subject.
  const MailMessage message = mail("LUMORA: 验证码",
                                   "验证码: 482913\n电话: +49 30 12345678\nOrder number: 90417725\nCode: AB12 for 20% off",
                                   "Velmora <no-reply@velmora.example>");
  std::vector<std::string> codes = {"482913", "12345678", "90417725", "AB12", "Velmora", "LUMORA", "555555"};
  // 555555 survives because the mail says nothing about it. This function removes what the mail
  // shows to be something else, and absence is no such evidence. writes_as_code answers the other
  // way and returns false for a token the mail does not hold, so the two cannot stand in for each
  // other.
  drop_other_kinds(message, {"482913"}, codes);
  // The code, and a number the mail does not write.
  EXPECT_EQ(codes, (std::vector<std::string>{"482913", "555555"}));
  // A brand in the code's line of a mail that a person sent.
  std::vector<std::string> brand = {"Nordvik", "81425"};
  // The sender's display name is a person's, so it gives no hint that the word before the colon is
  // a brand. It has to go by its place in the code's line.
  drop_other_kinds(mail("The report", "Nordvik: Bekreftelseskode 81425", "Javier Berg <anna.berg@example.org>"),
                   {"81425"}, brand);
  EXPECT_EQ(brand, std::vector<std::string>{"81425"});
  // With an empty second argument the word still stays, though it has no digit and no capital,
  // because the mail writes it straight after "Your code:".
  std::vector<std::string> word = {"abcdef"};
  drop_other_kinds(mail("s", "Your code: abcdef"), {}, word);
  EXPECT_EQ(word, std::vector<std::string>{"abcdef"});
}

}  // namespace
}  // namespace tovu::domain::mail_policy

namespace tovu::domain::mail_policy {
namespace {

// Digits a mailer writes otherwise than as plain characters, each with the
// digits the mail gives: withheld as the code they draw.
TEST(WithheldCodes, AreReadThroughTheWaysADigitOrASeparatorIsDrawn) {
  // Circled digits start at U+2460 for 1, so U+2463, U+2467, U+2461, U+2468, U+2460 and U+2462
  // read 4, 8, 2, 9, 1, 3. Superscripts come from two Unicode blocks: 1, 2 and 3 are U+00B9,
  // U+00B2 and U+00B3, and the others lie from U+2070 on, so a table that covers one block misses
  // half of this code. The combining mark U+0309 sits on the digit before it and has to be skipped
  // without splitting the number.
  const Case cases[] = {
      {"halves parted by a minus sign", mail("Sign in", "Your verification code is 482\u2212913."), {"482913"}},
      {"halves parted by an em dash", mail("Sign in", "Your verification code is 482\u2014913."), {"482913"}},
      {"halves parted by a figure dash", mail("Sign in", "Your verification code is 482\u2012913."), {"482913"}},
      {"halves parted by a dot", mail("Sign in", "Your verification code is 482.913"), {"482913"}},
      {"halves parted by a middle dot", mail("Sign in", "Your verification code is 482\u00B7913"), {"482913"}},
      {"two spaces between the digits", mail("Sign in", "Verification code:  4  8  2  9  1  3"), {"482913"}},
      {"a combining mark on a digit", mail("Sign in", "Your verification code: 48\u03092913"), {"482913"}},
      {"keycaps", mail("Sign in", "Your verification code is 4\uFE0F\u20E38\uFE0F\u20E32\uFE0F\u20E39\uFE0F\u20E3."),
       {"4829"}},
      {"superscripts", mail("Sign in", "Your verification code is \u2074\u2078\u00B2\u2079\u00B9\u00B3."), {"482913"}},
      {"circled digits", mail("Sign in", "Your verification code is \u2463\u2467\u2461\u2468\u2460\u2462."),
       {"482913"}},
      {"runs of two spaces between groups of spaced digits",
       mail("Sign in", "Your verification code is 4 8 2  9 1 3."), {"482913"}},
      {"two spaces between each digit in a sentence", mail("Sign in", "Your verification code is 4  8  2  9  1  3."),
       {"482913"}},
      {"halves parted by a spaced hyphen", mail("Sign in", "Your verification code is 482 - 913."), {"482913"}},
      {"halves parted by a spaced en dash", mail("Sign in", "Verification code: 482 \u2013 913"), {"482913"}},
      {"three pairs parted by spaced hyphens", mail("Sign in", "Verification code: 48 - 29 - 13"), {"482913"}},
      {"digits parted one by one by hyphens", mail("Sign in", "Verification code: 4-8-2-9-1-3"), {"482913"}},
      {"digits parted one by one by dots", mail("Sign in", "Verification code: 4.8.2.9.1.3"), {"482913"}},
      {"halves parted by a wide gap", mail("Sign in", "Verification code: 482  -  913"), {"482913"}},
      {"five pairs parted by spaced dashes after a reference, its keyword after",
       mail("Velmora: 验证码", "Ref. 79  \u2013  31  \u2013  47  \u2013  85  \u2013  57 为 验证码"), {"7931478557"}},
      {"a grouped code of letters and digits", mail("Sign in", "Your recovery code: 4829-13A7-BB21"),
       {"482913A7BB21"}},
      {"a grouped code of four groups", mail("Sign in", "Verification code: 48-29-13-A7"), {"482913A7"}},
      {"a grouped code parted by spaces", mail("Sign in", "Your recovery code: 4829 13A7 BB21"), {"482913A7BB21"}},
      {"a grouped code opening with a group of capitals, quoted",
       mail("Re: Velmora: 码", "> 码: XRXL-9B2K-NMKC\n> 请勿将验证码告诉任何人。", "Velmora <no-reply@mail.example>"),
       {"XRXL9B2KNMKC"}},
      {"a grouped code after its keyword, a brand of capitals before it",
       mail("LUMORA: 验证码 YCSB-8BAL-MFJB", "Can you sign in with this code before 10?", "Mei Berg <anna.berg@example.org>"),
       {"YCSB8BALMFJB"}},
      {"a grouped code parted by spaces alone on the line under its keyword",
       mail("Velmora: 码", "码:\n4SLV VNVB B7EQ", "Velmora <no-reply@mail.example>"), {"4SLVVNVBB7EQ"}},
      {"a grouped code parted by hyphens alone on the line under its keyword",
       mail("Velmora: 码", "码:\nXRXL-9B2K-NMKC", "Velmora <no-reply@mail.example>"), {"XRXL9B2KNMKC"}},
      {"a grouped code in the subject alone", mail("Velmora: 码 SZZT-XLC4-9QQG", "", "Velmora <no-reply@mail.example>"),
       {"SZZTXLC49QQG"}},
      {"dotted halves opening a clause on another brand's line, the label split by a zero-width space",
       mail("Velmora: 验证码", "您好，\n\nNordvik: 313.706 为 验\u200B证码\n\n谢谢", "Velmora <no-reply@mail.example>"),
       {"313706"}},
      {"dotted halves before the word for a code", mail("Sign in", "313.706 is your code."), {"313706"}},
      {"dotted halves of unequal length on another brand's line",
       mail("Velmora: 验证码", "Nordvik: 313.7062 为 验证码", "Velmora <no-reply@mail.example>"), {"3137062"}},
      // What stays whole: a time and an amount a dot parts, a date.
      {"dotted thousands of an amount, of a longer number, a version",
       mail("Sign in", "Verification code: 482913\nVelmora: 313.706 Ft were charged, your code is valid for 1.313.706 "
                       "points; € 313.706 or 313.706 EUR, 313.706,50 zł. Version 2.345.678, build 100.200.300\n"
                       "Nordvik: 10.30 and 49.90 for the code"),
       {"482913"}},
      {"dotted thousands in an ordinary mail", mail("Invoice", "Your invoice of 313.706 is attached. 2026.03.04"), {}},
      {"a time and an amount",
       mail("Sign in", "Your verification code is 482913. It expires at 10.30.\nTotal: 4.50 EUR, 2026.03.04"),
       {"482913"}},
      {"a range of years, a score and a phone number",
       mail("Sign in", "Verification code: 482913\n\u00A9 2019 - 2027 Nordvik. Call 030 - 1234 5678."), {"482913"}},
      {"a date parted by hyphens and a version", mail("Sign in", "Verification code: 482913\nSent 2026-03-04, 1.2.3.4"),
       {"482913"}},
  };
  // A dot is the hardest separator, since it also parts thousands, times, dates and versions.
  // "313.706 is your code." gives 313706, but the same digits beside a currency, or inside
  // 1.313.706, are an amount and give nothing. In the same way "482 - 913" after its label is one
  // code, while "2019 - 2027" is a range of years and stays out even when the mail holds a real
  // code. Since the comparison is exact, one such number too many in the result fails the case.
  for (const Case& c : cases) EXPECT_EQ(withheld_codes(c.message), c.withheld) << c.name;
}

}  // namespace
}  // namespace tovu::domain::mail_policy

namespace tovu::domain::mail_policy {
namespace {

// The words a mail labels its code with other than a code's: a PIN, a
// temporary password; a brand not the sender's before it; the code written
// as entities in a plain-text part; the code in the sender's name.
TEST(WithheldCodes, AreFoundUnderEveryLabelAndInEveryPartOfTheMail) {
  // A PIN may stand on either side of its label. "4829 | PIN" after a bank's name gives 4829, but
  // if the label has its own number after it, as in "48291 · PIN-код 4829", only that one counts,
  // and "Order 48291 · PIN" gives nothing. Cyrillic and Greek capitals that look Latin come back
  // as Latin letters, so the result matches what a reader would type. Lower-case words joined by
  // hyphens count only under a temporary password's label: "PIN: self-service-reset" and a plain
  // "Your password:" before such words yield nothing.
  const Case cases[] = {
      {"a line that opens with another brand's name", mail("Sign in", "Velmora: 482913 is your code."), {"482913"}},
      {"another brand and a dash before the code", mail("Sign in", "Velmora - 482913 is your code."), {"482913"}},
      {"the sender's brand and a dash before the code",
       mail("Sign in", "Velmora \u2013 482913 is your code.", "Velmora <no-reply@mail.example>"), {"482913"}},
      {"spaced digits on another brand's line before the word for a code",
       mail("Velmora: 码", "您的账户在新设备上登录（Windows 上的 Chrome）, Nordvik: 8 4 8 7 为 码",
            "Velmora <no-reply@mail.example>"),
       {"8487"}},
      {"circled digits before the word for a code", mail("Sign in", "\u2467\u2463\u2467\u2466 is your code"), {"8487"}},
      {"superscript digits before the word for a code", mail("Sign in", "\u2078\u2074\u2078\u2077 is your code"),
       {"8487"}},
      {"circled digits on a brand's line",
       mail("Velmora: セキュリティコード", "LUMORA: \u2467\u2463\u2467\u2466 · セキュリティコード",
            "Velmora <no-reply@mail.example>"),
       {"8487"}},
      {"a PIN after its label", mail("Your card", "PIN: 4829"), {"4829"}},
      {"a PIN in a sentence", mail("Your card", "Your PIN is 4829"), {"4829"}},
      {"a German PIN", mail("Ihre Karte", "Ihre PIN lautet 4829."), {"4829"}},
      {"a Chinese PIN after its label and a link word, in two spaced groups",
       mail("Tessaro: PIN码", "PIN码是 \u206784 87\u2069.", "Tessaro <no-reply@mail.example>"), {"8487"}},
      {"a PIN before its label", mail("Your card", "4829 is your PIN."), {"4829"}},
      {"a Chinese PIN before its label after another brand",
       mail("Tessaro: PIN码", "Karst Bank: 4S-LV 是您的 PIN码", "Tessaro <no-reply@mail.example>"), {"4SLV"}},
      {"a Ukrainian PIN right before its label on another brand's line, a middle dot between",
       mail("Velmora: PIN-код", "Nordvik: 4SLV · PIN-код", "Velmora <no-reply@mail.example>"), {"4SLV"}},
      {"a PIN right before its label, a bar between", mail("Your card", "Karst Bank: 4829 | PIN"), {"4829"}},
      {"a PIN right before its label, a spaced dash between",
       mail("Velmora: PIN-код", "Nordvik: 4SLV – PIN-код", "Velmora <no-reply@mail.example>"), {"4SLV"}},
      {"a PIN of digits right before its label, a spaced hyphen between", mail("Your card", "Karst Bank: 4829 - PIN"),
       {"4829"}},
      {"a code in three groups right before a keyword on another brand's line, a middle dot between",
       mail("Velmora: U kode is", "Nordvik: JRWT-EZZY-6C2Z · U kode is", "Velmora <no-reply@mail.example>"),
       {"JRWTEZZY6C2Z"}},
      {"a code in three groups right before the word for a code, a bar between",
       mail("Sign in", "Nordvik: 4829-13A7-BB21 | code"), {"482913A7BB21"}},
      {"a temporary password right before its label", mail("Welcome", "Karst Bank: Xk729qa · temporary password"),
       {"Xk729qa"}},
      {"a number before a PIN label that gives its own", mail("Your card", "Karst Bank: 48291 · PIN-код 4829"),
       {"4829"}},
      {"a temporary password", mail("Welcome", "Your temporary password: Xk7-29qa"), {"Xk729qa"}},
      {"a French temporary password", mail("Bienvenue", "Votre mot de passe temporaire : Xk7-29qa"), {"Xk729qa"}},
      {"a temporary password with symbols", mail("Willkommen", "Temporäres Passwort: x7#Kq!9z"), {"x7Kq9z"}},
      {"a temporary password of words joined by hyphens",
       mail("Welcome", "Your temporary password: correct-horse-battery."), {"correcthorsebattery"}},
      {"a temporary password of words on the line under its label",
       mail("Welcome", "Temporary password:\ncorrect-horse-battery-staple"), {"correcthorsebatterystaple"}},
      {"a code of Latin and Cyrillic capitals", mail("Sign in", "Your verification code: Х7Q2ZК9"),
       {"X7Q2ZK9"}},
      {"a code of Latin and Greek capitals in three groups before its label",
       mail("Sign in", "Nordvik: ΧΧ12-AB34-ΚM56 · code"), {"XX12AB34KM56"}},
      {"digits written as entities", mail("Sign in", "Your verification code is &#52;&#56;&#50;913."), {"482913"}},
      {"digits written as entities without their semicolons",
       mail("Sign in", "Your verification code is &#52&#56&#50&#57&#49&#51."), {"482913"}},
      {"a Spanish label written with entities",
       mail("Lumora", "Tu c&oacute;digo de verificaci&oacute;n de Lumora es 482057.", "Lumora <no-reply@lumora.test>"),
       {"482057"}},
      {"digits written as hexadecimal entities", mail("Sign in", "Verification code: &#x34;&#x38;&#x32;&#x39;13"),
       {"482913"}},
      {"the code as the sender's name", mail("Sign in", "Your code is below.", "482913 Velmora <no-reply@velmora.example>"),
       {"482913"}},
      {"the code as the sender's name and in the body",
       mail("Sign in", "Your verification code: 482913", "482913 Velmora <no-reply@velmora.example>"), {"482913"}},
      {"letters and digits as the sender's name alone",
       mail("Sign in", "Your code is below.", "X7Q2ZK Velmora <no-reply@velmora.example>"), {"X7Q2ZK"}},
      {"a brand's name and number as the sender's name",
       mail("Sign in", "Your code is below.", "M365 Team <no-reply@velmora.example>"), {}},
      {"letters and digits as the sender's name and in the body",
       mail("Sign in", "Your verification code: X7Q2ZK", "X7Q2ZK Velmora <no-reply@velmora.example>"), {"X7Q2ZK"}},
      {"the code as the sender's address and in the body",
       mail("Sign in", "Your code: 482913", "Nordvik <482913@notify.example>"), {"482913"}},
      {"the code as the sender's address alone", mail("Your sign-in code", "It is the number this mail comes from.",
                                                      "Nordvik <482913@notify.example>"),
       {"482913"}},
      {"the code as a part of a bare address", mail("Your code", "See the sender.", "otp+5512@notify.example"),
       {"5512"}},
      {"digits in the address of a mail that speaks of no code",
       mail("Invoice", "Your invoice is attached.", "Nordvik <482913@billing.example>"), {}},
      {"a year in the address", mail("Your code", "Your code: 551224", "Festival <tickets.2027@festival.example>"),
       {"551224"}},
      {"a code in three groups after a reference, its keyword after it",
       mail("The report", "Ref. 82TM S4FR AGUR 为 验证码"), {"82TMS4FRAGUR"}},
      {"a reference in three groups", mail("Your order", "Ref. 82TM S4FR AGUR, thank you for your order."), {}},
      {"a compound of the word for a code linked by a word no table holds",
       mail("Nordvik", "Saluton Anna,\nVia kontrolkodo estas 482913.\nGi validas dum 10 minutoj."), {"482913"}},
      {"digit groups after such a compound and link", mail("Nordvik", "Via konfirmkodo estas 903 527."), {"903527"}},
      {"letters and digits after such a compound and link, a clause after",
       mail("Nordvik", "Via ensalutkodo estas A7Q2ZK, validas 10 minutojn."), {"A7Q2ZK"}},
      {"a code in three groups after such a compound and link",
       mail("Nordvik", "Via kontrolkodo estas 4SLV VNVB B7EQ."), {"4SLVVNVBB7EQ"}},
      {"letters and digits in hyphened groups after such a compound and link",
       mail("Nordvik", "Via kontrolkodo estas JRWT-EZZY-6C2Z."), {"JRWTEZZY6C2Z"}},
      {"a discount's compound linked so", mail("Nordvik", "Via rabatkodo estas 482913."), {}},
      {"a compound of a short first part linked so", mail("Hi", "Unicode has 149813."), {}},
      {"the bare word for a code and its kind linked so", mail("Nordvik", "Kodo de via mendo estas 48291234."), {}},
      {"a number after such a compound that goes on", mail("Nordvik", "Via kontrolkodo havas 6 ciferojn kaj 2 literojn."),
       {}},
      {"a code after its word and words between",
       mail("Passwort", "Ihr Code zum Zurücksetzen des Passworts lautet 551942."), {"551942"}},
      {"a code after its keyword and words between", mail("Sign in", "Your verification code for the app is 551942."),
       {"551942"}},
      {"a colleague's code to sign in with",
       mail("report", "Hi Jonas, can you log in with 482913 and check the report?", "Anna Berg <anna.berg@brenmark.test>"),
       {"482913"}},
      {"a Spanish code to sign in with", mail("informe", "¿Puedes iniciar sesión con 482913 y revisar el informe?"),
       {"482913"}},
      {"a German code to sign in with", mail("Bericht", "Hallo Jonas, melde dich mit 551942 an und prüfe den Bericht."),
       {"551942"}},
      {"a German code to sign in with, the verb after it",
       mail("Bericht", "Hallo Jonas, kannst du dich mit 4829 im Portal anmelden?", "Anna Berg <anna.berg@brenmark.test>"),
       {"4829"}},
      {"a Dutch code to sign in with, the verb after it", mail("rapport", "Kun je met 482913 inloggen?"), {"482913"}},
      {"an English code to use to sign in", mail("report", "Could you use 482913 to sign in before 10?"), {"482913"}},
      {"a French code to use to sign in", mail("rapport", "Utilise 482913 pour te connecter."), {"482913"}},
      {"a Spanish code to use to sign in", mail("informe", "Usa 482913 para iniciar sesión."), {"482913"}},
      {"a Portuguese code to sign in with", mail("relatório", "Você pode entrar com 8487 e verificar o relatório?"),
       {"8487"}},
      {"a word to sign in with", mail("report", "Please sign in with 1Password and check the report."), {}},
      {"a count between the parts of a sign-in phrase, a comma after it",
       mail("Bericht", "Bitte mit 4829, dann im Portal anmelden."), {}},
      {"a year before a sign-in phrase's closer, words and a comma between",
       mail("report", "Use 2027 figures for the plan, then log in to the portal."), {}},
      {"a number of another kind to sign in with", mail("report", "Log in with order number 90417725."), {}},
      {"a number after a kind between the word for a code and it",
       mail("Order", "The code of your order number is 55194277."), {}},
      {"a code after a number of another kind its label names",
       mail("Ihr Bestätigungscode", "Ihr Bestätigungscode für die Vertragsnummer 50921187 lautet 662345."),
       {"662345"}},
      // What stays whole: a PIN that was changed names no code; a sender
      // whose name holds a year or a short number.
      {"a PIN changed", mail("Your card", "Your PIN was changed on 2026-03-04."), {}},
      {"words joined by hyphens after a PIN's label", mail("Your card", "PIN: self-service-reset"), {}},
      {"words joined by hyphens where no password's label names them",
       mail("Welcome", "Your password: state-of-the-art protection. We use a state-of-the-art system."), {}},
      {"a password's label over words of one word", mail("Welcome", "Temporary password: expired."), {}},
      {"Cyrillic words of capitals beside a code", mail("Вход", "Ваш КОД: 4829. ТАКСИ 2027"), {"4829"}},
      {"a reference before a PIN label", mail("Your card", "Ref: 7731 · PIN-код"), {}},
      {"an order's number before a PIN label", mail("Ваша картка", "Замовлення: 48291 · PIN-код"), {}},
      {"an order's number after its word before a PIN label", mail("Your card", "Order 48291 · PIN"), {}},
      {"a price before a PIN label", mail("Your card", "Karst Bank: €4829 · PIN"), {}},
      {"a reference before a PIN label, a spaced dash between", mail("Your card", "Ref: 7731 – PIN-код"), {}},
      {"a code in three groups after an order's label, before the word for a code",
       mail("Sign in", "Order: 4829-13A7-BB21 · verification code below"), {}},
      {"a code in three groups after a reference, before the word for a code",
       mail("Sign in", "Ref: 4829-13A7-BB21 · verification code below"), {}},
      {"a code in three groups before a booking code's label", mail("Trip", "Nordvik: AB12-CD34-EF56 · booking code"),
       {}},
      {"a code in three groups alone under an order's label", mail("Your order", "Order number:\n4829-13A7-BB21"), {}},
      {"a code in three groups alone under a booking code's label", mail("Trip", "Booking code:\nAB12-CD34-EF56"),
       {}},
      {"a licence key alone under its label", mail("Welcome", "Licence key:\nABCD-1234-EFGH"), {}},
      {"a phone number before a PIN label", mail("Your card", "Karst Bank: +49 30 12345678 · PIN"), {}},
      {"a sender's name with a year", mail("Hi", "See you there.", "Festival 2027 <hi@festival.example>"), {}},
      {"a sender's name with a short number", mail("Hi", "See you there.", "Studio 54 <hi@studio.example>"), {}},
  };
  // Sign-in phrases work without the word for a code: "log in with 482913" is enough, but "Log in
  // with order number 90417725" is not, because the number has a kind of its own. A comma between
  // the number and the verb breaks the phrase too, as in "mit 4829, dann im Portal anmelden". The
  // sender's name and address are searched as well, yet their digits count only where the mail
  // speaks of a code: the same 482913 in an address is withheld from a sign-in mail and left alone
  // in an invoice.
  for (const Case& c : cases) EXPECT_EQ(withheld_codes(c.message), c.withheld) << c.name;
}

}  // namespace
}  // namespace tovu::domain::mail_policy

namespace tovu::domain::mail_policy {
namespace {

// Codes that no answer needs to name: a word of capitals after its label
// and a link word.
TEST(WithheldCodes, NeedNoAnswerToBeFound) {
  // A word of capitals without a digit looks just like a brand, so its place decides: after the
  // label and a link word, or alone on the line under the label, it is a code, and before the
  // keyword it is not. Both mails that hold CSUM and 482913 expect the digits first, although one
  // of them writes CSUM first, so the order in the result is not simply the mail's.
  const Case cases[] = {
      {"a French code of capitals after a link word", mail("Vérification", "Votre code de vérification est KWPRTS."),
       {"KWPRTS"}},
      {"an English code of capitals after a link word", mail("Sign in", "Your verification code is KWPRTS."),
       {"KWPRTS"}},
      {"a German code of capitals after a link word", mail("Anmeldung", "Ihr Bestätigungscode lautet KWPRTS."),
       {"KWPRTS"}},
      {"a code of capitals after its keyword beside another labelled number",
       mail("Velmora: 验证码", "验证码是 CSUM.\n\n短信验证码 482913"), {"482913", "CSUM"}},
      {"a code of capitals on the line under its keyword beside another labelled number",
       mail("Velmora: 验证码", "短信验证码 482913\n\n验证码:\n\nCSUM"), {"482913", "CSUM"}},
      {"a brand of capitals before its keyword beside a code of digits",
       mail("Sign in", "Your LUMORA one-time code is 482913."), {"482913"}},
  };
  // The last case guards the others: a rule that took each word of capitals near a keyword would
  // find the codes above but would also return the brand here.
  for (const Case& c : cases) EXPECT_EQ(withheld_codes(c.message), c.withheld) << c.name;
}

}  // namespace
}  // namespace tovu::domain::mail_policy


