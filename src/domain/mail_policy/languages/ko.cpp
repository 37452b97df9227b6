// Korean.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"코드"};
constexpr std::string_view kKindWords[] = {"할인", "쿠폰",   "프로모션", "추천", "초대", "우편",
                                           "주문", "운송장", "추적",     "고객", "선물", "상품",
                                           "예약", "오류",   "에러",     "바",   "qr",   "이벤트"};
constexpr std::string_view kCodeLinks[] = {"는", "은"};
constexpr std::string_view kCodeKeywords[] = {"인증번호",  "인증 번호", "인증코드",  "인증 코드",      "확인코드",
                                              "확인 코드", "보안코드",  "보안 코드", "일회용 비밀번호"};
constexpr std::string_view kOrderKeywords[] = {"주문번호", "주문 번호", "송장번호"};
constexpr std::string_view kValidityMarkers[] = {"유효", "만료"};
constexpr std::string_view kBareTimeUnits[] = {"분", "초"};
constexpr DurationUnit kDurationUnits[] = {{"분", 60}, {"초", 1}, {"시간", 3600}};

}  // namespace

constinit const LanguageWords kKorean{.tag = "ko",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
