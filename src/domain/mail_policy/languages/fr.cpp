// French.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"promo",    "promotionnel", "postal",  "réduction",   "remise",   "suivi",
                                           "commande", "client",       "cadeau",  "parrainage",  "avantage", "coupon",
                                           "bon",      "produit",      "article", "réservation", "erreur",   "pays",
                                           "barres",   "qr",           "source",  "invitation"};
constexpr std::string_view kCompoundKinds[] = {"bonus", "fidélité"};
constexpr std::string_view kNumberWords[] = {"téléphone", "telephone", "portable", "mobile",  "tél",
                                             "tel",       "numéro",    "appelez",  "appeler", "fax"};
constexpr std::string_view kCodeLinks[] = {"est", "était", "sera", "suivant", "ci-dessous"};
constexpr std::string_view kCodeKeywords[] = {"code de vérification",    "code de confirmation",
                                              "code de sécurité",        "code de connexion",
                                              "code de validation",      "code d'authentification",
                                              "code d’authentification", "code à usage unique",
                                              "votre code est",          "ton code est",
                                              "code de verification",    "code de securite",
                                              "code a usage unique"};
constexpr std::string_view kOrderKeywords[] = {"numéro de commande", "numéro de facture", "numéro de suivi",
                                                "numéro de dossier"};
