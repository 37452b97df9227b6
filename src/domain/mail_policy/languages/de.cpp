// German.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Entries are in lower case although German capitalises nouns, so "Code" in a mail equals this
// entry only after case folding. The same goes for the other lists here.
constexpr std::string_view kCodeWords[] = {"code"};
// First halves of compounds, as in "Rabattcode", "Strichcode" or "Quellcode". Many are joining
// forms, not dictionary words: "sendungs" and "buchungs" carry a linking s, and "bestell" is a
// verb stem. "aktion" and "aktions" are both listed because the word occurs with and without that
// s.
constexpr std::string_view kKindWords[] = {"rabatt",  "gutschein", "promo",      "aktion",      "aktions",  "tracking",
                                           "kunden",  "bestell",   "sendungs",   "versand",     "qr",       "bar",
                                           "fehler",  "strich",    "quell",      "länder",      "geschenk", "produkt",
                                           "artikel", "buchungs",  "einladungs", "empfehlungs", "vorgangs", "vertrags"};
// More first halves, as in "Treuecode" or "Prämiencode", kept apart from kKindWords because they
// fill a different field of kGerman.
constexpr std::string_view kCompoundKinds[] = {"bonus", "prämien", "treue", "vorteils"};
// The long compounds are listed although "telefon", "mobil" and "nummer" are parts of them, so a
// comparison of whole words finds them too. "nr" stands without its full stop.
constexpr std::string_view kNumberWords[] = {"telefon", "tel",       "handy",   "mobil", "mobilnummer", "telefonnummer",
                                             "nummer",  "rufnummer", "anrufen", "fax",   "nr"};
// "lautet" (reads) is the usual verb before a value, as in "Ihr Code lautet 123456".
constexpr std::string_view kCodeLinks[] = {"lautet", "ist", "war"};
// "bestätigungscode" also appears with "ae" for senders that avoid umlauts; the two spellings do
// not equal each other. The phrases with "ihr" and "dein" cover formal and informal address, so a
// new phrase of that kind needs both.
constexpr std::string_view kCodeKeywords[] = {
    "bestätigungscode", "verifizierungscode",     "verifikationscode", "sicherheitscode",  "anmeldecode",
    "einmalcode",       "authentifizierungscode", "login-code",        "einmalpasswort",   "ihr code lautet",
    "dein code lautet", "ihr code ist",           "dein code ist",     "bestaetigungscode"};
// Order, job, invoice and shipment numbers: labels for a number that identifies a purchase or a
// parcel rather than a sign-in.
constexpr std::string_view kOrderKeywords[] = {"bestellnummer", "auftragsnummer", "rechnungsnummer", "sendungsnummer"};
// For sentences that put the value first, as in "123456 ist Ihr Code". There the link comes after
// the number and before the label, the reverse of kCodeLinks.
constexpr std::string_view kLinkPhrases[] = {"ist ihr", "ist dein"};
// Two adjectives with two nouns give four phrases, plus "pin". The adjective matters: bare
// "passwort" and "kennwort" are in kEventSubjects, where they name what was changed rather than
// introduce a secret.
constexpr std::string_view kSecretLabels[] = {"pin", "temporäres passwort", "vorläufiges passwort", "temporäres kennwort", "vorläufiges kennwort"};
// Here the verb and "mit" stand together before the value, as in "Melden Sie sich mit 123456 an".
// The last two entries are the informal and the formal imperative.
constexpr std::string_view kSignInPhrases[] = {"anmelden mit", "einloggen mit", "melde dich mit", "melden sie sich mit"};
// The other word order: "mit" comes first and the verb ends the clause, as in "mit 123456
// anmelden". The value sits between them, so no single phrase can hold both halves and
// kSignInClosers supplies the second.
constexpr std::string_view kSignInOpeners[] = {"mit"};
// The end of that bracket. "anzumelden" and "einzuloggen" have "zu" inside the word, so the plain
// infinitives are not contained in them and each form needs an entry.
constexpr std::string_view kSignInClosers[] = {"anmelden", "einloggen", "anzumelden", "einzuloggen"};
// "läuft" is half of a split verb: in "läuft in 10 Minuten ab" the "ab" comes after the duration,
// so the two cannot be listed as one phrase. Alone the word just means "runs", which makes it
// weaker than the others.
constexpr std::string_view kValidityMarkers[] = {"gültig", "verfällt", "läuft", "gilt"};
// Seconds per unit. "tagen" is the form used after "in", so "in 3 Tagen" is 3 × 86400 = 259200.
// Shorter forms are prefixes of longer ones, "tag" of "tage" and "tagen"; forms of one unit share
// a factor, so a hit on the shorter one gives the same length.
constexpr DurationUnit kDurationUnits[] = {{"minuten", 60},  {"sekunden", 1},  {"sekunde", 1},  {"stunden", 3600},
                                           {"stunde", 3600}, {"tagen", 86400}, {"tage", 86400}, {"tag", 86400}};
