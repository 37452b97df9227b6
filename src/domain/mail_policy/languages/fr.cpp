// French.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"promo",    "promotionnel", "postal",  "réduction",   "remise",   "suivi",
                                           "commande", "client",       "cadeau",  "parrainage",  "avantage", "coupon",
                                           "bon",      "produit",      "article", "réservation", "erreur",   "pays",
                                           "barres",   "qr",           "source",  "invitation"};
constexpr std::string_view kCodeLinks[] = {"est", "était", "sera", "suivant", "ci-dessous"};

}  // namespace

constinit const LanguageWords kFrench{"fr", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
