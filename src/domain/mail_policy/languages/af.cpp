// Afrikaans.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Listed as a whole word, so it does not reach the compounds Afrikaans builds with it: in
// "verifikasiekode" the word is only the tail, which is why such labels are spelled out in
// kCodeKeywords.
constexpr std::string_view kCodeWords[] = {"kode"};
// "afslag kode" and "kode vir bestelling" both name another kind of code, since a kind word counts
// right before the code word or a few words after it. "bestel" and "bestelling" are separate
// entries because either can stand there.
constexpr std::string_view kKindWords[] = {"afslag", "strepies",  "bestel", "bestelling", "koepon",  "geskenk",
                                           "pos",    "verwysing", "produk", "promosie",   "naspoor", "kliënt"};
// These count only right before a number, as in "bel 4829". Next to the code word they name
// nothing, so "kode" followed by "per telefoon" still speaks of a code. A word that marks the code
// itself as another kind belongs in kKindWords.
constexpr std::string_view kNumberWords[] = {"telefoon", "tel", "selfoon", "sel", "foon", "nommer", "bel", "faks"};
// Bridges the code word and its value: in "kode is 551292" the "is" is stepped over.
constexpr std::string_view kCodeLinks[] = {"is"};
// "eenmalige wagwoord" holds no "kode", so only this list can find it. The last two entries keep
// their "is", so "jou kode" alone is no label here. "u kode is" is also the tail of "jou kode is",
// so a plain search for the shorter text hits both.
constexpr std::string_view kCodeKeywords[] = {
    "verifikasiekode", "bevestigingskode", "sekuriteitskode",    "veiligheidskode", "aanmeldkode", "aanmeldingskode",
    "intekenkode",     "eenmalige kode",   "eenmalige wagwoord", "jou kode is",     "u kode is"};
// Compounds appear with and without the linking "s" ("bestellingnommer", "bestellingsnommer"),
// because neither spelling is contained in the other.
constexpr std::string_view kOrderKeywords[] = {"bestellingnommer", "bestellingsnommer", "bestelnommer", "faktuurnommer",
                                               "opsporingsnommer", "naspoornommer",     "volgnommer"};
// Each entry is one unbroken phrase. "wagwoord is verander" is held by "jou wagwoord is verander"
// but not by "wagwoord is nie verander nie", where the negation splits it, so keep subject, "is"
// and verb together when adding one. Phrases with the article stand twice, once with the straight
// apostrophe ('n) and once with the curly one (’n), as these are different characters.
constexpr std::string_view kNoticeKeywords[] = {"nuwe aanmelding op",
                                                "nuwe aanmelding by",
                                                "nuwe aanmelding vanaf",
                                                "aangemeld vanaf 'n nuwe toestel",
                                                "aangemeld vanaf ’n nuwe toestel",
                                                "aangemeld op 'n nuwe toestel",
                                                "aangemeld op ’n nuwe toestel",
                                                "iemand het aangemeld",
                                                "is aangemeld op jou rekening",
                                                "ongewone aanmelding",
                                                "verdagte aanmelding",
                                                "verdagte aanmeldpoging",
                                                "aanmeldpoging is geblokkeer",
                                                "mislukte aanmeldpoging",
                                                "'n nuwe toestel is bygevoeg",
                                                "’n nuwe toestel is bygevoeg",
                                                "nuwe toestel bygevoeg",
                                                "jou wagwoord is verander",
                                                "wagwoord is verander",
                                                "wagwoord is gewysig",
                                                "wagwoord is herstel",
                                                "wagwoord is teruggestel",
                                                "e-posadres is verander",
                                                "jou e-posadres is verander",
                                                "e-posadres is gewysig",
                                                "foonnommer is bygevoeg",
                                                "selfoonnommer is bygevoeg",
                                                "foonnommer is verander",
                                                "selfoonnommer is verander",
                                                "tweestapverifikasie is afgeskakel",
                                                "tweestap-verifikasie is afgeskakel",
                                                "tweefaktor-verifikasie is gedeaktiveer",
                                                "verifikasie is afgeskakel",
                                                "verifikasie is gedeaktiveer",
                                                "sekuriteitsleutel is bygevoeg",
                                                "jou rekening is opgeskort",
                                                "rekening is opgeskort",
                                                "rekening is gesluit",
                                                "rekening is gedeaktiveer",
                                                "rekening is geblokkeer"};
// A clause that holds one of these reports no event, so an entry must be specific enough not to
// silence a real notice. Separable verbs are written as the infinitive splits them: "om aan te
// meld" holds "aan" and "meld" apart, so "aanmeld" would not find it. The "jy" and "jou" forms
// stand beside the formal "u" ones.
constexpr std::string_view kRequestPhrases[] = {
    "jy het gevra",     "u het gevra",     "jy het versoek", "u het versoek",    "versoek ontvang",
    "jou versoek",      "u versoek",       "om aan te meld", "om in te teken",   "om te registreer",
    "om terug te stel", "om te verifieer", "om te bevestig", "om voort te gaan", "om te voltooi"};

// The digit is a character, not an integer, so "vier agt twee" gives '4', '8', '2' and reads as
// "482". "een" is the numeral here; the Afrikaans article is "'n". In the joined list, an earlier
// table that gives the same word another digit wins.
constexpr DigitWord kDigitWords[] = {{"nul", '0'}, {"een", '1'}, {"twee", '2'}, {"drie", '3'}, {"vier", '4'},
    {"vyf", '5'}, {"ses", '6'}, {"sewe", '7'}, {"agt", '8'}, {"nege", '9'}};

}  // namespace

// The initializers must follow the order of the members in LanguageWords, or the file does not
// compile. A member left out is an empty span, which is how to say that there are no entries, as
// C++ has no zero-length array. The spans only point at the arrays above, which live as long as
// the program, and constinit has the table built at compile time, so code that runs during
// start-up can read it. Being const, the table is visible to other files only through an earlier
// extern declaration.
constinit const LanguageWords kAfrikaans{.tag = "af",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .number_words = kNumberWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .notice_keywords = kNoticeKeywords,
                                         .request_phrases = kRequestPhrases,
                                         .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
