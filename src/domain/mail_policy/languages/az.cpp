// Azerbaijani.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Case and possessive endings are written out because each entry is compared as a whole word:
// "kod" does not stand for "kodunuzu".
constexpr std::string_view kCodeWords[] = {"kod",      "kodu",  "kodunu",  "kodunuz",
                                           "kodunuzu", "kodla", "kodudur", "kodunuzdur"};
// Usually right before the code word: in "endirim kodu" the word "endirim" makes it a discount
// code. Only base forms are listed here.
constexpr std::string_view kKindWords[] = {"endirim",   "promo",   "kupon",   "hədiyyə",     "poçt", "sifariş",
                                           "izləmə",    "müştəri", "məhsul",  "rezervasiya", "xəta", "bağlama",
                                           "kampaniya", "dəvət",   "referal", "müraciət"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "nömrə", "mobil", "zəng"};
// The entries in plain "e" ("tesdiq kodu" beside "təsdiq kodu") serve mail typed without the
// letter "ə", which is not turned into "e" for matching. Ending in "kodu" or "kod" lets an entry
// also be found where a suffix follows, as in "təsdiq kodunuz". The şifrə and parol entries hold
// no "kod" at all.
constexpr std::string_view kCodeKeywords[] = {"təsdiq kodu",       "təsdiqləmə kodu",    "yoxlama kodu",
                                              "verifikasiya kodu", "təhlükəsizlik kodu", "birdəfəlik kod",
                                              "birdəfəlik şifrə",  "birdəfəlik parol",   "tesdiq kodu",
                                              "tesdiqleme kodu",   "tehlukesizlik kodu", "birdefelik kod"};
// Two entries end in "kodu": a code keyword that starts inside "sifariş kodu" or "izləmə kodu"
// labels nothing, just as with kNotCodeWords.
constexpr std::string_view kOrderKeywords[] = {"sifariş nömrəsi", "sifariş kodu",   "sifariş no",  "faktura nömrəsi",
                                               "qaimə nömrəsi",   "izləmə nömrəsi", "izləmə kodu", "bağlama nömrəsi"};
// What counts is where the code keyword starts, so the short form covers longer ones. In "endirim
// kodunuz" the keyword "kodunuz" starts at offset 8, inside the 12 letters of "endirim kodu", and
// is dropped although it ends beyond them.
constexpr std::string_view kNotCodeWords[] = {"endirim kodu", "promo kodu", "poçt kodu", "hədiyyə kodu"};
// A stem cut before the vowel. This list is matched in lower-cased text, where "etibarlı" may keep
// its dotless "ı"; stopping at "l" finds that form, "etibarli" and "etibarlıdır" alike.
constexpr std::string_view kValidityMarkers[] = {"etibarl"};
// Suffixed forms such as "dəqiqədən" begin with this word, so they are found as well.
constexpr std::string_view kBareTimeUnits[] = {"dəqiqə"};
// "10 dəqiqə" gives 10 * 60 = 600 seconds. The same word is in kBareTimeUnits for a validity that
// gives no number.
constexpr DurationUnit kDurationUnits[] = {{"dəqiqə", 60}};
// As every entry, written as text::fold_text leaves them, the dotless "ı" as "i" ("giriş yapıldı" as
// "giriş yapildi"): found in a text folded the same way.
constexpr std::string_view kNoticeKeywords[] = {"yeni cihazdan daxil olundu",
                                                "hesabiniza daxil olundu",
                                                "daxil olundu",
                                                "yeni giriş aşkar edildi",
                                                "şübhəli giriş",
                                                "qeyri-adi giriş",
                                                "giriş cəhdi bloklandi",
                                                "uğursuz giriş cəhdi",
                                                "yeni cihaz əlavə edildi",
                                                "şifrəniz dəyişdirildi",
                                                "şifrə dəyişdirildi",
                                                "parolunuz dəyişdirildi",
                                                "parol dəyişdirildi",
                                                "şifrəniz sifirlandi",
                                                "e-poçt ünvaniniz dəyişdirildi",
                                                "e-poçt ünvani dəyişdirildi",
                                                "telefon nömrəsi əlavə edildi",
                                                "telefon nömrəniz dəyişdirildi",
                                                "telefon nömrəsi dəyişdirildi",
                                                "doğrulama söndürüldü",
                                                "doğrulama deaktiv edildi",
                                                "təsdiqləmə söndürüldü",
                                                "təhlükəsizlik açari əlavə edildi",
                                                "hesabiniz bloklandi",
                                                "hesabiniz dayandirildi",
                                                "hesabiniz deaktiv edildi",
                                                "hesabiniz müvəqqəti",
                                                "yeni giriş edildi"};
// Requests stand in two past forms ("etdiniz", "etmisiniz") because mailers use either. "üçün"
// ("for") appears only with its verb; alone it would match ordinary clauses and keep them from
// reporting an event.
constexpr std::string_view kRequestPhrases[] = {
    "tələb etdiniz",    "tələb etmisiniz",  "sorğu göndərdiniz",        "sorğu göndərmisiniz", "sorğu aldıq",
    "sorğunuzu aldıq",  "daxil olmaq üçün", "qeydiyyatdan keçmək üçün", "sıfırlamaq üçün",     "bərpa etmək üçün",
    "təsdiqləmək üçün", "doğrulamaq üçün",  "davam etmək üçün",         "tamamlamaq üçün"};

// "sifir" and "alti" carry the folded "i" for the dotless letter; with "ı" they would never equal
// a word of folded text. "bir" also serves as "a" in ordinary sentences, so on its own it is weak
// evidence of a digit.
constexpr DigitWord kDigitWords[] = {{"sifir", '0'}, {"bir", '1'}, {"iki", '2'}, {"üç", '3'}, {"dörd", '4'},
    {"beş", '5'}, {"alti", '6'}, {"yeddi", '7'}, {"səkkiz", '8'}, {"doqquz", '9'}};

}  // namespace

// .not_code_words must stay between .order_keywords and .validity_markers, as designated
// initializers follow the order of the struct. The table holds views, not copies: the arrays must
// keep static storage, as they have at namespace scope.
constinit const LanguageWords kAzerbaijani{.tag = "az",
                                           .code_words = kCodeWords,
                                           .kind_words = kKindWords,
                                           .number_words = kNumberWords,
                                           .code_keywords = kCodeKeywords,
                                           .order_keywords = kOrderKeywords,
                                           .not_code_words = kNotCodeWords,
                                           .validity_markers = kValidityMarkers,
                                           .bare_time_units = kBareTimeUnits,
                                           .duration_units = kDurationUnits,
                                           .notice_keywords = kNoticeKeywords,
                                           .request_phrases = kRequestPhrases,
                                           .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
