// Italian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Defines the Italian vocabulary and gathers it into kItalian, the record tagged "it". Besides
// words for codes, orders and validity, it describes the frame of a message, such as greeting,
// sign-off and footer, and splits account events into parts: subject, auxiliary, verb, negation
// and condition. Fixed event phrases exist alongside those parts, so one event can be described in
// both ways. Gender, number and the three ways of addressing a reader account for much of the
// repetition. Several short words have more than one meaning and appear in tables with different
// roles.
constexpr std::string_view kCodeWords[] = {"codice"};
// The qualifier follows the noun, either directly, as in "codice sconto" or "codice fiscale", or
// after a preposition, as in "codice a barre" and "codice di avviamento postale". That is why
// "barre" and "avviamento" are listed without their preposition.
constexpr std::string_view kKindWords[] = {
    "sconto",     "promo",   "promozionale", "ordine", "tracciamento", "tracking", "spedizione", "postale",
    "avviamento", "cliente", "regalo",       "coupon", "buono",        "prodotto", "articolo",   "prenotazione",
    "errore",     "fiscale", "paese",        "barre",  "qr",           "sorgente", "invito"};
// Two further qualifiers, as in "codice bonus" and "codice fedeltà". They fill compound_kinds and
// not kind_words, so adding a word here does not extend the list above.
constexpr std::string_view kCompoundKinds[] = {"bonus", "fedeltà"};
// "chiamare", "chiama" and "chiami" are the infinitive, the informal and the formal "call".
constexpr std::string_view kNumberWords[] = {"numero",   "telefono", "tel",    "cellulare",
                                             "chiamare", "chiama",   "chiami", "fax"};
// The accent in "è" carries meaning: "è" is "is", while a plain "e" is "and". Text with accents
// stripped can't tell the two apart, so don't add the plain letter as a spelling variant.
constexpr std::string_view kCodeLinks[] = {"è", "era", "sarà", "seguente"};
// "il tuo codice è" covers the order in which the value comes last, as in "il tuo codice è 4821".
// kLinkPhrases holds the reverse.
constexpr std::string_view kCodeKeywords[] = {"codice di verifica", "codice di sicurezza", "codice di conferma",
                                              "codice di accesso",  "codice monouso",      "il tuo codice è"};
