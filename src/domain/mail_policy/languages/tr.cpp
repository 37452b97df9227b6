// Turkish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod",        "kodu",    "kodunu", "kodunuz", "kodunuzu",
                                           "kodunuzdur", "koduyla", "koduna", "kodla",   "kodunuzla"};
constexpr std::string_view kKindWords[] = {"indirim",     "promosyon", "kupon", "hediye",  "kampanya", "posta",
                                           "müşteri",     "davet",     "ürün",  "sipariş", "takip",    "kargo",
                                           "rezervasyon", "referans",  "hata",  "qr"};
constexpr std::string_view kCompoundKinds[] = {"bonus", "puan"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "numara", "numarali", "arayin", "cep", "gsm"};
// "kodunuz" (your code) also ends longer words ("indirim kodunuz"): kNotCodeWords.
constexpr std::string_view kCodeKeywords[] = {
    "doğrulama kodu", "onay kodu",      "güvenlik kodu", "giriş kodu", "tek kullanimlik kod",  "tek kullanimlik şifre",
    "kodunuz",        "dogrulama kodu", "guvenlik kodu", "giris kodu", "tek kullanimlik sifre"};
// The codes of an order, a parcel, a booking.
constexpr std::string_view kOrderKeywords[] = {"sipariş numarasi", "sipariş no",     "sipariş kodu", "fatura numarasi",
                                               "fatura no",        "takip numarasi", "takip kodu",   "kargo kodu",
                                               "rezervasyon kodu", "referans kodu"};
constexpr std::string_view kNotCodeWords[] = {"indirim kodu", "promosyon kodu", "kupon kodu",
                                              "hediye kodu",  "kampanya kodu",  "posta kodu",
                                              "müşteri kodu", "davet kodu",     "ürün kodu"};
constexpr std::string_view kLinkPhrases[] = {"sizin"};
constexpr std::string_view kSecretLabels[] = {"pin", "pin kodu", "geçici şifre", "geçici parola"};
constexpr std::string_view kValidityMarkers[] = {"geçerli", "sona er"};
constexpr std::string_view kBareTimeUnits[] = {"dakika", "saniye"};
constexpr DurationUnit kDurationUnits[] = {{"dakika", 60}, {"dk", 60}, {"saniye", 1}, {"gün", 86400}};
// As every entry, written as text::fold_text leaves them, the dotless "ı" as "i" ("giriş yapıldı" as
// "giriş yapildi"): found in a text folded the same way.
constexpr std::string_view kNoticeKeywords[] = {"yeni giriş tespit edildi",
                                                "yeni bir giriş yapildi",
                                                "giriş yapildi",
                                                "oturum açildi",
                                                "şüpheli giriş",
                                                "olağandişi giriş",
                                                "alişilmadik giriş",
                                                "giriş denemesi engellendi",
                                                "giriş girişimi engellendi",
                                                "başarisiz giriş",
                                                "yeni cihaz eklendi",
                                                "yeni bir cihaz eklendi",
                                                "şifreniz değiştirildi",
                                                "şifre değiştirildi",
                                                "şifreniz başariyla değiştirildi",
                                                "parolaniz değiştirildi",
                                                "parola değiştirildi",
                                                "şifreniz sifirlandi",
                                                "parolaniz sifirlandi",
                                                "e-posta adresiniz değiştirildi",
                                                "e-posta adresi değiştirildi",
                                                "e-posta adresiniz güncellendi",
                                                "telefon numaraniz değiştirildi",
                                                "telefon numarasi değiştirildi",
                                                "telefon numarasi eklendi",
                                                "yeni bir telefon numarasi eklendi",
                                                "doğrulama kapatildi",
                                                "doğrulama devre dişi",
                                                "doğrulama etkinleştirildi",
                                                "güvenlik anahtari eklendi",
                                                "geçiş anahtari eklendi",
                                                "hesabiniz askiya alindi",
                                                "hesabiniz kilitlendi",
                                                "hesabiniz devre dişi",
                                                "hesabiniz engellendi",
                                                "hesabiniz geçici olarak",
                                                "cihazdan giriş yapildi",
                                                "giriş tespit edildi",
                                                "oturum açma tespit edildi",
    "hesabiniza erişim izni verildi",
    "hesabiniza erişim yetkisi verildi"};
constexpr std::string_view kAdvicePhrases[] = {"siz idiyseniz", "siz değilseniz", "kimseyle paylaşmayin",
                                               "yok sayabilirsiniz"};
constexpr std::string_view kRequestPhrases[] = {
    "talebinde bulundunuz", "talep ettiniz",    "talebiniz alındı",   "bir talep aldık",
    "talebinizi aldık",     "istediniz",        "talep edildi",       "giriş yapmak için",
    "oturum açmak için",    "sıfırlamak için",  "doğrulamak için",    "onaylamak için",
    "devam etmek için",     "tamamlamak için",  "kaydolmak için",     "etkinleştirmek için",
    "emin olmak için",      "kaydolduğun için", "kaydolduğunuz için", "bu e-posta adresiyle",
    "bu e-posta adresi ile"};

constexpr DigitWord kDigitWords[] = {{"sifir", '0'}, {"bir", '1'}, {"iki", '2'}, {"üç", '3'}, {"dört", '4'},
    {"beş", '5'}, {"alti", '6'}, {"yedi", '7'}, {"sekiz", '8'}, {"dokuz", '9'}};

constexpr std::string_view kEventSubjects[] = {"şifre", "şifreniz", "şifresi", "parola", "parolanız", "parolası",
                                               "e-posta adresi", "e-posta adresiniz", "telefon numarası", "telefon numaranız",
                                               "iki adımlı doğrulama", "iki faktörlü kimlik doğrulama",
                                               "güvenlik anahtarı", "güvenlik anahtarınız"};
constexpr std::string_view kEventVerbs[] = {"değiştirildi", "sıfırlandı", "güncellendi", "kaldırıldı", "silindi",
                                            "eklendi", "devre dışı bırakıldı"};
constexpr std::string_view kEventConditions[] = {"eğer", "sonra", "önce", "ise"};

constexpr std::string_view kCurrencyWords[] = {"tl"};

constexpr std::string_view kPaymentEvents[] = {"iade", "reddedildi"};

}  // namespace

constinit const LanguageWords kTurkish{.tag = "tr",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .compound_kinds = kCompoundKinds,
                                       .number_words = kNumberWords,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .not_code_words = kNotCodeWords,
                                       .link_phrases = kLinkPhrases,
                                       .secret_labels = kSecretLabels,
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits,
                                       .currency_words = kCurrencyWords,
                                       .payment_events = kPaymentEvents,
                                       .notice_keywords = kNoticeKeywords,
                                       .event_subjects = kEventSubjects,
                                       .event_verbs = kEventVerbs,
                                       .event_conditions = kEventConditions,
                                       .advice_phrases = kAdvicePhrases,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
