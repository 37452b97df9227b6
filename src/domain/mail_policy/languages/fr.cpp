// French.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"promo",    "promotionnel", "postal",  "réduction",   "remise",   "suivi",
                                           "commande", "client",       "cadeau",  "parrainage",  "avantage", "coupon",
                                           "bon",      "produit",      "article", "réservation", "erreur",   "pays",
                                           "barres",   "qr",           "source",  "invitation"};
constexpr std::string_view kNumberWords[] = {"téléphone", "telephone", "portable", "tél", "tel", "numéro", "appelez"};
constexpr std::string_view kCodeLinks[] = {"est", "était", "sera", "suivant", "ci-dessous"};
constexpr std::string_view kCodeKeywords[] = {"code de vérification",    "code de confirmation",
                                              "code de sécurité",        "code de connexion",
                                              "code de validation",      "code d'authentification",
                                              "code d’authentification", "code à usage unique",
                                              "votre code est",          "ton code est"};
constexpr std::string_view kOrderKeywords[] = {"numéro de commande", "numéro de facture", "numéro de suivi"};
constexpr std::string_view kLinkPhrases[] = {"est votre", "est ton"};
constexpr std::string_view kValidityMarkers[] = {"valable", "valide", "expire"};
constexpr DurationUnit kDurationUnits[] = {{"secondes", 1}, {"seconde", 1},   {"heures", 3600},
                                           {"heure", 3600}, {"jours", 86400}, {"jour", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"alerte de sécurité", "avis de sécurité", "rappel de sécurité"};
constexpr std::string_view kGreetings[] = {"bonjour", "cher", "chère", "bienvenue", "merci"};
constexpr std::string_view kSignOffs[] = {"cordialement", "bien à vous", "salutations"};
constexpr std::string_view kFooterPhrases[] = {"tous droits réservés", "ne pas répondre", "ne répondez pas",
                                               "généré automatiquement", "envoyé automatiquement"};
constexpr std::string_view kReferenceLabels[] = {"référence"};
constexpr std::string_view kTeamWords[] = {"équipe"};

}  // namespace

constinit const LanguageWords kFrench{.tag = "fr",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .link_phrases = kLinkPhrases,
                                      .validity_markers = kValidityMarkers,
                                      .duration_units = kDurationUnits,
                                      .safety_headings = kSafetyHeadings,
                                      .greetings = kGreetings,
                                      .sign_offs = kSignOffs,
                                      .footer_phrases = kFooterPhrases,
                                      .reference_labels = kReferenceLabels,
                                      .team_words = kTeamWords};

}  // namespace tovu::domain::mail_policy::languages
