// What of a mail is never said, shown, stored for search or returned: its
// codes, decided once from the whole mail as received, apart from and
// before any judgement of what the mail is, under every answer of the AI
// service and without one.
//
// The whole mail is its subject and body, every line of it: the greeting,
// the signature, reference and footer lines count as the rest does (the
// framing decides what a mail says, never what may be spoken). It is read
// as its reader sees it: the invisible characters, soft hyphens, direction
// marks and HTML entities that mailers set inside words and codes are read
// through ("Verifi&shy;cation code", "\u2067482913\u2069"); a code laid out
// one character to a line (an HTML cell or `div` each) is one code; letters
// and digits in hyphened groups ("X7Q-2ZK9") are one code, a letter prefix
// ("G-482917") is read past; groups parted by a hyphen or dash with spaces
// around it ("482 - 913") are read as hyphened, three pairs so parted
// ("79  –  31  –  47"), or hyphened where no date reading holds them
// ("79-31-47"), as one code; marker lines and list bullets are left out.
// Digits of any script or drawn otherwise ("⑧④⑧⑦") are read as digits,
// and a Cyrillic or Greek capital drawn as a Latin one as that letter in a
// word of capitals and digits ("Х7Q2ZК9").
// A code is then a code-like token (code_text.h) that a code keyword labels
// (labelled_code.h) or the word for a code names (code_words.h) where it
// stands, or that opens a clause going on to speak of a code ("…登录,
// Nordvik: 8487 为 码"), or that a link word follows a few words after its
// word or keyword ("Ihr Code zum Zurücksetzen des Passworts lautet
// 551942"), or that closes its clause after a compound of the word for a
// code and one short word, in a language no table holds ("Via kontrolkodo
// estas 482913."); every code of a list under a label that speaks of codes
// ("Backup codes:", "Sicherungscodes:" and one code a line, or several
// after the colon), and every code of a list of three or more one code a
// line of one length where one of them is withheld ("1942-1788" beside
// "1687-9800"); a number of digits after what asks to sign in with it
// ("log in with 482913", language_words.h sign_in_phrases) or between the
// parts of such a phrase ("kannst du dich mit 4829 im Portal anmelden?",
// "use 482913 to sign in": sign_in_openers, sign_in_closers); and the one
// code that closes a line after a clause that speaks of a code and
// ends in a colon or a question mark ("can you sign in with this code
// before 10? 482913"). A code written in three groups or more
// ("4829-13A7-BB21") is withheld whole where a piece of it is read as one,
// or where its label stands right before it ("码: XRXL-9B2K-NMKC") or right
// after it opening its clause, a mark that parts fields or a link phrase
// between ("Nordvik: JRWT-EZZY-6C2Z · U kode is").
// A word of capitals is one right after its keyword, link words between
// ("Votre code de vérification est KWPRTS"), and right before one only in
// a mail that labels no code with digits. A secret's value after its label (a PIN, a temporary
// password: language_words.h secret_labels), or right before it opening
// its clause, a mark that parts fields between and the label giving none
// of its own ("Nordvik: 4SLV · PIN-код", "Nordvik: 4SLV – PIN-код"), is
// withheld as a code is; a temporary password's value may hold a
// password's symbols or be words joined by hyphens ("x7#Kq!9z",
// "correct-horse-battery"), after a password's label only; and
// so is a code in the sender's display name or its address's local part
// (spoken::is_code_in_name: "482913 Velmora", "X7Q2ZK Velmora",
// "482913@notify.example") of a mail that speaks of a code. Each
// token is judged by the words beside it: no price or number of another
// kind elsewhere changes it; only a mail without a code keyword that calls
// its codes a kind of their own ("Please quote your booking code"), with no
// number of that kind's own ("Kargo kodu: 90417725" leaves "Kodu 8487" a
// code), gives that kind's number after the bare word for a code ("Code: RB58213"),
// which stays whole unless an answer proposes it (writes_as_code). A number whose kind the mail names right before it (an
// order, customer or booking number, a phone number, a reference: "Ref.
// 7731"), a piece of a phone number ("+49 30 12345678"), the year of a
// copyright line ("© 2027") or, of letters and
// digits, a discount's code in a sentence that tells a price, and dates,
// times and amounts stay whole. A word of the sender's name other than
// digits alone is no code.
//
//   withheld_codes({.subject = "Sign in", .from = "Nordvik <a@nordvik.example>",
//                   .body = "Hello Anna, your verification code is 482913.\nNordvik"})
//     == {"482913"}
#ifndef TOVU_DOMAIN_MAIL_POLICY_WITHHELD_H_
#define TOVU_DOMAIN_MAIL_POLICY_WITHHELD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

// In ASCII, each once, in the order the mail first gives them.
std::vector<std::string> withheld_codes(const MailMessage& message);

// Whether `code` (ASCII, as code_value gives it) is only a piece of a longer
// code the mail writes in three groups or more ("4829" of "4829-13A7-BB21"):
// such a code is longer than any panel holds, and its first group is not it.
bool piece_of_grouped_code(const MailMessage& message, std::string_view code);

// The code an answer proposes, in ASCII, as withheld: its character
// references read as the characters they stand for ("&#56;&#52;87", as a
// mail's plain-text part may write it), its letter prefix read past ("G-482917" -> "482917"), its code_value (codes.h), or its
// letters and digits where only hyphens, spaces of any width, dots or
// commas part their groups ("QSL-24EK" -> "QSL24EK"), 4 to 10 of them (up to 24 in
// three groups or more: "4SLV-VNVB-B7EQ", which only writes_as_code
// finds), code-like.
std::optional<std::string> proposed_code(std::string_view code);

// `codes` (what an answer proposed or its texts named) without what the
// mail writes only as no code: a word of its sender's name, a word of
// capitals that the mail's own codes (`withheld`, withheld_codes) do not
// hold, a word of a capital and small letters ("Nordvik"), and a number
// that, wherever the mail writes it, is a piece of a phone number ("+49 30
// 12345678"), has its kind named right before it (an order, customer or
// booking number, a reference) or, of letters and digits, stands in a
// sentence that tells a price (a discount's). A code the mail does not
// write stays.
void drop_other_kinds(const MailMessage& message, const std::vector<std::string>& withheld,
                      std::vector<std::string>& codes);

// Whether the mail, read as withheld_codes reads it, writes `code` (ASCII)
// as a code-like token and names it a number of another kind nowhere it
// writes it (a postal code's "Código postal: 4050-262"): an answer that
// proposes it has it withheld, whatever else the mail holds (a price, a
// voucher code elsewhere) and whatever its label.
bool writes_as_code(const MailMessage& message, std::string_view code);

// The code as the mail writes it where it first gives it, for a reader to
// copy: its letter prefix with it ("G-482917" of 482917) and the hyphens
// between its groups kept, the spaces and invisible characters in it left
// out; the code itself where the mail does not write it.
std::string written_code(const MailMessage& message, std::string_view code);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_WITHHELD_H_
