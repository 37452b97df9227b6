// Korean.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"코드"};
constexpr std::string_view kKindWords[] = {"할인", "쿠폰",   "프로모션", "추천", "초대", "우편",
                                           "주문", "운송장", "추적",     "고객", "선물", "상품",
                                           "예약", "오류",   "에러",     "바",   "qr",   "이벤트"};
constexpr std::string_view kNumberWords[] = {"전화", "전화번호", "휴대폰", "휴대전화", "핸드폰", "연락처", "팩스"};
constexpr std::string_view kCodeLinks[] = {"는", "은"};
constexpr std::string_view kCodeKeywords[] = {"인증번호",  "인증 번호", "인증코드",  "인증 코드",      "확인코드",
                                              "확인 코드", "보안코드",  "보안 코드", "일회용 비밀번호"};
constexpr std::string_view kOrderKeywords[] = {"주문번호", "주문 번호", "송장번호"};
constexpr std::string_view kValidityMarkers[] = {"유효", "만료"};
constexpr std::string_view kBareTimeUnits[] = {"분", "초"};
constexpr DurationUnit kDurationUnits[] = {{"분", 60}, {"초", 1}, {"시간", 3600}};
constexpr std::string_view kNoticeKeywords[] = {"계정에 로그인했습니다",
                                                "계정에 로그인되었습니다",
                                                "로그인이 감지",
                                                "로그인이 확인되었습니다",
                                                "비정상적인 로그인",
                                                "의심스러운 로그인",
                                                "로그인 시도가 차단",
                                                "로그인 시도를 차단",
                                                "실패한 로그인 시도",
                                                "로그인 시도가 실패",
                                                "새 기기가 추가",
                                                "새로운 기기가 등록",
                                                "새 기기가 등록",
                                                "기기가 등록되었습니다",
                                                "비밀번호가 변경되었습니다",
                                                "비밀번호가 변경됐습니다",
                                                "비밀번호 변경 완료",
                                                "비밀번호가 재설정되었습니다",
                                                "비밀번호가 재설정됐습니다",
                                                "비밀번호 재설정 완료",
                                                "이메일 주소가 변경되었습니다",
                                                "이메일이 변경되었습니다",
                                                "이메일 주소 변경 완료",
                                                "전화번호가 추가되었습니다",
                                                "휴대폰 번호가 추가되었습니다",
                                                "휴대전화 번호가 추가되었습니다",
                                                "전화번호가 변경되었습니다",
                                                "휴대폰 번호가 변경되었습니다",
                                                "휴대전화 번호가 변경되었습니다",
                                                "2단계 인증이 해제",
                                                "2단계 인증이 비활성화",
                                                "2단계 인증이 꺼졌",
                                                "2단계 인증 해제",
                                                "이중 인증이 해제",
                                                "이중 인증이 비활성화",
                                                "2단계 인증이 설정되었습니다",
                                                "보안 키가 추가",
                                                "보안 키가 등록",
                                                "패스키가 추가",
                                                "패스키가 등록되었습니다",
                                                "계정이 정지되었습니다",
                                                "계정이 일시 정지",
                                                "계정이 잠겼습니다",
                                                "계정이 잠금 처리",
                                                "계정이 비활성화되었습니다",
                                                "계정이 차단되었습니다",
                                                "계정이 일시적으로",
                                                "새로운 기기에서 로그인했습니다",
                                                "새 기기에서 로그인했습니다",
                                                "새로운 기기에서 로그인되었습니다",
                                                "새 기기에서 로그인되었습니다",
                                                "2단계 인증이 삭제",
    "접근 권한이 부여되었습니다",
    "액세스 권한이 부여되었습니다"};
constexpr std::string_view kRequestPhrases[] = {
    "요청하셨습니다", "요청하신",      "요청이 접수",      "요청을 받았",      "요청을 접수",  "로그인하려면",
    "로그인하시려면", "로그인을 위해", "인증을 완료",      "가입을 완료",      "재설정하려면", "재설정을 요청",
    "확인하려면",     "계속하려면",    "이 이메일 주소로", "요청이 있었습니다"};

constexpr DigitWord kDigitWords[] = {{"영", '0'}, {"공", '0'}, {"일", '1'}, {"이", '2'}, {"삼", '3'}, {"사", '4'},
    {"오", '5'}, {"육", '6'}, {"칠", '7'}, {"팔", '8'}, {"구", '9'}};

constexpr std::string_view kSecretLabels[] = {"pin 번호", "임시 비밀번호"};

constexpr std::string_view kEventSubjects[] = {"비밀번호", "이메일 주소", "전화번호", "휴대폰 번호", "휴대전화 번호", "2단계 인증", "보안 키",
                                               "패스키",
    "복구 이메일",
    "복구 전화번호"};
constexpr std::string_view kEventVerbs[] = {"변경되었습니다", "변경됐습니다", "재설정되었습니다", "재설정됐습니다", "초기화되었습니다", "업데이트되었습니다",
                                            "삭제되었습니다", "제거되었습니다", "추가되었습니다", "해제되었습니다", "비활성화되었습니다"};
constexpr std::string_view kEventConditions[] = {"만약", "경우", "후에", "다음에"};

constexpr std::string_view kCurrencyWords[] = {"원"};

constexpr std::string_view kPaymentEvents[] = {"환불", "거절"};

constexpr std::string_view kQuestionWords[] = {"습니까", "었나요", "였나요"};

}  // namespace

constinit const LanguageWords kKorean{.tag = "ko",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .secret_labels = kSecretLabels,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits,
                                      .currency_words = kCurrencyWords,
                                      .payment_events = kPaymentEvents,
                                      .notice_keywords = kNoticeKeywords,
                                      .event_subjects = kEventSubjects,
                                      .event_verbs = kEventVerbs,
                                      .event_conditions = kEventConditions,
                                      .question_words = kQuestionWords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
