// The table of each language (one file each, named by its tag), which
// language_words.cpp lists.
#ifndef TOVU_DOMAIN_MAIL_POLICY_LANGUAGES_TABLES_H_
#define TOVU_DOMAIN_MAIL_POLICY_LANGUAGES_TABLES_H_

#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy::languages {

extern const LanguageWords kChineseSimplified;
extern const LanguageWords kChineseTraditional;
extern const LanguageWords kEnglish;
extern const LanguageWords kJapanese;
extern const LanguageWords kKorean;
extern const LanguageWords kGerman;
extern const LanguageWords kFrench;
extern const LanguageWords kSpanish;
extern const LanguageWords kItalian;
extern const LanguageWords kPortuguese;
extern const LanguageWords kDutch;
extern const LanguageWords kRussian;
extern const LanguageWords kUkrainian;
extern const LanguageWords kPolish;
extern const LanguageWords kCzech;
extern const LanguageWords kSlovak;
extern const LanguageWords kSwedish;
extern const LanguageWords kDanish;
extern const LanguageWords kNorwegian;
extern const LanguageWords kTurkish;
extern const LanguageWords kGreek;
extern const LanguageWords kArabic;
extern const LanguageWords kHebrew;
extern const LanguageWords kHindi;
extern const LanguageWords kVietnamese;
extern const LanguageWords kIndonesian;
extern const LanguageWords kMalay;
extern const LanguageWords kHungarian;
extern const LanguageWords kFinnish;
extern const LanguageWords kRomanian;
extern const LanguageWords kBulgarian;
extern const LanguageWords kCroatian;
extern const LanguageWords kSerbian;
extern const LanguageWords kSlovenian;
extern const LanguageWords kEstonian;
extern const LanguageWords kLatvian;
extern const LanguageWords kLithuanian;
extern const LanguageWords kCatalan;
extern const LanguageWords kThai;
extern const LanguageWords kPersian;
extern const LanguageWords kAfrikaans;
extern const LanguageWords kNepali;

}  // namespace tovu::domain::mail_policy::languages

#endif  // TOVU_DOMAIN_MAIL_POLICY_LANGUAGES_TABLES_H_
