// The words of each language that the mail rules read, one table per
// language (languages/<tag>.cpp), kept apart from the rules that read them:
// a language is added with its table, and every rule sees it.
//
// Entries are written as text::fold_text leaves them (lower case, the
// Turkish "ı" and "İ" as "i"). `words()` gives each list of all the
// languages together, each entry once, in the order of the tables (Chinese,
// simplified and traditional, and English first).
#ifndef TOVU_DOMAIN_MAIL_POLICY_LANGUAGE_WORDS_H_
#define TOVU_DOMAIN_MAIL_POLICY_LANGUAGE_WORDS_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tovu::domain::mail_policy {

// A unit of time and its length in seconds.
struct DurationUnit {
  std::string_view name;
  std::uint64_t seconds;
};

// A word that says one digit of a code read out digit by digit.
struct DigitWord {
  std::string_view word;
  char digit;  // '0' to '9'
};

struct LanguageWords {
  std::string_view tag;  // BCP 47: "en", "zh-Hans", "pt", ...

  // The word for a code and the forms it takes, each a whole word ("code",
  // "código", "код", "кодом", "kodunu", "koodilla"). In a script written
  // without spaces it is found inside longer runs ("码", "コード", "코드").
  std::span<const std::string_view> code_words;
  // Letters written joined before a word (the Arabic article "ال", the
  // Hebrew "ה", "ב", "ל"): "الرمز" and "בקוד" are the word for a code.
  std::span<const std::string_view> word_prefixes;
  // Words that name another kind of code or number beside the word for a
  // code: right before it ("discount code", "ऑर्डर कोड", "优惠码") or in the
  // few words after it ("código de pedido", "Код заказа", "kode pos").
  std::span<const std::string_view> kind_words;
  // Words that name another kind only as the first part of the compound
  // the word for a code stands in, or as the word right before or after it
  // ("Bonus|code", "bonus code", "code bonus"); elsewhere in a sentence they
  // name nothing ("Bestätigungscode für das Bonusprogramm" is a code).
  std::span<const std::string_view> compound_kinds;
  // Words that, right before a number, name it a number of another kind
  // ("phone", "Tel.", "call", "numero", "Nummer"): beside the word for a
  // code they name nothing ("never ask for this code by phone").
  std::span<const std::string_view> number_words;
  // Short words that may stand between the word for a code and the code
  // ("code is 551292", "Code lautet", "κωδικός σας είναι").
  std::span<const std::string_view> code_links;

  // Words that call a token a verification code (keywords.h), matched in
  // the folded text ("BESTÄTIGUNGSCODE" finds "bestätigungscode", "GİRİŞ
  // KODU" finds "giriş kodu"); " otp " needs its spaces. They are whole
  // phrases or whole compounds ("bestätigungscode", not every word ending
  // in "code"), so that none is found in a barcode, a postcode or a
  // promotion code; where one ends a longer word ("kodunuz" in "indirim
  // kodunuz"), that word is an order keyword or a not-code word. A label
  // whose language inflects its last word is listed as the stem all its
  // forms share ("staðfestingarkóð" for "staðfestingarkóði", "-kóða",
  // "-kóðinn"). Nothing is normalized: a word that mailers write two ways
  // is listed both ways, a nukta letter as its NFC pair and as one
  // character ("য়", "ਸ਼"), a word with and without its zero-width
  // non-joiner or joiner ("یک‌بار", "සත්‍යාපන"). Scripts written without
  // spaces (Thai, Lao, Khmer, Burmese) need none: labels are found as they
  // stand inside the text.
  std::span<const std::string_view> code_keywords;
  // Words that call a number an order, invoice, tracking or reference
  // number.
  std::span<const std::string_view> order_keywords;
  // Words that hold a code keyword but name a promotion, postal, customer
  // or invitation code: a code keyword that starts inside one of them, or
  // inside an order keyword, labels nothing ("indirim kodunuz", "takip
  // kodunuz").
  std::span<const std::string_view> not_code_words;
  // What may stand between a code and a code keyword that follows it ("是",
  // "is your", "ist Ihr").
  std::span<const std::string_view> link_phrases;
  // Labels of a secret that is no code but is never said either: a PIN, a
  // temporary password ("pin", "temporary password", "mot de passe
  // temporaire", "临时密码"), in lower case. The value right after one is
  // withheld (withheld.h); they decide nothing of what a mail is.
  std::span<const std::string_view> secret_labels;
  // What asks to sign in with what follows it ("log in with", "inicia
  // sesión con"), in lower case. A number of digits right after one is
  // withheld (withheld.h), a colleague's "log in with 482913" too; they
  // decide nothing of what a mail is.
  std::span<const std::string_view> sign_in_phrases;
  // What asks to sign in with a number standing between its two parts, in
  // lower case: a word right before the number and what closes the phrase
  // a few words after it ("dich mit 4829 anmelden", "met 4829 inloggen",
  // "use 4829 to sign in"); any opener of a language with any of its
  // closers. Read per language (language_tables()); they decide nothing of
  // what a mail is.
  std::span<const std::string_view> sign_in_openers;
  std::span<const std::string_view> sign_in_closers;