// One-word titles for a security note, warning and notification.
constexpr std::string_view kSafetyHeadings[] = {"sicherheitshinweis", "sicherheitswarnung",
                                                "sicherheitsbenachrichtigung"};
// Advice around a code or an alert. "niemals weiter" and "nicht weiter" are the end of "geben Sie
// diesen Code nicht weiter" (do not pass it on), where the split verb leaves "weiter" last. "wenn
// sie das waren" is in kReaderConditions as well.
constexpr std::string_view kAdvicePhrases[] = {"wenn sie das waren", "waren sie das nicht", "niemals weiter",
                                               "nicht weiter", "ignorieren sie"};
// Signs that the mail answers something the reader did. "angefordert" and "beantragt" stand alone
// because the participle ends the clause, far from "Sie haben". Other verbs carry "zu", as in
// "zurückzusetzen", and the reflexive ones need both "sich" and "dich" for formal and informal
// address.
constexpr std::string_view kRequestPhrases[] = {"angefordert",
                                                "beantragt",
                                                "anfrage zur",
                                                "anfrage zum",
                                                "anfrage für",
                                                "anfrage erhalten",
                                                "um sich anzumelden",
                                                "um dich anzumelden",
                                                "um sich einzuloggen",
                                                "um dich einzuloggen",
                                                "zurückzusetzen",
                                                "zu bestätigen",
                                                "zu verifizieren",
                                                "abzuschließen",
                                                "um fortzufahren",
                                                "um sich zu registrieren",
                                                "um dich zu registrieren",
                                                "um sicherzugehen",
                                                "um sicherzustellen",
                                                "mit dieser e-mail-adresse",
                                                "sie zahlen",
                                                "sie möchten sich",
                                                "du möchtest dich"};
// Opening lines, including thanks, which often take the place of a salutation. "sehr geehrte" is
// also the start of the masculine "sehr geehrter".
constexpr std::string_view kGreetings[] = {"hallo",  "guten tag",  "sehr geehrte", "liebe",
                                           "lieber", "willkommen", "vielen dank",  "danke"};
// "grüssen" is the Swiss spelling. Lowercasing leaves ß as it is and does not turn it into "ss",
// so the second spelling needs its own entry.
constexpr std::string_view kSignOffs[] = {"mit freundlichen grüßen", "mit freundlichen grüssen", "freundliche grüße",
                                          "viele grüße", "beste grüße"};
// "Antworten Sie nicht auf diese E-Mail" contains both the second and the third phrase. They are
// separate because "Antworten Sie bitte nicht auf diese E-Mail" breaks the second but still
// contains the third.
constexpr std::string_view kFooterPhrases[] = {"alle rechte vorbehalten",
                                               "antworten sie nicht",
                                               "nicht auf diese e-mail",
                                               "automatisch erstellt",
                                               "automatisch generiert",
                                               "automatisch versendet",
                                               "abbestellen",
                                               "datenschutz"};
