// Malay.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod"};
constexpr std::string_view kKindWords[] = {"promo",      "diskaun",   "baucar", "pesanan", "pos",
                                           "penjejakan", "pelanggan", "hadiah", "produk",  "rujukan",
                                           "jemputan",   "tempahan",  "ralat",  "qr"};
constexpr std::string_view kCodeLinks[] = {"anda", "ialah", "adalah", "berikut"};
constexpr std::string_view kCodeKeywords[] = {"kod pengesahan",  "kod verifikasi", "kod keselamatan",
                                              "kod sekali guna", "kod log masuk",  "kod otp"};
constexpr std::string_view kOrderKeywords[] = {"nombor pesanan", "nombor invois", "nombor penjejakan"};
constexpr std::string_view kLinkPhrases[] = {"ialah"};
constexpr std::string_view kValidityMarkers[] = {"sah selama", "sah untuk", "tamat tempoh"};
constexpr std::string_view kBareTimeUnits[] = {"minit"};
constexpr DurationUnit kDurationUnits[] = {{"minit", 60}};

}  // namespace

constinit const LanguageWords kMalay{.tag = "ms",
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
