#include "domain/mail_policy/language_words.h"

#include <algorithm>
#include <array>

#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy {
namespace {

void add_each(std::vector<std::string_view>& all, std::span<const std::string_view> more) {
  for (const std::string_view entry : more) {
    if (std::find(all.begin(), all.end(), entry) == all.end()) all.push_back(entry);
  }
}

}  // namespace

std::span<const LanguageWords* const> language_tables() {
  static constexpr auto kTables = std::to_array<const LanguageWords*>({
      &languages::kChineseSimplified, &languages::kChineseTraditional, &languages::kEnglish,
      &languages::kJapanese, &languages::kKorean, &languages::kGerman, &languages::kFrench, &languages::kSpanish,
      &languages::kItalian, &languages::kPortuguese, &languages::kDutch, &languages::kRussian,
      &languages::kUkrainian, &languages::kPolish, &languages::kCzech, &languages::kSlovak, &languages::kSwedish,
      &languages::kDanish, &languages::kNorwegian, &languages::kTurkish, &languages::kGreek, &languages::kArabic,
      &languages::kHebrew, &languages::kHindi, &languages::kVietnamese, &languages::kIndonesian,
      &languages::kMalay, &languages::kHungarian, &languages::kFinnish, &languages::kRomanian,
      &languages::kBulgarian, &languages::kCroatian, &languages::kSerbian, &languages::kSlovenian,
      &languages::kEstonian, &languages::kLatvian, &languages::kLithuanian, &languages::kCatalan,
      &languages::kThai, &languages::kPersian, &languages::kAfrikaans, &languages::kNepali,
  });
  return kTables;
}

const AllWords& words() {
  static const AllWords all = [] {
    AllWords out;
    for (const LanguageWords* language : language_tables()) {
      add_each(out.code_words, language->code_words);
      add_each(out.word_prefixes, language->word_prefixes);
      add_each(out.kind_words, language->kind_words);
      add_each(out.code_links, language->code_links);
    }
    return out;
  }();
  return all;
}

}  // namespace tovu::domain::mail_policy