constexpr std::string_view kReferenceLabels[] = {"referenz"};
// Whole phrases for account events. "neue anmeldung" is always followed by a preposition or a
// participle here, since "Anmeldung" can also mean registration. Compound nouns and spellings of
// "E-Mail-Adresse" vary, so near-identical entries are not duplicates. "authentifizierung wurde
// deaktiviert" is the common tail of the two-factor phrases. The closing entries report access
// given to someone else, with "jetzt" or "nun" and with formal or informal address; a new one
// needs both addresses.
constexpr std::string_view kNoticeKeywords[] = {"neue anmeldung bei",
                                                "neue anmeldung in",
                                                "neue anmeldung auf",
                                                "neue anmeldung von",
                                                "neue anmeldung über",
                                                "neue anmeldung festgestellt",
                                                "neue anmeldung erkannt",
                                                "neuen anmeldung bei",
                                                "von einem neuen gerät angemeldet",
                                                "auf einem neuen gerät angemeldet",
                                                "mit einem neuen gerät angemeldet",
                                                "neues gerät angemeldet",
                                                "neuer login",
                                                "hat sich jemand angemeldet",
                                                "jemand hat sich angemeldet",
                                                "ungewöhnliche anmeldung",
                                                "ungewöhnliche anmeldeaktivität",
                                                "verdächtige anmeldung",
                                                "verdächtiger anmeldeversuch",
                                                "anmeldeversuch blockiert",
                                                "anmeldeversuch wurde blockiert",
                                                "anmeldeversuch wurde verhindert",
                                                "anmeldung wurde blockiert",
                                                "fehlgeschlagene anmeldung",
                                                "fehlgeschlagener anmeldeversuch",
                                                "fehlgeschlagene anmeldeversuche",
                                                "mehrere fehlgeschlagene",
                                                "neues gerät hinzugefügt",
                                                "neues gerät wurde hinzugefügt",
                                                "gerät wurde hinzugefügt",
                                                "gerät wurde autorisiert",
                                                "passwort wurde geändert",
                                                "passwort wurde erfolgreich geändert",
                                                "passwort erfolgreich geändert",
                                                "passwort wurde zurückgesetzt",
                                                "passwort wurde erfolgreich zurückgesetzt",
                                                "passwort erfolgreich zurückgesetzt",
                                                "kennwort wurde geändert",
                                                "kennwort wurde zurückgesetzt",
                                                "passwort ist geändert",
                                                "passwort wurde aktualisiert",
                                                "e-mail-adresse wurde geändert",
                                                "e-mail-adresse geändert",
                                                "e-mail-adresse wurde aktualisiert",
                                                "email-adresse wurde geändert",
                                                "emailadresse wurde geändert",
                                                "e-mail adresse wurde geändert",
                                                "e-mail-adresse wurde hinzugefügt",
                                                "telefonnummer wurde hinzugefügt",
                                                "telefonnummer hinzugefügt",
                                                "telefonnummer wurde geändert",
                                                "telefonnummer geändert",
                                                "handynummer wurde geändert",
                                                "handynummer wurde hinzugefügt",
                                                "mobilnummer wurde geändert",
                                                "mobilnummer wurde hinzugefügt",
                                                "rufnummer wurde geändert",
                                                "rufnummer wurde hinzugefügt",
                                                "zwei-faktor-authentifizierung deaktiviert",
                                                "zwei-faktor-authentifizierung wurde deaktiviert",
                                                "zwei-faktor-authentifizierung wurde aktiviert",
                                                "2-faktor-authentifizierung deaktiviert",
                                                "2-faktor-authentifizierung wurde deaktiviert",
                                                "zweistufige verifizierung deaktiviert",
                                                "zweistufige verifizierung wurde deaktiviert",
                                                "bestätigung in zwei schritten deaktiviert",
                                                "authentifizierung deaktiviert",
                                                "authentifizierung wurde deaktiviert",
                                                "authentifizierung wurde ausgeschaltet",
                                                "authentifizierung wurde aktiviert",
                                                "verifizierung wurde deaktiviert",
                                                "verifizierung deaktiviert",
                                                "sicherheitsschlüssel hinzugefügt",
                                                "sicherheitsschlüssel wurde hinzugefügt",
                                                "sicherheitsschlüssel wurde entfernt",
                                                "passkey hinzugefügt",
                                                "passkey wurde hinzugefügt",
                                                "konto wurde gesperrt",
                                                "konto ist gesperrt",
                                                "konto wurde vorübergehend gesperrt",
                                                "konto ist vorübergehend gesperrt",
                                                "konto wurde deaktiviert",
                                                "konto ist deaktiviert",
                                                "konto wurde eingeschränkt",
                                                "konto wurde suspendiert",
                                                "konto wurde blockiert",
                                                "neue anmeldung bemerkt",
                                                "konto angemeldet",
    "hat jetzt zugriff auf ihr konto",
    "hat nun zugriff auf ihr konto",
    "hat jetzt zugriff auf dein konto",
    "hat nun zugriff auf dein konto",
    "zugriff auf ihr konto erhalten",
    "zugriff auf dein konto erhalten"};

