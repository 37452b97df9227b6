// Kinyarwanda.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode"};
constexpr std::string_view kKindWords[] = {"poromosiyo", "komande", "gukurikirana"};
constexpr std::string_view kNumberWords[] = {"telefone", "nimero", "hamagara"};
constexpr std::string_view kCodeLinks[] = {"yawe", "ni"};
constexpr std::string_view kCodeKeywords[] = {"kode yo kwemeza",
                                              "kode yawe yo kwemeza",
                                              "kode yo kugenzura",
                                              "kode yawe yo kugenzura",
                                              "kode y'umutekano",
                                              "kode y’umutekano",
                                              "kode yo kwinjira",
                                              "kode yawe ni",
                                              "kode ikoreshwa rimwe",
                                              "ijambo ry'ibanga rikoreshwa rimwe",
                                              "ijambo ry’ibanga rikoreshwa rimwe"};
constexpr std::string_view kOrderKeywords[] = {"nomero ya komande",     "nimero ya komande",  "numero ya komande",
                                               "nimero ya fagitire",    "nomero ya fagitire", "nimero yo gukurikirana",
                                               "nomero yo gukurikirana"};
constexpr std::string_view kNoticeKeywords[] = {"hinjiwe muri konti yawe",
                                                "winjiye uvuye ku gikoresho gishya",
                                                "hari uwinjiye muri konti yawe",
                                                "kwinjira bidasanzwe",
                                                "kwinjira gukemangwa",
                                                "kugerageza kwinjira byahagaritswe",
                                                "kugerageza kwinjira kwabujijwe",
                                                "kugerageza kwinjira kutagenze neza",
                                                "igikoresho gishya cyongeweho",
                                                "ijambobanga ryawe ryahinduwe",
                                                "ijambo ry'ibanga ryahinduwe",
                                                "ijambo ry’ibanga ryahinduwe",
                                                "ijambobanga ryahinduwe",
                                                "ijambobanga ryasubiwemo",
                                                "aderesi ya imeyili yahinduwe",
                                                "imeyili yawe yahinduwe",
                                                "nimero ya telefone yongeweho",
                                                "nomero ya telefone yongeweho",
                                                "nimero ya telefone yahinduwe",
                                                "nomero ya telefone yahinduwe",
                                                "kwemeza mu ntambwe ebyiri byahagaritswe",
                                                "urufunguzo rw'umutekano rwongeweho",
                                                "urufunguzo rw’umutekano rwongeweho",
                                                "konti yawe yahagaritswe",
                                                "konti yawe yafunzwe",
                                                "konti yawe yarafunzwe"};
constexpr std::string_view kRequestPhrases[] = {"wasabye",
                                                "mwasabye",
                                                "twakiriye icyifuzo",
                                                "twakiriye ubusabe",
                                                "kugira ngo winjire",
                                                "kugira ngo wemeze",
                                                "kugira ngo ugenzure",
                                                "kugira ngo usubize",
                                                "kugira ngo ukomeze",
                                                "kugira ngo urangize",
                                                "kugira ngo wiyandikishe"};

constexpr DigitWord kDigitWords[] = {{"zeru", '0'}, {"rimwe", '1'}, {"kabiri", '2'}, {"gatatu", '3'},
    {"kane", '4'}, {"gatanu", '5'}, {"gatandatu", '6'}, {"karindwi", '7'}, {"umunani", '8'}, {"icyenda", '9'}};

}  // namespace

constinit const LanguageWords kKinyarwanda{.tag = "rw",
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
