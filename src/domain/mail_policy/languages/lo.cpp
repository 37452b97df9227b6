// Lao.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ລະຫັດ"};
constexpr std::string_view kKindWords[] = {"ໄປສະນີ",  "ສ່ວນຫຼຸດ", "ຄູປອງ",   "ສັ່ງຊື້",     "ຕິດຕາມ", "ພັດສະດຸ", "ລູກຄ້າ",
                                           "ສະມາຊິກ", "ສິນຄ້າ",  "ຂອງຂວັນ", "ໂປຣໂມຊັນ", "ບັດ",    "ປະຈຳຕົວ"};
constexpr std::string_view kCodeLinks[] = {"ຄື", "ແມ່ນ", "ຂອງທ່ານ"};
constexpr std::string_view kCodeKeywords[] = {"ລະຫັດຢືນຢັນ",       "ລະຫັດກວດສອບ",   "ລະຫັດຄວາມປອດໄພ", "ລະຫັດເຂົ້າສູ່ລະບົບ",
                                              "ລະຫັດຜ່ານໃຊ້ຄັ້ງດຽວ", "ລະຫັດໃຊ້ຄັ້ງດຽວ",  "ລະຫັດ otp",      "ລະຫັດotp",
                                              "ລະຫັດຢັ້ງຢືນ",       "ລະຫັດຂອງທ່ານແມ່ນ"};
constexpr std::string_view kOrderKeywords[] = {"ເລກທີຄຳສັ່ງຊື້", "ໝາຍເລກຄຳສັ່ງຊື້", "ເລກຄຳສັ່ງຊື້", "ເລກທີໃບແຈ້ງໜີ້",
                                               "ເລກພັດສະດຸ",  "ໝາຍເລກຕິດຕາມ", "ເລກຕິດຕາມ"};
constexpr std::string_view kLinkPhrases[] = {"ຄື"};
constexpr std::string_view kValidityMarkers[] = {"ໃຊ້ໄດ້"};
constexpr std::string_view kBareTimeUnits[] = {"ນາທີ"};
constexpr DurationUnit kDurationUnits[] = {{"ນາທີ", 60}, {"ວິນາທີ", 1}};

}  // namespace

constinit const LanguageWords kLao{.tag = "lo",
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
