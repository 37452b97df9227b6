// Korean.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"코드"};
constexpr std::string_view kKindWords[] = {"할인", "쿠폰",   "프로모션", "추천", "초대", "우편",
                                           "주문", "운송장", "추적",     "고객", "선물", "상품",
                                           "예약", "오류",   "에러",     "바",   "qr",   "이벤트"};
constexpr std::string_view kCodeLinks[] = {"는", "은"};

}  // namespace

constinit const LanguageWords kKorean{"ko", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
