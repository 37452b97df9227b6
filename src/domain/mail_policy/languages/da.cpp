// Danish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// The indefinite and the definite form; Danish attaches the article to the end of the noun.
constexpr std::string_view kCodeWords[] = {"kode", "koden"};
// Mostly first halves of compounds, as in "rabatkode" or "fejlkode". "bestillings", "sporings" and
// "bookings" keep the linking s that joins them to the next noun, so they are not the dictionary
// forms.
constexpr std::string_view kKindWords[] = {"rabat", "kampagne", "ordre",   "bestillings", "sporings", "post", "kunde",
                                           "gave",  "kupon",    "produkt", "bookings",    "fejl",     "qr"};
// Also a first half, as in "bonuskode", but handed over in compound_kinds rather than kind_words.
// Moving a word between the two lists changes the field it arrives in.
constexpr std::string_view kCompoundKinds[] = {"bonus"};
// "tlf" and "tel" are written without a full stop. "ring" is the instruction to call, not a noun.
constexpr std::string_view kNumberWords[] = {"telefon", "tlf", "tel", "mobil", "nummer", "ring", "fax"};
// "nedenfor" (below) is not a verb like the other two: it covers "koden nedenfor", where the value
// follows on a later line.
constexpr std::string_view kCodeLinks[] = {"er", "var", "nedenfor"};
// Danish writes these as one word, so "kode" from kCodeWords is not a separate word in them and
// they need their own entries. The definite "engangskoden" begins with the listed form.
constexpr std::string_view kCodeKeywords[] = {"bekræftelseskode", "verifikationskode", "sikkerhedskode", "engangskode"};
constexpr std::string_view kOrderKeywords[] = {"ordrenummer", "forsendelsesnummer"};
// Valid and expires, as in "gyldig i 10 minutter" and "udløber om 10 minutter".
constexpr std::string_view kValidityMarkers[] = {"gyldig", "udløber"};
// Seconds per unit. "timer" is the Danish plural for hours, not a clock, hence 3600: "2 timer" is
// 2 × 3600 = 7200 seconds, while "10 minutter" is 600.
constexpr DurationUnit kDurationUnits[] = {{"minutter", 60}, {"sekunder", 1}, {"timer", 3600}, {"dage", 86400}};
// Whole phrases for account events. Many repeat with "er", "blev" and "er blevet", which are
// separate wordings. The article ending stands between noun and verb, so "adgangskode er" does not
// occur inside "adgangskoden er" and both forms are needed. Some entries are cut short on purpose
// of reach: "godkendelse er slået fra" is also the tail of longer compounds, and "kontoen er
// midlertidigt" stops before the participle, so it fits both "spærret" and "låst".
constexpr std::string_view kNoticeKeywords[] = {"nyt login på",
                                                "nyt login fra",
                                                "nyt login til",
                                                "ny logon til",
                                                "ny logon fra",
                                                "logget ind fra en ny enhed",
                                                "logget ind på en ny enhed",
                                                "nogen loggede ind",
                                                "usædvanligt login",
                                                "usædvanlig login",
                                                "mistænkeligt login",
                                                "mistænkelig login",
                                                "loginforsøg blev blokeret",
                                                "blokeret et loginforsøg",
                                                "blokerede et loginforsøg",
                                                "mislykket loginforsøg",
                                                "mislykkede loginforsøg",
                                                "ny enhed er tilføjet",
                                                "ny enhed blev tilføjet",
                                                "adgangskoden er ændret",
                                                "din adgangskode er ændret",
                                                "adgangskode er blevet ændret",
                                                "adgangskoden blev ændret",
                                                "adgangskoden er blevet nulstillet",
                                                "adgangskoden er nulstillet",
                                                "adgangskode ændret",
                                                "e-mailadressen er ændret",
                                                "e-mailadresse er blevet ændret",
                                                "e-mailadressen blev ændret",
                                                "telefonnummer er tilføjet",
                                                "telefonnummer blev tilføjet",
                                                "telefonnummeret er ændret",
                                                "telefonnummeret blev ændret",
                                                "telefonnummer er blevet tilføjet",
                                                "totrinsbekræftelse er slået fra",
                                                "totrinsbekræftelse blev slået fra",
                                                "totrinsgodkendelse er deaktiveret",
                                                "totrinsverificering er slået fra",
                                                "tofaktorgodkendelse er slået fra",
                                                "godkendelse er slået fra",
                                                "bekræftelse er slået fra",
                                                "godkendelse blev slået fra",
                                                "bekræftelse blev slået fra",
                                                "sikkerhedsnøgle er tilføjet",
                                                "sikkerhedsnøgle blev tilføjet",
                                                "kontoen er spærret",
                                                "konto er blevet spærret",
                                                "kontoen blev spærret",
                                                "kontoen er låst",
                                                "kontoen er deaktiveret",
                                                "kontoen er suspenderet",
                                                "kontoen er midlertidigt",
                                                "adgangskoden er blevet ændret",
                                                "e-mailadressen er blevet ændret",
                                                "telefonnummeret er blevet ændret",
                                                "kontoen er blevet spærret",
                                                "kontoen er blevet låst",
                                                "kontoen er blevet deaktiveret"};
