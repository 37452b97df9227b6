// Vietnamese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"mã"};
constexpr std::string_view kKindWords[] = {"đơn",    "giảm", "khuyến", "vận",  "bưu", "quà", "phiếu",
                                           "sản",    "đặt",  "lỗi",    "theo", "tra", "ưu",  "voucher",
                                           "coupon", "giới", "mời",    "tham", "hàng"};
constexpr std::string_view kCodeLinks[] = {"là", "của", "bạn", "anh", "chị", "em", "ông", "bà", "quý", "khách"};
constexpr std::string_view kCodeKeywords[] = {"mã xác minh",  "mã xác thực", "mã xác nhận",     "mã bảo mật",
                                              "mã đăng nhập", "mã otp",      "mật khẩu một lần"};
constexpr std::string_view kOrderKeywords[] = {"mã đơn hàng", "số đơn hàng", "mã vận đơn", "số hóa đơn", "mã hóa đơn"};
constexpr std::string_view kLinkPhrases[] = {"là"};
constexpr std::string_view kValidityMarkers[] = {"hiệu lực", "hết hạn"};
constexpr std::string_view kBareTimeUnits[] = {"phút", "giây"};
constexpr DurationUnit kDurationUnits[] = {{"phút", 60}, {"giây", 1}, {"giờ", 3600}, {"ngày", 86400}};

}  // namespace

constinit const LanguageWords kVietnamese{.tag = "vi",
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
