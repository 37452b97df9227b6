// Vietnamese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"mã"};
constexpr std::string_view kKindWords[] = {"đơn",    "giảm", "khuyến", "vận",  "bưu", "quà", "phiếu",
                                           "sản",    "đặt",  "lỗi",    "theo", "tra", "ưu",  "voucher",
                                           "coupon", "giới", "mời",    "tham", "hàng"};
constexpr std::string_view kCodeLinks[] = {"là", "của", "bạn", "anh", "chị", "em", "ông", "bà", "quý", "khách"};

}  // namespace

constinit const LanguageWords kVietnamese{"vi", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