  // What says how long a code stays valid ("有效", "valid for", "gültig",
  // "действител"), matched in the lower-cased text.
  std::span<const std::string_view> validity_markers;
  // Time units that, without a number, leave a stated validity unreadable;
  // found inside longer words ("minut" in "minuten", "minuty", "minuter").
  std::span<const std::string_view> bare_time_units;
  // Units and their length in seconds (durations.h). An ASCII unit of
  // fewer than four letters followed by a letter is not read, nor is any
  // unit that begins a longer one at the same place ("分" of "分钟", "día"
  // of "días").
  std::span<const DurationUnit> duration_units;
  // Currencies written as a word after the amount ("49.90 元", "120 kr",
  // "49,90 zł"), as fold_text leaves them; a currency sign ("£", "€") needs
  // none.
  std::span<const std::string_view> currency_words;
  // What a label line with an amount tells was done with the money beyond
  // paying it: a refund, a return, a reversal, a charge turned down
  // ("Refund: 49,90 zł returned to your card", "退款", "erstattet"), as
  // fold_text leaves them; whole words (anywhere in a script written without
  // spaces). Such a line reports an event; one that says only what a payment
  // is ("Total: 49,90 zł, paid by card") does not (reading.h).
  std::span<const std::string_view> payment_events;
  // What makes a line about an expired code conditional ("如果", "if ").
  std::span<const std::string_view> conditional_words;
  // What says that a code has expired.
  std::span<const std::string_view> expired_statements;

  // Real account or business notices, which are never mere promotions or
  // verification mails.
  std::span<const std::string_view> notice_keywords;
  // An event told in the language's own word order, which no fixed phrase
  // of `notice_keywords` holds ("Das Passwort Ihres Kontos wurde heute um
  // 09:12 geändert", "密码已于今天 09:12 修改"): what it happened to (the
  // password, the e-mail address, the phone number), the word that makes
  // the verb tell something done ("wurde", "a été", "se", "已", "被") and
  // the verb's form that tells it ("geändert", "modifié", "cambió", "修改").
  // A clause of the subject, then the auxiliary, then the verb, or of the
  // auxiliary and the verb before the subject, each a whole word, time words
  // and names between, reports the event (notice.h), unless a negation
  // stands before the verb ("您的密码不会被更改", "wurde nicht geändert") or a
  // condition or a time still to come ("If your password was changed",
  // "Once your password has been reset, sign in again") heads the clause,
  // or a word before the verb makes it conditional ("may have been reset",
  // "bylo by změněno").
  std::span<const std::string_view> event_subjects;
  std::span<const std::string_view> event_auxiliaries;
  std::span<const std::string_view> event_verbs;
  std::span<const std::string_view> event_negations;
  std::span<const std::string_view> event_conditions;
  // Conditions about the reader seeing or recognising the mail or what it
  // tells ("if you see this", "if this was you"), not about the event: one
  // conditions nothing of a clause that tells the event after it ("If you
  // see this your password has been reset").
  std::span<const std::string_view> reader_conditions;
  // The words that join a second condition to a reader's ("and", "und",
  // "并且"): "If this was you and your password has been reset, ignore
  // this" conditions the event as well.
  std::span<const std::string_view> condition_joins;
  // What makes a clause a question whatever marks end it: a word that
  // opens it before its subject ("was", "has", "wurde", "er") or, in a
  // script written without spaces, a question ending anywhere in it ("吗",
  // "是否", "ましたか", "습니까"), or an inverted pronoun ("-t-il");
  // "¿" in any language. A clause that ends with "?!" or
  // "!?" and holds none is an exclamation over a statement ("Your password
  // has been reset?!"), not a question (notice.h asks_question).
  std::span<const std::string_view> question_words;
  // The endings of a second-person verb that, opening a clause, ask the
  // reader about what they did ("cambiaste" of "Cambiaste tu contraseña?!",
  // "modificasti"): a question, however the marks end it. The ending must
  // follow three letters at least ("este", "neste" and "questi" open
  // statements).
  std::span<const std::string_view> question_endings;
  // The notice keywords that only head a notice, naming its kind and not
  // what happened ("Security alert: ..."): one counts by what its sentence
  // says beside it (notice.h).
  std::span<const std::string_view> notice_headings;
  // The headings that a code mail's safety line carries ("Sicherheitshinweis:
  // Geben Sie diesen Code niemals weiter."); like the notice headings they
  // name a notice and say nothing of the account, but are no notice
  // keywords.
  std::span<const std::string_view> safety_headings;
  // What a code mail, or a summary of one, says of its code besides the
  // code: keep it to yourself, nobody will ask for it, it is valid so long,
  // what to do with it or when it was not asked for; matched in lower case.
  std::span<const std::string_view> advice_phrases;
  // What a mail says of why it sends a code, never an event: that it was
  // asked for ("you asked", "you requested", "we received a request") or
  // what it is for ("to sign in", "to reset your password"); matched in
  // lower case. A clause that holds one reports nothing (reading.h).
  std::span<const std::string_view> request_phrases;

