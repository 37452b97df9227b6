// Greek.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Gives the mail policy its Greek vocabulary for codes, order numbers and validity periods. The
// arrays are lower case and private to this file, and kGreek at the end ties them to the tag "el".
// Greek inflects its words, so the lists hold either several forms of a word or a stem cut before
// its ending.
constexpr std::string_view kCodeWords[] = {"κωδικός", "κωδικό", "κωδικού", "κωδικοσ", "κωδικο"};
// Mostly genitives that follow the noun, as in "κωδικός έκπτωσης"; ταχυδρομικός is an adjective
// that agrees with the noun, hence its three forms.
constexpr std::string_view kKindWords[] = {"έκπτωσης",       "εκπτωσης",     "προσφοράς",    "παραγγελίας", "αποστολής",
                                           "παρακολούθησης", "ταχυδρομικός", "ταχυδρομικού", "ταχυδρομικό", "πελάτη",
                                           "δώρου",          "κουπονιού",    "προϊόντος",    "κράτησης",    "σφάλματος",
                                           "πρόσβασης",      "πρόσκλησης",   "προώθησης"};
constexpr std::string_view kCodeLinks[] = {"σας", "σου", "είναι", "ήταν"};
// An upper-case label lowers without its accents and with σ for ς.
constexpr std::string_view kCodeKeywords[] = {
    "κωδικός επαλήθευσης", "κωδικό επαλήθευσης", "κωδικού επαλήθευσης", "κωδικοσ επαληθευσησ", "κωδικός επιβεβαίωσης",
    "κωδικό επιβεβαίωσης", "κωδικός ασφαλείας", "κωδικό ασφαλείας", "κωδικοσ ασφαλειασ", "κωδικός μίας χρήσης",
    "κωδικός μιας χρήσης",
    // and with the accent an enclitic "σας" puts on the word before it
    "κωδικός επαλήθευσής", "κωδικό επαλήθευσής", "κωδικός επιβεβαίωσής", "κωδικό επιβεβαίωσής", "κωδικός σύνδεσης",
    "κωδικό σύνδεσης", "κωδικός σύνδεσής", "κωδικό σύνδεσής"};
constexpr std::string_view kOrderKeywords[] = {"αριθμός παραγγελίας", "αριθμό παραγγελίας", "αριθμός τιμολογίου",
                                               "αριθμός αποστολής", "αριθμός παρακολούθησης"};
// For wording that puts the value first, as in "482913 είναι ο κωδικός σας".
constexpr std::string_view kLinkPhrases[] = {"είναι ο", "είναι"};
constexpr std::string_view kValidityMarkers[] = {"ισχύ", "έγκυρ", "λήγει"};
constexpr std::string_view kBareTimeUnits[] = {"λεπτ"};
// The seconds stem ends in the minutes stem, so what stands before λεπτ decides: 30 λεπτά is 30 ×
// 60 = 1800 seconds, 30 δευτερόλεπτα is 30.
constexpr DurationUnit kDurationUnits[] = {{"λεπτ", 60}, {"δευτερόλεπτ", 1}, {"ώρ", 3600}, {"ημέρ", 86400}};

}  // namespace

// constinit makes the build fail if this table ever needs run-time initialisation.
constinit const LanguageWords kGreek{.tag = "el",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
