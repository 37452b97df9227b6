/*
 * Merges the word tables of the single languages into one set of lists that the rules search
 * whatever language a mail is in. The first call of words() walks language_tables() once per list
 * and keeps the first entry of each name; later calls return the same object. The order of the
 * tables therefore carries through to the merged lists, where callers use an entry's position both
 * as its index and to settle ties.
 */
#include "domain/mail_policy/language_words.h"

#include <array>
#include <string_view>
#include <unordered_set>

#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy {
namespace {

// The key by which add_each tells duplicates: a plain word is its own key, while a unit or digit
// word counts by its text alone, whatever else it holds.
std::string_view name_of(std::string_view entry) { return entry; }
std::string_view name_of(const DurationUnit& unit) { return unit.name; }
std::string_view name_of(const DigitWord& word) { return word.word; }

// Each entry of `more` not yet in `all`, in order.
template <class Entry>
void add_each(std::vector<Entry>& all, std::span<const Entry> more, std::unordered_set<std::string_view>& seen) {
  for (const Entry& entry : more) {
    // insert reports true only for a name not met before, so lists {a, b} and {b, c} merge to a,
    // b, c. The comparison is byte for byte: two spellings that differ in case both stay.
    if (seen.insert(name_of(entry)).second) all.push_back(entry);
  }
}

}  // namespace

// Earlier tables take precedence when names collide, and a table not listed here adds nothing to
// words().
std::span<const LanguageWords* const> language_tables() {
  // Static because the returned span points into this array, which must outlive the call.
  static constexpr auto kTables = std::to_array<const LanguageWords*>({
      &languages::kChineseSimplified, &languages::kChineseTraditional, &languages::kEnglish, &languages::kJapanese,
      &languages::kKorean, &languages::kGerman, &languages::kFrench, &languages::kSpanish, &languages::kItalian,
      &languages::kPortuguese, &languages::kDutch, &languages::kRussian, &languages::kUkrainian, &languages::kPolish,
      &languages::kCzech, &languages::kSlovak, &languages::kSwedish, &languages::kDanish, &languages::kNorwegian,
      &languages::kTurkish, &languages::kGreek, &languages::kArabic, &languages::kHebrew, &languages::kHindi,
      &languages::kVietnamese, &languages::kIndonesian, &languages::kMalay, &languages::kHungarian,
      &languages::kFinnish, &languages::kRomanian, &languages::kBulgarian, &languages::kCroatian,
      &languages::kSerbian, &languages::kSlovenian, &languages::kEstonian, &languages::kLatvian,
      &languages::kLithuanian, &languages::kCatalan, &languages::kThai, &languages::kPersian, &languages::kAfrikaans,
      &languages::kNepali, &languages::kUrdu, &languages::kBengali, &languages::kPunjabi, &languages::kMarathi,
      &languages::kTelugu, &languages::kTamil, &languages::kGujarati, &languages::kKannada, &languages::kMalayalam,
      &languages::kSinhala, &languages::kSwahili, &languages::kHausa, &languages::kYoruba, &languages::kAmharic,
      &languages::kFilipino, &languages::kBurmese, &languages::kKhmer, &languages::kLao, &languages::kGeorgian,
      &languages::kArmenian, &languages::kAzerbaijani, &languages::kKazakh, &languages::kUzbek, &languages::kOdia,
      &languages::kAssamese, &languages::kSindhi, &languages::kPashto, &languages::kKurmanji, &languages::kSorani,
      &languages::kSomali, &languages::kOromo, &languages::kTigrinya, &languages::kZulu, &languages::kXhosa,
      &languages::kIgbo, &languages::kShona, &languages::kKinyarwanda, &languages::kMalagasy, &languages::kJavanese,
      &languages::kSundanese, &languages::kCebuano, &languages::kAlbanian, &languages::kMacedonian,
      &languages::kBelarusian, &languages::kIcelandic, &languages::kIrish, &languages::kWelsh, &languages::kBasque,
      &languages::kGalician, &languages::kMongolian, &languages::kKyrgyz, &languages::kTajik, &languages::kTurkmen,
      &languages::kUyghur, &languages::kTatar, &languages::kHaitianCreole, &languages::kMaltese,
      &languages::kFaroese, &languages::kWestFrisian, &languages::kLuxembourgish,
  });
  return kTables;
}

