// Lao.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ລະຫັດ"};
constexpr std::string_view kKindWords[] = {"ໄປສະນີ",  "ສ່ວນຫຼຸດ", "ຄູປອງ",   "ສັ່ງຊື້",     "ຕິດຕາມ", "ພັດສະດຸ", "ລູກຄ້າ",
                                           "ສະມາຊິກ", "ສິນຄ້າ",  "ຂອງຂວັນ", "ໂປຣໂມຊັນ", "ບັດ",    "ປະຈຳຕົວ"};
constexpr std::string_view kNumberWords[] = {"ໂທ", "ເບີໂທ", "ໂທລະສັບ"};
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
constexpr std::string_view kNoticeKeywords[] = {"ໄດ້ເຂົ້າສູ່ລະບົບບັນຊີຂອງທ່ານ",
                                                "ມີການເຂົ້າສູ່ລະບົບໃໝ່",
                                                "ການເຂົ້າສູ່ລະບົບທີ່ຜິດປົກກະຕິ",
                                                "ການເຂົ້າສູ່ລະບົບທີ່ໜ້າສົງໄສ",
                                                "ຄວາມພະຍາຍາມເຂົ້າສູ່ລະບົບຖືກບລັອກ",
                                                "ການພະຍາຍາມເຂົ້າສູ່ລະບົບບໍ່ສຳເລັດ",
                                                "ອຸປະກອນໃໝ່ຖືກເພີ່ມ",
                                                "ໄດ້ເພີ່ມອຸປະກອນໃໝ່",
                                                "ລະຫັດຜ່ານຖືກປ່ຽນ",
                                                "ລະຫັດຜ່ານຂອງທ່ານຖືກປ່ຽນ",
                                                "ລະຫັດຜ່ານໄດ້ຖືກປ່ຽນ",
                                                "ລະຫັດຜ່ານຖືກຕັ້ງຄ່າໃໝ່",
                                                "ທີ່ຢູ່ອີເມວຖືກປ່ຽນ",
                                                "ອີເມວຂອງທ່ານຖືກປ່ຽນ",
                                                "ເບີໂທລະສັບຖືກເພີ່ມ",
                                                "ໄດ້ເພີ່ມເບີໂທລະສັບ",
                                                "ເບີໂທລະສັບຖືກປ່ຽນ",
                                                "ການຢືນຢັນສອງຂັ້ນຕອນຖືກປິດ",
                                                "ການຢືນຢັນສອງຂັ້ນຕອນໄດ້ຖືກປິດ",
                                                "ກະແຈຄວາມປອດໄພຖືກເພີ່ມ",
                                                "ບັນຊີຂອງທ່ານຖືກລະງັບ",
                                                "ບັນຊີຖືກລະງັບ",
                                                "ບັນຊີຂອງທ່ານຖືກລັອກ",
                                                "ບັນຊີຂອງທ່ານຖືກປິດ"};
constexpr std::string_view kRequestPhrases[] = {"ທ່ານໄດ້ຮ້ອງຂໍ", "ໄດ້ຮ້ອງຂໍ",  "ໄດ້ຮັບຄຳຮ້ອງຂໍ", "ເພື່ອເຂົ້າສູ່ລະບົບ",  "ເພື່ອຣີເຊັດ",
                                                "ເພື່ອຕັ້ງຄ່າໃໝ່", "ເພື່ອຢືນຢັນ", "ເພື່ອກວດສອບ",  "ເພື່ອດຳເນີນການຕໍ່", "ເພື່ອລົງທະບຽນ"};

constexpr DigitWord kDigitWords[] = {{"ສູນ", '0'}, {"ໜຶ່ງ", '1'}, {"ນຶ່ງ", '1'}, {"ສອງ", '2'}, {"ສາມ", '3'},
    {"ສີ່", '4'}, {"ຫ້າ", '5'}, {"ຫົກ", '6'}, {"ເຈັດ", '7'}, {"ແປດ", '8'}, {"ເກົ້າ", '9'}};

}  // namespace

constinit const LanguageWords kLao{.tag = "lo",
                                   .code_words = kCodeWords,
                                   .kind_words = kKindWords,
                                   .number_words = kNumberWords,
                                   .code_links = kCodeLinks,
                                   .code_keywords = kCodeKeywords,
                                   .order_keywords = kOrderKeywords,
                                   .link_phrases = kLinkPhrases,
                                   .validity_markers = kValidityMarkers,
                                   .bare_time_units = kBareTimeUnits,
                                   .duration_units = kDurationUnits,
                                   .notice_keywords = kNoticeKeywords,
                                   .request_phrases = kRequestPhrases,
                                   .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
