// Turkish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod",        "kodu",    "kodunu", "kodunuz", "kodunuzu",
                                           "kodunuzdur", "koduyla", "koduna", "kodla",   "kodunuzla"};
constexpr std::string_view kKindWords[] = {"indirim",     "promosyon", "kupon", "hediye",  "kampanya", "posta",
                                           "müşteri",     "davet",     "ürün",  "sipariş", "takip",    "kargo",
                                           "rezervasyon", "referans",  "hata",  "qr"};

}  // namespace

constinit const LanguageWords kTurkish{"tr", kCodeWords, {}, kKindWords, {}};

}  // namespace tovu::domain::mail_policy::languages
