// Greek.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"κωδικός", "κωδικό", "κωδικού", "κωδικοσ", "κωδικο"};
constexpr std::string_view kKindWords[] = {"έκπτωσης",       "εκπτωσης",     "προσφοράς",    "παραγγελίας", "αποστολής",
                                           "παρακολούθησης", "ταχυδρομικός", "ταχυδρομικού", "ταχυδρομικό", "πελάτη",
                                           "δώρου",          "κουπονιού",    "προϊόντος",    "κράτησης",    "σφάλματος",
                                           "πρόσβασης",      "πρόσκλησης",   "προώθησης"};
constexpr std::string_view kCodeLinks[] = {"σας", "σου", "είναι", "ήταν"};

}  // namespace

constinit const LanguageWords kGreek{"el", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
