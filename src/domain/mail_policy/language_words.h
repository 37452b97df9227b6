// The words of each language that the mail rules read, one table per
// language (languages/<tag>.cpp), kept apart from the rules that read them:
// a language is added with its table, and every rule sees it.
//
// Entries are written as text::fold_text leaves them (lower case, the
// Turkish "ı" and "İ" as "i"). `words()` gives each list of all the
// languages together, each entry once, in the order of the tables.
#ifndef TOVU_DOMAIN_MAIL_POLICY_LANGUAGE_WORDS_H_
#define TOVU_DOMAIN_MAIL_POLICY_LANGUAGE_WORDS_H_

#include <span>
#include <string_view>
#include <vector>

namespace tovu::domain::mail_policy {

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
  // Short words that may stand between the word for a code and the code
  // ("code is 551292", "Code lautet", "κωδικός σας είναι").
  std::span<const std::string_view> code_links;
};

// Every language's table.
std::span<const LanguageWords* const> language_tables();

// The lists of all the languages together.
struct AllWords {
  std::vector<std::string_view> code_words;
  std::vector<std::string_view> word_prefixes;
  std::vector<std::string_view> kind_words;
  std::vector<std::string_view> code_links;
};
const AllWords& words();

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_LANGUAGE_WORDS_H_
