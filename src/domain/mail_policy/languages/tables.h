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
extern const LanguageWords kUrdu;
extern const LanguageWords kBengali;
extern const LanguageWords kPunjabi;
extern const LanguageWords kMarathi;
extern const LanguageWords kTelugu;
extern const LanguageWords kTamil;
extern const LanguageWords kGujarati;
extern const LanguageWords kKannada;
extern const LanguageWords kMalayalam;
extern const LanguageWords kSinhala;
extern const LanguageWords kSwahili;
extern const LanguageWords kHausa;
extern const LanguageWords kYoruba;
extern const LanguageWords kAmharic;
extern const LanguageWords kFilipino;
extern const LanguageWords kBurmese;
extern const LanguageWords kKhmer;
extern const LanguageWords kLao;
extern const LanguageWords kGeorgian;
extern const LanguageWords kArmenian;
extern const LanguageWords kAzerbaijani;
extern const LanguageWords kKazakh;
extern const LanguageWords kUzbek;
extern const LanguageWords kOdia;
extern const LanguageWords kAssamese;
extern const LanguageWords kSindhi;
extern const LanguageWords kPashto;
extern const LanguageWords kKurmanji;
extern const LanguageWords kSorani;
extern const LanguageWords kSomali;
extern const LanguageWords kOromo;
extern const LanguageWords kTigrinya;
extern const LanguageWords kZulu;
extern const LanguageWords kXhosa;
extern const LanguageWords kIgbo;
extern const LanguageWords kShona;
extern const LanguageWords kKinyarwanda;
extern const LanguageWords kMalagasy;
extern const LanguageWords kJavanese;
extern const LanguageWords kSundanese;
extern const LanguageWords kCebuano;
extern const LanguageWords kAlbanian;
extern const LanguageWords kMacedonian;
extern const LanguageWords kBelarusian;
extern const LanguageWords kIcelandic;
extern const LanguageWords kIrish;
extern const LanguageWords kWelsh;
extern const LanguageWords kBasque;
extern const LanguageWords kGalician;
extern const LanguageWords kMongolian;
extern const LanguageWords kKyrgyz;
extern const LanguageWords kTajik;
extern const LanguageWords kTurkmen;
extern const LanguageWords kUyghur;
extern const LanguageWords kTatar;
extern const LanguageWords kHaitianCreole;
extern const LanguageWords kMaltese;
extern const LanguageWords kFaroese;
extern const LanguageWords kWestFrisian;
extern const LanguageWords kLuxembourgish;

}  // namespace tovu::domain::mail_policy::languages

#endif  // TOVU_DOMAIN_MAIL_POLICY_LANGUAGES_TABLES_H_