// The reader asked, a request was received, or "for at" plus a verb gives the purpose of the mail.
// "modtaget en anmodning" is also the tail of the longer "vi har modtaget en anmodning" and covers
// other openings.
constexpr std::string_view kRequestPhrases[] = {
    "du har anmodet",         "du har bedt om",        "du bad om",         "vi har modtaget en anmodning",
    "modtaget din anmodning", "modtaget en anmodning", "for at logge ind",  "for at logge på",
    "for at nulstille",       "for at bekræfte",       "for at verificere", "for at fortsætte",
    "for at fuldføre",        "for at oprette"};

// One has two entries for the two genders. "en" and "et" are also the indefinite article, so one
// of them alone does not show that a digit is meant; "fire to syv" maps to '4', '2', '7'.
constexpr DigitWord kDigitWords[] = {{"nul", '0'}, {"en", '1'}, {"et", '1'}, {"to", '2'}, {"tre", '3'},
    {"fire", '4'}, {"fem", '5'}, {"seks", '6'}, {"syv", '7'}, {"otte", '8'}, {"ni", '9'}};

// Labels for a secret that is not called a plain code. The password entry needs "midlertidig"
// (temporary); bare "adgangskode" belongs to kEventSubjects, where it is the thing that was
// changed.
constexpr std::string_view kSecretLabels[] = {"pin", "pinkode", "pin-kode", "midlertidig adgangskode"};

// The everyday abbreviation and the ISO currency code.
constexpr std::string_view kCurrencyWords[] = {"kr", "dkk"};

// The first part of an event sentence, each noun in its indefinite and definite form. With the
// auxiliaries and verbs below, these parts allow 12 × 4 × 8 = 384 combinations, such as
// "mailadressen blev slettet", which kNoticeKeywords does not spell out.
constexpr std::string_view kEventSubjects[] = {"adgangskode", "adgangskoden", "e-mailadresse", "e-mailadressen",
                                               "mailadresse", "mailadressen", "telefonnummer", "telefonnummeret",
                                               "totrinsbekræftelse", "totrinsbekræftelsen", "sikkerhedsnøgle",
                                               "sikkerhedsnøglen"};
// "er blevet" is covered by two entries standing side by side.
constexpr std::string_view kEventAuxiliaries[] = {"blev", "er", "blevet", "var"};
// Past participles. "slået fra" (switched off) is two words, so this list cannot be treated as
// single words.
constexpr std::string_view kEventVerbs[] = {"ændret", "nulstillet", "opdateret", "fjernet", "tilføjet", "slået fra",
                                            "deaktiveret", "slettet"};
// "adgangskoden blev ikke ændret" has a subject, an auxiliary and a verb from the lists above, yet
// says that nothing changed. The negation is what tells them apart.
constexpr std::string_view kEventNegations[] = {"ikke", "aldrig"};
// Words that make an event conditional or still to come, as in "når adgangskoden er ændret". "vil
// blive" and "skal" are not conjunctions but mark the future or a duty.
constexpr std::string_view kEventConditions[] = {"hvis", "når", "efter", "så snart", "før", "indtil", "vil blive",
                                                 "skal"};

// Danish opens a yes/no question with the verb: "Blev adgangskoden ændret?" Three of these are
// also in kEventAuxiliaries, so the position of the word, not the word itself, separates a
// question from a report.
constexpr std::string_view kQuestionWords[] = {"er", "blev", "har", "var"};

// Refunds and declined payments, as a noun and as participles.
constexpr std::string_view kPaymentEvents[] = {"refusion", "refunderet", "tilbagebetalt", "afvist"};

}  // namespace

// The member order must match LanguageWords, and members not named keep their defaults. The word
// arrays are in an unnamed namespace, so other language files can reuse names such as kCodeWords
// without a clash at link time.
constinit const LanguageWords kDanish{.tag = "da",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .compound_kinds = kCompoundKinds,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .secret_labels = kSecretLabels,
                                      .validity_markers = kValidityMarkers,
                                      .duration_units = kDurationUnits,
                                      .currency_words = kCurrencyWords,
                                      .payment_events = kPaymentEvents,
                                      .notice_keywords = kNoticeKeywords,
                                      .event_subjects = kEventSubjects,
                                      .event_auxiliaries = kEventAuxiliaries,
                                      .event_verbs = kEventVerbs,
                                      .event_negations = kEventNegations,
                                      .event_conditions = kEventConditions,
                                      .question_words = kQuestionWords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
