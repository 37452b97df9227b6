// Where a text's word for a code (language_words.h: "code", "código",
// "код", "kodunu", "الرمز", "码", ...) names one of its tokens a code, in
// any word order.
//
// The word names a token that holds a digit when it stands
//   - right before it, with at most delimiters and the short words its
//     language puts there between: "Enter code 207461", "Код: 551272",
//     "κωδικός σας είναι 853602", "أدخل الرمز 703195", "הזינו את הקוד 186053";
//   - right after it, a suffix joined to the token allowed: "802364 kodunu
//     girin", "a 759023-as kódot";
//   - later in the sentence the token begins: "940376 is your Velmora
//     sign-in code", "8264는 Velmora 로그인 코드입니다";
//   - on the line above a token alone on its line: "Enter the following code
//     to confirm your address." over "615 092";
//   - opening the label of the token's own line, a few words and a colon
//     before it: "Kód na obnovenie hesla: 158 462".
// A code keyword (keywords.h) counts as the word in the last two. A word
// that names another kind beside it ("discount code", "ऑर्डर कोड", "优惠码",
// "código de pedido", "Код заказа") names no code.
//
//   named_by_code_word(prepare_code_text("Введите код 551292 для входа."), at, 6) == true
//   named_by_code_word(prepare_code_text("Tu código de pedido es 40718265."), at, 8) == false
#ifndef TOVU_DOMAIN_MAIL_POLICY_CODE_WORDS_H_
#define TOVU_DOMAIN_MAIL_POLICY_CODE_WORDS_H_

#include <cstddef>
#include <string_view>

#include "domain/mail_policy/code_text.h"

