// Javanese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Supplies the Javanese vocabulary for mail classification as one constant, kJavanese, tagged
// "jv". Small tables of words and whole phrases come first, and the initializer at the end ties
// each to a field. The set is narrower than the Japanese one: fields such as duration_units and
// event_verbs are not named and take their defaults. Entries are lower case, and string_view
// comparison is exact, so new ones should keep to that.
constexpr std::string_view kCodeWords[] = {"kode"};
constexpr std::string_view kKindWords[] = {"pesenan"};
// Spelling variants are listed in pairs, telpon with telepon and nomer with nomor. nomer also
// opens each phrase in kOrderKeywords, so "nomer resi" holds both a number word and an order
// keyword.
constexpr std::string_view kNumberWords[] = {"telpon", "telepon", "nomer", "nomor", "hubungi", "hp"};
// sampeyan and panjenengan are the everyday and the polite "your", and yaiku is "is". They are the
// words that stand between label and value in "kode sampeyan yaiku 123456".
constexpr std::string_view kCodeLinks[] = {"sampeyan", "panjenengan", "yaiku"};
// Its other labels are the Indonesian ones.
constexpr std::string_view kCodeKeywords[] = {"kode mlebu", "kode sampeyan yaiku", "kode panjenengan yaiku",
                                              "kode sepisan"};
constexpr std::string_view kOrderKeywords[] = {"nomer pesenan", "nomer invoice", "nomer resi"};
// laku is also the tail of berlaku, the Indonesian word for "valid".
constexpr std::string_view kValidityMarkers[] = {"laku"};
// wis marks a finished action, which separates these reports from requests. A phrase must match
// letter for letter, hence the near duplicates: "sandi wis diganti" lies inside "tembung sandi wis
// diganti", but not inside the sandhi spelling, nor in "kata sandi sampeyan wis diganti", where a
// word intervenes.
constexpr std::string_view kNoticeKeywords[] = {"wis mlebu saka piranti anyar",
                                                "mlebu saka piranti anyar wis",
                                                "ana sing mlebu menyang akun",
                                                "ana sing mlebu ing akun",
                                                "mlebu sing ora biasa",
                                                "mlebu sing curiga",
                                                "upaya mlebu diblokir",
                                                "nyoba mlebu sing gagal",
                                                "upaya mlebu sing gagal",
                                                "piranti anyar ditambahake",
                                                "tembung sandhi wis diganti",
                                                "sandhi sampeyan wis diganti",
                                                "tembung sandi wis diganti",
                                                "sandi wis diganti",
                                                "kata sandi sampeyan wis diganti",
                                                "tembung sandhi wis direset",
                                                "alamat email wis diganti",
                                                "email sampeyan wis diganti",
                                                "nomer telpon wis ditambahake",
                                                "nomer telpon wis diganti",
                                                "nomer telepon wis diganti",
                                                "verifikasi rong langkah dipateni",
                                                "verifikasi rong langkah wis dipateni",
                                                "verifikasi loro langkah dipateni",
                                                "kunci keamanan ditambahake",
                                                "akun sampeyan ditangguhake",
                                                "akun sampeyan diblokir",
                                                "akun sampeyan dikunci",
                                                "akun sampeyan dinonaktifake",
                                                "akun panjenengan diblokir"};
// The kanggo phrases state a purpose, "in order to". mlebu also occurs in "kode mlebu" and in the
// sign-in notices, so the words around it carry the meaning.
constexpr std::string_view kRequestPhrases[] = {"sampeyan njaluk",  "panjenengan nyuwun",  "nampa panjaluk",
                                                "nampi panyuwunan", "kanggo mlebu",        "supaya bisa mlebu",
                                                "kanggo ngreset",   "kanggo verifikasi",   "kanggo konfirmasi",
                                                "kanggo nerusake",  "kanggo ngrampungake", "kanggo ndhaftar"};

// Each word gives a digit character, so "papat loro nol" maps to "420". rong, the form of "two"
// used before a noun, is not listed, but loro also occurs in the notice "verifikasi loro langkah
// dipateni".
constexpr DigitWord kDigitWords[] = {{"nol", '0'}, {"siji", '1'}, {"loro", '2'}, {"telu", '3'}, {"papat", '4'},
    {"lima", '5'}, {"enem", '6'}, {"pitu", '7'}, {"wolu", '8'}, {"sanga", '9'}};

}  // namespace

// Designators must keep the member order of LanguageWords; swapping two lines does not compile in
// standard C++20. A new table also needs its own line here.
constinit const LanguageWords kJavanese{.tag = "jv",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