  // What a line opens with when it greets, welcomes or thanks the reader;
  // it frames up to its first mark (framing.h).
  std::span<const std::string_view> greetings;
  // What a sign-off opens with; it and the signature under it frame the
  // rest of the body.
  std::span<const std::string_view> sign_offs;
  // What a footer says: who owns the mail, that it is sent by a machine and
  // takes no reply, how to stop it.
  std::span<const std::string_view> footer_phrases;
  // Labels of a reference on a line of its own ("ref 7731", "Referenz:
  // 7731"), whole words.
  std::span<const std::string_view> reference_labels;
  // The words of a team that signs the mail ("The Example Team").
  std::span<const std::string_view> team_words;

  // What an analysis says of a mail that is, or is not, a promotion
  // (promotion.h), and of a mail that asks for a code.
  std::span<const std::string_view> promotion_negations;
  std::span<const std::string_view> promotion_phrases;
  std::span<const std::string_view> code_request_phrases;
  // The prefixes of a forwarded or answered mail's subject, compared after
  // ASCII lower-casing.
  std::span<const std::string_view> forward_prefixes;

  // The words of each digit, as a code is read out digit by digit ("four
  // eight two", "vier acht zwei", "四八二"), each form a word takes
  // ("один", "одна"), as fold_text leaves them; a script written without
  // spaces (Chinese, Japanese, Korean, Thai, Lao, Khmer, Burmese) writes
  // them joined.
  std::span<const DigitWord> digit_words;
};

// Every language's table.
std::span<const LanguageWords* const> language_tables();

// The lists of all the languages together.
struct AllWords {
  std::vector<std::string_view> code_words;
  std::vector<std::string_view> word_prefixes;
  std::vector<std::string_view> kind_words;
  std::vector<std::string_view> compound_kinds;
  std::vector<std::string_view> number_words;
  std::vector<std::string_view> code_links;
  std::vector<std::string_view> code_keywords;
  std::vector<std::string_view> order_keywords;
  std::vector<std::string_view> not_code_words;
  std::vector<std::string_view> link_phrases;
  std::vector<std::string_view> secret_labels;
  std::vector<std::string_view> sign_in_phrases;
  std::vector<std::string_view> validity_markers;
  std::vector<std::string_view> bare_time_units;
  std::vector<DurationUnit> duration_units;
  std::vector<std::string_view> currency_words;
  std::vector<std::string_view> payment_events;
  std::vector<std::string_view> conditional_words;
  std::vector<std::string_view> expired_statements;
  std::vector<std::string_view> notice_keywords;
  std::vector<std::string_view> reader_conditions;
  std::vector<std::string_view> condition_joins;
  std::vector<std::string_view> question_words;
  std::vector<std::string_view> question_endings;
  std::vector<std::string_view> notice_headings;
  std::vector<std::string_view> safety_headings;
  std::vector<std::string_view> advice_phrases;
  std::vector<std::string_view> request_phrases;
  std::vector<std::string_view> greetings;
  std::vector<std::string_view> sign_offs;
  std::vector<std::string_view> footer_phrases;
  std::vector<std::string_view> reference_labels;
  std::vector<std::string_view> team_words;
  std::vector<std::string_view> promotion_negations;
  std::vector<std::string_view> promotion_phrases;
  std::vector<std::string_view> code_request_phrases;
  std::vector<std::string_view> forward_prefixes;
  std::vector<DigitWord> digit_words;  // a word two languages give another digit keeps the first's
};
const AllWords& words();

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_LANGUAGE_WORDS_H_
