// Uzbek, in Latin and in Cyrillic letters.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Supplies the Uzbek vocabulary as constant tables, gathered into kUzbek at the end. Both
// alphabets share the same arrays, since a Latin word and its Cyrillic twin have no bytes in
// common: "kod" is 3 bytes in UTF-8 and "код" is 6. Uzbek adds possessive and case endings to the
// noun, so the suffixed forms are separate entries. Latin spelling also has a letter mark typed
// with several different characters, which accounts for many of the near-identical lines.
constexpr std::string_view kCodeWords[] = {"kod",        "kodi", "kodni", "kodingiz",
                                           "kodingizni", "код",  "кодни", "кодингиз"};
// Nouns that stand before the code word and change its meaning, as in "chegirma kodi" (discount
// code) or "pochta kodi" (postal code).
constexpr std::string_view kKindWords[] = {"chegirma", "promo", "kupon",    "pochta",  "buyurtma",
                                           "kuzatuv",  "mijoz", "mahsulot", "xato",    "чегирма",
                                           "буюртма",  "мижоз", "почта",    "кузатув", "murojaat"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "raqam", "телефон", "рақам"};
// The "-i" in "kodi" is the possessive ending that a noun takes after another noun: "tasdiqlash
// kodi" but "bir martalik kod", where an adjective precedes it. Keep that difference when adding
// phrases.
constexpr std::string_view kCodeKeywords[] = {
    "tasdiqlash kodi",  "tekshirish kodi",    "verifikatsiya kodi", "xavfsizlik kodi",    "kirish kodi",
    "bir martalik kod", "bir martalik parol", "sizning kodingiz",   "тасдиқлаш коди",     "текшириш коди",
    "хавфсизлик коди",  "кириш коди",         "бир марталик код",   "бир марталик парол", "сизнинг кодингиз"};
// "raqami" is "raqam" from kNumberWords with the possessive ending. The invoice phrases contain a
// hyphen, so they match only text in which hyphens are kept.
constexpr std::string_view kOrderKeywords[] = {"buyurtma raqami", "hisob-faktura raqami", "kuzatuv raqami",
                                               "trek raqami",     "буюртма рақами",       "ҳисоб-фактура рақами",
                                               "кузатув рақами"};
// Text found between a leading number and the code word. In "123456 — sizning kodingiz" that gap
// is "— sizning", and without the dash it is "sizning"; a comparison of the whole gap needs both
// entries.
constexpr std::string_view kLinkPhrases[] = {"sizning", "— sizning"};
constexpr std::string_view kValidityMarkers[] = {"amal qiladi", "амал қилади"};
// An Uzbek noun stays singular after a number, so "10 daqiqa" matches this entry and gives 10 * 60
// = 600 seconds.
constexpr DurationUnit kDurationUnits[] = {{"daqiqa", 60}};
// The mark in oʻ and gʻ is typed as U+0027, U+2019, U+02BB or U+2018, and "parol o'zgartirildi"
// appears with all four. "parolingiz" (your password) needs its own lines because the ending
// separates "parol" from the verb; "hisob" and "hisobingiz" differ in the same way. "hisobingizga
// yangi qurilmadan" stops before the verb, so different verbs may follow.
constexpr std::string_view kNoticeKeywords[] = {"yangi qurilmadan kirildi",
                                                "hisobingizga kirildi",
                                                "hisobingizga yangi qurilmadan",
                                                "g'ayrioddiy kirish",
                                                "g’ayrioddiy kirish",
                                                "shubhali kirish",
                                                "kirishga urinish bloklandi",
                                                "muvaffaqiyatsiz kirish urinishi",
                                                "yangi qurilma qo'shildi",
                                                "yangi qurilma qo’shildi",
                                                "yangi qurilma qoʻshildi",
                                                "parol o'zgartirildi",
                                                "parol o’zgartirildi",
                                                "parol oʻzgartirildi",
                                                "parol o‘zgartirildi",
                                                "parolingiz o'zgartirildi",
                                                "parolingiz o’zgartirildi",
                                                "parolingiz oʻzgartirildi",
                                                "parol tiklandi",
                                                "elektron pochta manzili o'zgartirildi",
                                                "elektron pochta manzili o’zgartirildi",
                                                "elektron pochta manzili oʻzgartirildi",
                                                "elektron pochta o'zgartirildi",
                                                "elektron pochta o’zgartirildi",
                                                "telefon raqami qo'shildi",
                                                "telefon raqami qo’shildi",
                                                "telefon raqami qoʻshildi",
                                                "telefon raqami o'zgartirildi",
                                                "telefon raqami o’zgartirildi",
                                                "telefon raqami oʻzgartirildi",
                                                "tasdiqlash o'chirildi",
                                                "tasdiqlash o’chirildi",
                                                "tasdiqlash oʻchirildi",
                                                "tekshiruv o'chirildi",
                                                "tekshiruv o’chirildi",
                                                "autentifikatsiya o'chirildi",
                                                "autentifikatsiya o’chirildi",
                                                "xavfsizlik kaliti qo'shildi",
                                                "xavfsizlik kaliti qo’shildi",
                                                "xavfsizlik kaliti qoʻshildi",
                                                "hisobingiz bloklandi",
                                                "hisob bloklandi",
                                                "hisobingiz to'xtatildi",
                                                "hisobingiz to’xtatildi",
                                                "hisobingiz toʻxtatildi",
                                                "hisobingiz o'chirildi",
                                                "hisobingiz o’chirildi",
                                                "янги қурилмадан кирилди",
                                                "ҳисобингизга кирилди",
                                                "парол ўзгартирилди",
                                                "паролингиз ўзгартирилди",
                                                "телефон рақами қўшилди",
                                                "тасдиқлаш ўчирилди",
                                                "ҳисобингиз блокланди",
                                                "yangi kirish amalga oshirildi"};
// "uchun" means "for" and follows its noun: "kirish uchun" is "to sign in". Such a phrase gives
// the purpose of a mail, while "so'rov oldik" says that a request was received.
constexpr std::string_view kRequestPhrases[] = {
    "siz so'radingiz", "siz soʻradingiz", "siz so‘radingiz",  "so'rov oldik",      "soʻrov oldik",    "so‘rov oldik",
    "kirish uchun",    "tiklash uchun",   "tasdiqlash uchun", "davom etish uchun", "yakunlash uchun", "кириш учун",
    "тиклаш учун",     "тасдиқлаш учун",  "давом этиш учун",  "сўров олдик"};

// Four and nine contain the marked oʻ and are listed with U+0027, U+02BB and U+2018; the UTF-8
// lengths of the three spellings of four are 5, 6 and 7 bytes. "bir" (1) is also the first word of
// "bir martalik kod" (one-time code), so a single digit word does not prove that a code is being
// spelled out.
constexpr DigitWord kDigitWords[] = {{"nol", '0'}, {"bir", '1'}, {"ikki", '2'}, {"uch", '3'}, {"to'rt", '4'},
    {"toʻrt", '4'}, {"to‘rt", '4'}, {"besh", '5'}, {"olti", '6'}, {"yetti", '7'}, {"sakkiz", '8'},
    {"to'qqiz", '9'}, {"toʻqqiz", '9'}, {"to‘qqiz", '9'}};

}  // namespace

// bare_time_units, code_links and the event_* lists are not set and keep their defaults.
// Designators may skip fields but not change their order, so a table added later goes in at its
// field's declared position.
constinit const LanguageWords kUzbek{.tag = "uz",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .validity_markers = kValidityMarkers,
                                     .duration_units = kDurationUnits,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