constexpr std::string_view kLinkPhrases[] = {"est votre", "est ton"};
constexpr std::string_view kSecretLabels[] = {"code pin", "pin", "mot de passe temporaire", "mot de passe provisoire"};
constexpr std::string_view kSignInPhrases[] = {"connectez-vous avec", "vous connecter avec", "connecte-toi avec", "te connecter avec"};
constexpr std::string_view kSignInOpeners[] = {"utilise", "utilisez"};
constexpr std::string_view kSignInClosers[] = {"pour te connecter", "pour vous connecter", "pour se connecter"};
constexpr std::string_view kValidityMarkers[] = {"valable", "valide", "expire"};
constexpr DurationUnit kDurationUnits[] = {{"secondes", 1}, {"seconde", 1},   {"heures", 3600},
                                           {"heure", 3600}, {"jours", 86400}, {"jour", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"alerte de sécurité", "avis de sécurité", "rappel de sécurité"};
constexpr std::string_view kRequestPhrases[] = {"vous avez demandé",
                                                "tu as demandé",
                                                "avez demandé",
                                                "nous avons reçu une demande",
                                                "nous avons reçu votre demande",
                                                "reçu une demande",
                                                "reçu votre demande",
                                                "demande de réinitialisation",
                                                "pour vous connecter",
                                                "pour te connecter",
                                                "pour vous identifier",
                                                "pour vous inscrire",
                                                "pour t'inscrire",
                                                "pour réinitialiser",
                                                "pour vérifier",
                                                "pour confirmer",
                                                "pour continuer",
                                                "pour finaliser",
                                                "pour terminer",
                                                "pour valider",
                                                "pour activer",
                                                "confirmer votre adresse",
                                                "confirmer votre e-mail",
                                                "confirmez votre adresse"};
constexpr std::string_view kGreetings[] = {"bonjour", "cher", "chère", "bienvenue", "merci"};
constexpr std::string_view kSignOffs[] = {"cordialement", "bien à vous", "salutations"};
constexpr std::string_view kFooterPhrases[] = {"tous droits réservés", "ne pas répondre", "ne répondez pas",
                                               "généré automatiquement", "envoyé automatiquement"};
constexpr std::string_view kReferenceLabels[] = {"référence"};
constexpr std::string_view kTeamWords[] = {"équipe"};
constexpr std::string_view kNoticeKeywords[] = {"nouvelle connexion à",
                                                "nouvelle connexion a votre",
                                                "nouvelle connexion depuis",
                                                "nouvelle connexion sur",
                                                "nouvelle connexion détectée",
                                                "nouvelle connexion detectee",
                                                "nouvelle connexion à partir",
                                                "connecté depuis un nouvel appareil",
                                                "connecté à partir d'un nouvel appareil",
                                                "connecté à partir d’un nouvel appareil",
                                                "connecté sur un nouvel appareil",
                                                "quelqu'un s'est connecté",
                                                "quelqu’un s’est connecté",
                                                "s'est connecté à votre compte",
                                                "s’est connecté à votre compte",
                                                "connexion inhabituelle",
                                                "activité de connexion inhabituelle",
                                                "connexion suspecte",
                                                "tentative de connexion bloquée",
                                                "tentative de connexion suspecte",
                                                "tentative de connexion inhabituelle",
                                                "tentative de connexion a été bloquée",
                                                "tentative de connexion infructueuse",
                                                "tentatives de connexion infructueuses",
                                                "échec de connexion",
                                                "nous avons bloqué une tentative",
                                                "nouvel appareil a été ajouté",
                                                "nouvel appareil ajouté",
                                                "appareil a été ajouté",
                                                "mot de passe a été modifié",
                                                "mot de passe a été changé",
                                                "mot de passe a été réinitialisé",
                                                "mot de passe a bien été modifié",
                                                "mot de passe a été mis à jour",
                                                "mot de passe modifié",
                                                "mot de passe réinitialisé",
                                                "mot de passe a ete modifie",
                                                "mot de passe a ete reinitialise",
                                                "adresse e-mail a été modifiée",
                                                "adresse e-mail modifiée",
                                                "adresse email a été modifiée",
                                                "adresse email modifiée",
                                                "adresse e-mail a été changée",
                                                "adresse électronique a été modifiée",
                                                "adresse de messagerie a été modifiée",
                                                "adresse e-mail a ete modifiee",
                                                "numéro de téléphone a été ajouté",
                                                "numéro de téléphone a été modifié",
                                                "numéro de téléphone ajouté",
                                                "numéro de téléphone modifié",
                                                "numéro de mobile a été ajouté",
                                                "numéro de mobile a été modifié",
                                                "nouveau numéro de téléphone a été ajouté",
                                                "deux étapes désactivée",
                                                "deux étapes a été désactivée",
                                                "deux étapes a été activée",
                                                "deux facteurs désactivée",
                                                "deux facteurs a été désactivée",
                                                "deux facteurs a été activée",
                                                "double authentification désactivée",
                                                "double authentification a été désactivée",
                                                "clé de sécurité a été ajoutée",
                                                "clé de sécurité ajoutée",
                                                "clé d'accès a été ajoutée",
                                                "clé d’accès a été ajoutée",
                                                "clé d'accès ajoutée",
                                                "clé d’accès ajoutée",
                                                "compte a été suspendu",
                                                "compte suspendu",
                                                "compte a été bloqué",
                                                "compte bloqué",
                                                "compte a été verrouillé",
                                                "compte verrouillé",
                                                "compte a été désactivé",
                                                "compte désactivé",
                                                "compte a été temporairement",
                                                "compte a ete suspendu",
                                                "compte a ete bloque",
                                                "mot de passe vient d'être modifié",
                                                "mot de passe vient d’être modifié",
                                                "mot de passe vient d'être changé",
                                                "mot de passe vient d’être changé",
                                                "mot de passe vient d'être réinitialisé",
                                                "mot de passe vient d’être réinitialisé",
                                                "adresse e-mail vient d'être modifiée",
                                                "adresse e-mail vient d’être modifiée",
                                                "détecté une nouvelle connexion",
                                                "detecte une nouvelle connexion",
                                                "associé à votre compte",
    "a désormais accès à votre compte",
    "a maintenant accès à votre compte",
    "a désormais accès à ton compte",
    "a maintenant accès à ton compte"};

constexpr DigitWord kDigitWords[] = {{"zéro", '0'}, {"un", '1'}, {"deux", '2'}, {"trois", '3'}, {"quatre", '4'},
    {"cinq", '5'}, {"six", '6'}, {"sept", '7'}, {"huit", '8'}, {"neuf", '9'}};

constexpr std::string_view kEventSubjects[] = {"mot de passe", "adresse e-mail", "adresse email",
                                               "adresse électronique", "adresse mail", "numéro de téléphone",
                                               "numéro de mobile", "validation en deux étapes",
                                               "authentification à deux facteurs", "double authentification",
                                               "clé de sécurité"};
constexpr std::string_view kEventAuxiliaries[] = {"a été", "ont été", "été"};
constexpr std::string_view kEventVerbs[] = {"modifié", "modifiée", "changé", "changée", "réinitialisé",
                                            "réinitialisée", "remplacé", "remplacée", "mis à jour", "mise à jour",
                                            "supprimé", "supprimée", "ajouté", "ajoutée", "désactivé",
                                            "désactivée"};
constexpr std::string_view kEventNegations[] = {"pas", "jamais", "ne", "n'a", "n'ont"};
constexpr std::string_view kEventConditions[] = {"une fois", "après", "dès que", "avant", "si"};
constexpr std::string_view kReaderConditions[] = {"si c'était vous", "si c'est vous", "si vous voyez ce message",
                                                   "si vous avez reçu ce message", "si vous lisez ce message"};
constexpr std::string_view kConditionJoins[] = {"et"};

constexpr std::string_view kQuestionWords[] = {"est-ce", "avez-vous", "as-tu", "-t-il", "-t-elle", "-t-on"};

constexpr std::string_view kPaymentEvents[] = {"remboursement", "remboursé", "remboursée", "crédité", "créditée", "refusé", "refusée"};

}  // namespace

constinit const LanguageWords kFrench{.tag = "fr",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .compound_kinds = kCompoundKinds,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .link_phrases = kLinkPhrases,
                                      .secret_labels = kSecretLabels,
                                      .sign_in_phrases = kSignInPhrases,
                                      .sign_in_openers = kSignInOpeners,
                                      .sign_in_closers = kSignInClosers,
                                      .validity_markers = kValidityMarkers,
                                      .duration_units = kDurationUnits,
                                      .payment_events = kPaymentEvents,
                                      .notice_keywords = kNoticeKeywords,
                                      .event_subjects = kEventSubjects,
                                      .event_auxiliaries = kEventAuxiliaries,
                                      .event_verbs = kEventVerbs,
                                      .event_negations = kEventNegations,
                                      .event_conditions = kEventConditions,
                                      .reader_conditions = kReaderConditions,
                                      .condition_joins = kConditionJoins,
                                      .question_words = kQuestionWords,
                                      .safety_headings = kSafetyHeadings,
                                      .request_phrases = kRequestPhrases,
                                      .greetings = kGreetings,
                                      .sign_offs = kSignOffs,
                                      .footer_phrases = kFooterPhrases,
                                      .reference_labels = kReferenceLabels,
                                      .team_words = kTeamWords,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