const AllWords& words() {
  // Built once, even when several threads make the first call together, and const from then on, so
  // references and indexes into the lists stay valid.
  static const AllWords all = [] {
    AllWords out;
    // `seen` starts empty for each list, so a word is dropped only as a repeat within that list
    // and may still stand in several lists. Both parameters are generic because some lists hold
    // structs rather than plain words.
    const auto merge = [](auto& list, auto field) {
      std::unordered_set<std::string_view> seen;
      for (const LanguageWords* language : language_tables()) add_each(list, language->*field, seen);
    };
    merge(out.code_words, &LanguageWords::code_words);
    merge(out.word_prefixes, &LanguageWords::word_prefixes);
    merge(out.kind_words, &LanguageWords::kind_words);
    merge(out.compound_kinds, &LanguageWords::compound_kinds);
    merge(out.number_words, &LanguageWords::number_words);
    merge(out.code_links, &LanguageWords::code_links);
    // Order matters here: code_keyword returns the first entry that occurs, while last_keyword_in
    // lets the later entry win when two start at the same offset. The per-keyword offset lists of
    // a CodeText are read by the same index.
    merge(out.code_keywords, &LanguageWords::code_keywords);
    merge(out.order_keywords, &LanguageWords::order_keywords);
    merge(out.not_code_words, &LanguageWords::not_code_words);
    // These are compared with folded text, so a phrase not in folded form would never match. None
    // may be empty: is_keyword_adjacent reads the first byte of each.
    merge(out.link_phrases, &LanguageWords::link_phrases);
    merge(out.secret_labels, &LanguageWords::secret_labels);
    merge(out.sign_in_phrases, &LanguageWords::sign_in_phrases);
    merge(out.validity_markers, &LanguageWords::validity_markers);
    merge(out.bare_time_units, &LanguageWords::bare_time_units);
    // When two languages share a unit name, the earlier table's whole entry is kept and the later
    // one's other fields are ignored.
    merge(out.duration_units, &LanguageWords::duration_units);
    merge(out.currency_words, &LanguageWords::currency_words);
    merge(out.payment_events, &LanguageWords::payment_events);
    merge(out.conditional_words, &LanguageWords::conditional_words);
    merge(out.expired_statements, &LanguageWords::expired_statements);
    merge(out.notice_keywords, &LanguageWords::notice_keywords);
    merge(out.reader_conditions, &LanguageWords::reader_conditions);
    merge(out.condition_joins, &LanguageWords::condition_joins);
    merge(out.question_words, &LanguageWords::question_words);
    merge(out.question_endings, &LanguageWords::question_endings);
    merge(out.notice_headings, &LanguageWords::notice_headings);
    merge(out.safety_headings, &LanguageWords::safety_headings);
    merge(out.advice_phrases, &LanguageWords::advice_phrases);
    merge(out.request_phrases, &LanguageWords::request_phrases);
    merge(out.greetings, &LanguageWords::greetings);
    merge(out.sign_offs, &LanguageWords::sign_offs);
    merge(out.footer_phrases, &LanguageWords::footer_phrases);
    merge(out.reference_labels, &LanguageWords::reference_labels);
    merge(out.team_words, &LanguageWords::team_words);
    merge(out.promotion_negations, &LanguageWords::promotion_negations);
    merge(out.promotion_phrases, &LanguageWords::promotion_phrases);
    merge(out.code_request_phrases, &LanguageWords::code_request_phrases);
    merge(out.forward_prefixes, &LanguageWords::forward_prefixes);
    merge(out.digit_words, &LanguageWords::digit_words);
    return out;
  }();
  return all;
}

}  // namespace tovu::domain::mail_policy