namespace tovu::domain::mail_policy {

// The token at [offset, offset + length) of the text's folded copy.
bool named_by_code_word(const CodeText& text, std::size_t offset, std::size_t length);

// Whether the word for a code or a code keyword stands a few words before
// `offset` of the folded text, a link word right before the token and no
// number or kind among the words between: "Ihr Code zum Zurücksetzen des
// Passworts lautet 551942". What is withheld reads so; the judgement does
// not.
bool named_words_before(const CodeText& text, std::size_t offset);

// Whether a compound of the word for a code, its first part of four
// letters or more ("kontrolkodo", "Anmeldecode"; not "rabatkodo",
// "Unicode"), stands right before the token at [offset, offset +
// length), one short word of letters between that no table need hold as a
// link, the token closing its clause: "Via kontrolkodo estas 482913." The
// compound says a code's kind where the bare word would not. What is
// withheld reads so; the judgement does not.
bool compound_named_across_word(const CodeText& text, std::size_t offset, std::size_t length);

// Whether the token at [offset, offset + length), with a digit, begins a
// clause (after a comma or a semicolon, a name and a colon before it
// allowed) that goes on to speak of a code: "您的账户在新设备上登录, Nordvik:
// 8487 为 码". What is withheld reads so; named_by_code_word does not.
bool begins_clause_of_code(const CodeText& text, std::size_t offset, std::size_t length);

// Whether the token at [offset, offset + length), with a digit, begins its
// clause as begins_clause_of_code reads it and a secret's label
// (language_words.h secret_labels) follows right after it, spaces and at
// most one mark that parts fields between ("Nordvik: 4SLV · PIN-код",
// "4829 | PIN"), the label giving no value of its own after it ("Nordvik:
// 48291 · PIN: 4829" is the PIN's 4829). What is withheld reads so; the
// judgement does not.
bool begins_clause_before_secret_label(const CodeText& text, std::size_t offset, std::size_t length);

// Whether the token at [offset, offset + length), with a digit, opens its
// clause as begins_clause_before_secret_label reads it and a code keyword
// or the word for a code naming no kind follows right after it, spaces, at
// most one mark that parts fields and a link phrase between ("Nordvik:
// JRWT-EZZY-6C2Z · U kode is", "Nordvik: XRXL-9B2K-NMKC 为 码"). What is
// withheld reads so; the judgement does not.
bool begins_clause_before_code_label(const CodeText& text, std::size_t offset, std::size_t length);

// Whether a code keyword or the word for a code ends right before
// `offset` of the folded text, with at most delimiters and link words
// between ("קוד האימות שלך הוא 315 842"): where digit groups are read as one
// code.
bool named_right_before(const CodeText& text, std::size_t offset);

// Whether a code keyword ends right before `offset` of the folded text,
// with at most delimiters and link words between ("Votre code de
// vérification est KWPRTS"); the bare word for a code does not count.
bool keyword_right_before(const CodeText& text, std::size_t offset);

// Whether `text` holds a code keyword, or the word for a code that names
// no other kind ("Please use the following security code", "输入以下验证码";
// not "手機號碼").
bool speaks_of_code(std::string_view text);

// Whether a label speaks of codes: speaks_of_code, or the word for a code
// with a plural ending, whole or ending a compound, and no kind beside it
// ("Backup codes", "Códigos de respaldo", "Sicherungscodes").
bool speaks_of_codes(std::string_view label);

// Whether the sentence of the token at [offset, offset + length) of the
// folded text names another kind of number: a kind word (language_words.h)
// as a word or the start of one ("Ihre Kundennummer lautet 50921187",
// "Your discount code is WELCOME15") or an order keyword. A number the
// AI service alone calls a code is none then.
bool sentence_names_kind(const CodeText& text, std::size_t offset, std::size_t length);

// Whether a word that names another kind of number stands right before the
// token at `offset` of the folded text, with at most delimiters and link
// words between: a kind word ("Kundennummer", "Booking:") or a number word
// ("Tel.", "call", "numero"; language_words.h), or the
// word for a code with a kind beside it or as the first part of its
// compound ("discount code", "barcode", "Gutscheincode").
bool kind_named_right_before(const CodeText& text, std::size_t offset);

// Whether a kind stands beside the word for a code at [start, end) of a
// folded text, before it or in the few words after it ("discount code",
// "κωδικός πρόσβασης", a password): the word names that kind, no code.
bool kind_beside_word(std::string_view folded, std::size_t start, std::size_t end);

// Whether the text calls its codes a kind of their own: the word for a code
// with a kind right before it or as the first part of its compound
// ("booking code", "Buchungscode"). A number the bare word for a code
// labels ("Code: RB58213") is then that kind's.
bool names_codes_of_a_kind(const CodeText& text);
// The same, where such a word labels no number of its own: "Kargo kodu:
// 90417725" gives its own number and leaves the bare word's ("Kodu 8487")
// a code.
bool names_unnumbered_codes_of_a_kind(const CodeText& text);

// Whether the words beside the token at [offset, offset + length) of the
// folded text (its paragraph and the paragraphs right before and after it)
// name the kind of a number the bare word for a code labels: the word for
// a code with a kind before it that labels no number of its own ("Please
// quote your booking code" under "Code: RB58213"), or, for a token with
// letters, a discount (discount_beside). A word further off in the mail
// names another number.
bool kind_named_beside(const CodeText& text, std::size_t offset, std::size_t length);

// Whether the token at [offset, offset + length) of the folded text, of
// letters and digits, is a discount's by what stands with it: a share or a
// price in its own paragraph ("SAVE20K takes 20% off", "K7Q2ZM: £5 off"),
// or a share in the paragraph right before or after it ("20 % de
// réduction" over "Code : ETE20") where the code's own label says nothing
// of its kind: a code keyword, or the word for a code in a compound of no
// other kind ("Via kontrolkodo estas A2A2A2"), keeps the code a code
// whatever share the paragraph beside it offers. A price a paragraph away
// is what a payment or a plan costs ("Your plan: £4.99 a month" under a
// sign-in code), never the code's.
bool discount_beside(const CodeText& text, std::size_t offset, std::size_t length);

// Whether the sentence of the token at [offset, offset + length) of the
// folded text asks for it as a code: it holds a request phrase
// (language_words.h: "to sign in", "um sich anzumelden") and names no
// other kind of number ("Enter code 207461 to sign in"; not "Use code
// PICKUP7 to complete your order").
bool asked_for_in_sentence(const CodeText& text, std::size_t offset, std::size_t length);

// Whether a kind names the token at [offset, offset + length) of the folded
// text where it stands: right before it (kind_named_right_before) or among
// the few words after it in its sentence ("48213377 numaralı siparişiniz").
bool kind_named_near(const CodeText& text, std::size_t offset, std::size_t length);

// Whether the sentence of the token at [offset, offset + length) of the
// folded text tells a share ("20% off") or, for a token with letters, a
// price: the number it gives is a discount's.
bool sentence_tells_price(const CodeText& text, std::size_t offset, std::size_t length);

// Whether a folded text tells a share ("20 %") or a price ("£40", "15 €")
// anywhere: a code of letters and digits it gives is a discount's.
bool tells_price(std::string_view folded);
// Whether it tells a share ("20 %", "20% off").
bool tells_share(std::string_view folded);
// Whether it tells an amount of money: a price as tells_price reads it, or
// a number and a currency's word after it ("49.90 元", "120 kr", language_words.h
// currency_words).
bool tells_amount(std::string_view folded);
// Whether it tells what was done with a payment beyond paying it: a
// refund, a return, a charge turned down (language_words.h payment_events,
// whole words).
bool tells_payment_event(std::string_view folded);

// Whether `lowered` (folded) ends with the word for a code, or begins with
// it after white space: what stands before or after a masked code that
// the word already names ("use the code ••••••", "•••••• kodunu girin").
bool ends_with_code_word(std::string_view lowered);
bool begins_with_code_word(std::string_view lowered);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_CODE_WORDS_H_