// Italian joins the two nouns with "d'", with "di" or with nothing, and each gives a different
// string.
constexpr std::string_view kOrderKeywords[] = {"numero d'ordine", "numero ordine", "numero di ordine"};
// Fits the order in which the value comes first: "4821 è il tuo codice".
constexpr std::string_view kLinkPhrases[] = {"è il tuo"};
// "password" is listed only with an adjective meaning "temporary", since the bare word also names
// the reader's lasting password. "pin" is short enough to occur inside ordinary words such as
// "opinione", so it carries meaning only as a whole word.
constexpr std::string_view kSecretLabels[] = {"pin", "codice pin", "password temporanea", "password provvisoria"};
constexpr std::string_view kSignInPhrases[] = {"accedi con", "accedere con"};
// An opener and a closer from the next array surround a value, as in "usa 4821 per accedere".
// "usa" and "utilizza" address one person informally, "utilizzi" formally and "usate" several
// people.
constexpr std::string_view kSignInOpeners[] = {"usa", "usate", "utilizza", "utilizzi"};
// "per accedere" is also in kRequestPhrases, where it counts as a stated purpose. Changing it in
// one place does not change the other.
constexpr std::string_view kSignInClosers[] = {"per accedere", "per entrare"};
// "valido" and "valida" agree with the noun, so "codice" takes the first and "password" the
// second. "scade tra" keeps its preposition, which leads into a remaining time: "scade tra 10
// minuti".
constexpr std::string_view kValidityMarkers[] = {"valido", "valida", "scade tra", "scadrà"};
// Seconds per unit, so "2 ore" is 2 x 3600 = 7200 and "1 giorno" is 86400. Singular and plural
// differ in the last letter, so neither contains the other. "ora" also means "now", as in "ora ha
// accesso al tuo account" below; it is a unit only next to a number.
constexpr DurationUnit kDurationUnits[] = {{"minuti", 60}, {"secondi", 1},    {"secondo", 1},   {"ore", 3600},
                                           {"ora", 3600},  {"giorni", 86400}, {"giorno", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"avviso di sicurezza", "avviso sicurezza", "promemoria di sicurezza"};
// "hai", "ha" and "avete" are the informal, formal and plural "you have". "hai richiesto" does not
// contain "ha richiesto", because the extra letter comes before the space, so each form needs its
// entry. The phrase with "l'accesso" is stored with a straight and with a curly apostrophe, which
// are different characters.
constexpr std::string_view kRequestPhrases[] = {"hai richiesto",
                                                "ha richiesto",
                                                "avete richiesto",
                                                "abbiamo ricevuto una richiesta",
                                                "ricevuto una richiesta",
                                                "ricevuto la tua richiesta",
                                                "ricevuto la sua richiesta",
                                                "richiesta di reimpostazione",
                                                "è stato richiesto",
                                                "per accedere",
                                                "per effettuare l'accesso",
                                                "per effettuare l’accesso",
                                                "per reimpostare",
                                                "per verificare",
                                                "per confermare",
                                                "per continuare",
                                                "per completare",
                                                "per registrarti",
                                                "per attivare"};
// "benvenuto" and "benvenuta" agree with the person addressed. "grazie" is thanks, which can open
// a message as well as close it.
constexpr std::string_view kGreetings[] = {"gentile",   "buongiorno", "salve", "ciao",
                                           "benvenuto", "benvenuta",  "grazie"};
// "saluti" is contained in the two longer plural forms, but not in the singular "un saluto".
constexpr std::string_view kSignOffs[] = {"cordiali saluti", "distinti saluti", "un saluto", "saluti"};
// The participles are feminine because they agree with "email", as in "email generata
// automaticamente".
constexpr std::string_view kFooterPhrases[] = {"tutti i diritti riservati", "non rispondere",
                                               "generata automaticamente", "inviata automaticamente"};
// The abbreviation is stored without its full stop. "riferimento" also begins with "rif", so a
// test by prefix would accept both through the first entry.
constexpr std::string_view kReferenceLabels[] = {"rif", "riferimento"};
constexpr std::string_view kTeamWords[] = {"squadra"};
// Subject lines drop the auxiliary and sentences keep it, hence "password modificata" beside
// "password è stata modificata". "account è stato temporaneamente" and "numero di cellulare è
// stato" stop before the participle, leaving the event open: the first precedes "sospeso" as well
// as "bloccato". A word in the middle also breaks a phrase, so "ha appena effettuato l'accesso" is
// needed beside "ha effettuato l'accesso". For two-step verification, being switched on is listed
// as well as being switched off.
constexpr std::string_view kNoticeKeywords[] = {"nuovo accesso al",
                                                "nuovo accesso all'account",
                                                "nuovo accesso all’account",
                                                "nuovo accesso da",
                                                "nuovo accesso effettuato",
                                                "nuovo accesso rilevato",
                                                "rilevato un nuovo accesso",
                                                "accesso effettuato da un nuovo",
                                                "accesso effettuato da un dispositivo",
                                                "è stato effettuato un accesso",
                                                "è stato eseguito l'accesso",
                                                "è stato eseguito l’accesso",
                                                "qualcuno ha effettuato l'accesso",
                                                "qualcuno ha effettuato l’accesso",
                                                "accesso insolito",
                                                "attività di accesso insolita",
                                                "accesso sospetto",
                                                "tentativo di accesso bloccato",
                                                "tentativo di accesso sospetto",
                                                "tentativo di accesso non riuscito",
                                                "tentativi di accesso non riusciti",
                                                "tentativo di accesso non autorizzato",
                                                "abbiamo bloccato un tentativo",
                                                "nuovo dispositivo aggiunto",
                                                "è stato aggiunto un nuovo dispositivo",
                                                "password è stata modificata",
                                                "password è stata cambiata",
                                                "password è stata reimpostata",
                                                "password è stata aggiornata",
                                                "password modificata",
                                                "password cambiata",
                                                "password reimpostata",
                                                "password aggiornata",
                                                "è stata modificata la password",
                                                "è stata reimpostata la password",
                                                "indirizzo email è stato modificato",
                                                "indirizzo e-mail è stato modificato",
                                                "indirizzo email modificato",
                                                "indirizzo e-mail modificato",
                                                "email è stata modificata",
                                                "indirizzo email è stato cambiato",
                                                "numero di telefono è stato aggiunto",
                                                "numero di telefono è stato modificato",
                                                "numero di telefono aggiunto",
                                                "numero di telefono modificato",
                                                "è stato aggiunto un numero di telefono",
                                                "numero di cellulare è stato",
                                                "due passaggi disattivata",
                                                "due passaggi è stata disattivata",
                                                "due passaggi è stata attivata",
                                                "due fattori disattivata",
                                                "due fattori è stata disattivata",
                                                "due fattori è stata attivata",
                                                "chiave di sicurezza aggiunta",
                                                "chiave di sicurezza è stata aggiunta",
                                                "passkey aggiunta",
                                                "passkey è stata aggiunta",
                                                "account è stato sospeso",
                                                "account sospeso",
                                                "account è stato bloccato",
                                                "account bloccato",
                                                "account è stato disattivato",
                                                "account disattivato",
                                                "account è stato disabilitato",
                                                "account è stato temporaneamente",
                                                "ha effettuato l'accesso",
                                                "ha appena effettuato l'accesso",
                                                "collegato al tuo account",
    "ora ha accesso al tuo account",
    "ora ha accesso al suo account",
    "ha ora accesso al tuo account"};

// "sei" is '6' here but also "you are", and in that sense it is in kQuestionWords. In a spoken
// code such as "due sei zero", which spells "260", the neighbouring digit words show which is
// meant.
constexpr DigitWord kDigitWords[] = {{"zero", '0'}, {"uno", '1'}, {"due", '2'}, {"tre", '3'}, {"quattro", '4'},
    {"cinque", '5'}, {"sei", '6'}, {"sette", '7'}, {"otto", '8'}, {"nove", '9'}};

// The things an event can happen to. Together with the next arrays they break a sentence into
// parts: in "la password è stata modificata", "password" is the subject, "stata" the auxiliary and
// "modificata" the verb. New subjects can thus be combined with existing verbs without listing
// each full phrase.
constexpr std::string_view kEventSubjects[] = {"password", "indirizzo email", "indirizzo e-mail", "numero di telefono",
                                               "verifica in due passaggi", "autenticazione a due fattori",
                                               "chiave di sicurezza",
    "email di recupero",
    "e-mail di recupero"};
// The participle of "essere" in its four gender and number forms. "è" itself is not listed, so it
// is "stata" or "stato" that marks the passive.
constexpr std::string_view kEventAuxiliaries[] = {"stata", "stato", "state", "stati"};
// Nine verbs, each as a feminine and masculine singular pair, because the ending follows the
// subject: "password" takes "modificata", "indirizzo email" takes "modificato". Add new verbs in
// both forms.
constexpr std::string_view kEventVerbs[] = {"modificata", "modificato", "cambiata", "cambiato", "reimpostata",
                                            "reimpostato", "aggiornata", "aggiornato", "sostituita", "sostituito",
                                            "rimossa", "rimosso", "aggiunta", "aggiunto", "disattivata", "disattivato",
                                            "eliminata", "eliminato"};
// These reverse the statement: "la password non è stata modificata" has the same subject,
// auxiliary and verb as a real change but says that none took place.
constexpr std::string_view kEventNegations[] = {"non", "mai"};
// These turn an event into a condition or a point in time. "se la password è stata modificata"
// contains all three event parts, yet reports nothing as done.
constexpr std::string_view kEventConditions[] = {"una volta", "dopo", "quando", "prima", "se"};

// Refunds, credits and refusals. "rimborso" is the noun; the participles agree with what was paid
// back or declined, such as "pagamento rifiutato" or "carta rifiutata".
constexpr std::string_view kPaymentEvents[] = {"rimborso", "rimborsato", "rimborsata", "restituito", "restituita", "accreditato", "rifiutato", "rifiutata"};

// The second-person verbs can open a question without a question word, as in "hai ricevuto il
// pacco?". "hai" also begins "hai richiesto" in kRequestPhrases, where it makes a statement. "come
// mai" is a single entry of two words, so splitting text into words would separate it.
constexpr std::string_view kQuestionWords[] = {"hai", "avete", "sei", "siete", "chi", "cosa", "perché", "dove", "come mai", "puoi"};
// Endings, not words. They close second-person verb forms: "parlasti", "credesti" and "dormisti"
// in the past, and conditionals such as "potresti" and "vorresti", which are common in polite
// questions.
constexpr std::string_view kQuestionEndings[] = {"asti", "isti", "esti"};

}  // namespace

// The designators follow the member order of LanguageWords and not the order of the arrays above:
// payment_events, for one, comes before notice_keywords although its array is defined later. A
// designator out of order is an error in C++20. link_phrases is set but bare_time_units is not, so
// that member keeps its default and units are given through duration_units.
constinit const LanguageWords kItalian{.tag = "it",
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
                                       .question_words = kQuestionWords,
                                       .question_endings = kQuestionEndings,
                                       .safety_headings = kSafetyHeadings,
                                       .request_phrases = kRequestPhrases,
                                       .greetings = kGreetings,
                                       .sign_offs = kSignOffs,
                                       .footer_phrases = kFooterPhrases,
                                       .reference_labels = kReferenceLabels,
                                       .team_words = kTeamWords,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