// "zwo" is a second word for two, used in speech because "zwei" sounds like "drei". "ein" is also
// the article, so alone it says little. "vier zwo sieben" maps to '4', '2', '7'.
constexpr DigitWord kDigitWords[] = {{"null", '0'}, {"eins", '1'}, {"ein", '1'}, {"zwei", '2'}, {"zwo", '2'},
    {"drei", '3'}, {"vier", '4'}, {"fünf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'}};

// What was changed in an event sentence. Together with the auxiliaries and verbs below, the parts
// allow 13 × 5 × 9 = 585 combinations. Several entries contain spaces or hyphens, so one subject
// can span more than one word.
constexpr std::string_view kEventSubjects[] = {"passwort", "kennwort", "e-mail-adresse", "e-mail adresse",
                                               "email-adresse", "telefonnummer", "handynummer", "mobilnummer",
                                               "rufnummer", "zwei-faktor-authentifizierung",
                                               "bestätigung in zwei schritten", "sicherheitsschlüssel", "passkey"};
// "worden" follows the participle, as in "ist geändert worden", while "wurde" precedes it in a
// main clause and follows it in a subordinate one. The order of auxiliary and verb is therefore
// not fixed.
constexpr std::string_view kEventAuxiliaries[] = {"wurde", "wurden", "worden", "ist", "sind"};
// Past participles, which do not change for gender or number in these sentences, so one form of
// each is enough.
constexpr std::string_view kEventVerbs[] = {"geändert", "zurückgesetzt", "aktualisiert", "ersetzt", "entfernt",
                                            "hinzugefügt", "deaktiviert", "ausgeschaltet", "gelöscht"};
// "Ihr Passwort wurde nicht geändert" holds a subject, an auxiliary and a verb from the lists
// above but denies the event.
constexpr std::string_view kEventNegations[] = {"nicht", "nie", "niemals"};
// After these the event has not been reported as done: "sobald Ihr Passwort geändert wurde" speaks
// of a later moment.
constexpr std::string_view kEventConditions[] = {"sobald", "nachdem", "bis", "bevor", "wenn", "falls"};
// Conditions about the reader, not about the event. "Wenn Sie diese E-Mail sehen, wurde Ihr
// Passwort geändert" still reports a change. Each entry starts with "wenn" or "falls", which are
// in kEventConditions too, so the longer phrase is what tells the two cases apart.
constexpr std::string_view kReaderConditions[] = {"wenn sie das waren", "falls sie das waren", "wenn du das warst",
                                                   "falls du das warst", "wenn sie diese e-mail sehen",
                                                   "falls sie diese e-mail erhalten haben"};
// "und" can carry a condition into a second clause: in "wenn Sie diese E-Mail sehen und Ihr
// Passwort geändert wurde" the change is still part of the condition, unlike after a comma and a
// main clause.
constexpr std::string_view kConditionJoins[] = {"und"};

// A yes/no question opens with the verb, as in "Wurde Ihr Passwort geändert?" A main clause after
// a leading condition also starts with its verb, and "wurde", "wurden", "ist" and "sind" are
// auxiliaries as well. A word from this list therefore marks a question by its place in the
// sentence, not by its presence.
constexpr std::string_view kQuestionWords[] = {"wurde", "wurden", "ist", "sind", "hat", "haben", "war", "waren", "wurdest", "hast"};

// Refunds, chargebacks, credits and declined payments, as nouns and participles. "erstattung" and
// "erstattet" are also the ends of longer entries, which stay listed as words of their own.
constexpr std::string_view kPaymentEvents[] = {"erstattung", "rückerstattung", "erstattet", "zurückerstattet", "zurückgebucht", "rückbuchung", "gutgeschrieben", "abgelehnt"};

}  // namespace

// The arrays above take effect only through this table; one that is not named here is not used.
// Initializers must keep the declaration order of LanguageWords or the file does not compile. A
// const at namespace scope is local to its file unless an earlier declaration says extern, so use
// from elsewhere depends on such a declaration being included here.
constinit const LanguageWords kGerman{.tag = "de",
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
                                      .advice_phrases = kAdvicePhrases,
                                      .request_phrases = kRequestPhrases,
                                      .greetings = kGreetings,
                                      .sign_offs = kSignOffs,
                                      .footer_phrases = kFooterPhrases,
                                      .reference_labels = kReferenceLabels,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
