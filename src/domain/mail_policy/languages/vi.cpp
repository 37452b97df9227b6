// Vietnamese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Supplies the Vietnamese vocabulary as constant tables, gathered into kVietnamese at the end.
// Vietnamese does not inflect but writes a space between syllables, so single-word lists hold
// syllables while phrase lists hold full expressions. Tone and vowel marks are part of the
// spelling, and some phrases are repeated without them. An accented letter can be encoded as one
// code point or as a base letter with combining marks, so input must use the same form as these
// literals to compare equal.
constexpr std::string_view kCodeWords[] = {"mã"};
// Mostly the first syllable of a longer term, the one that directly follows "mã": "giảm" from "mã
// giảm giá" (discount code), "khuyến" from "khuyến mãi" (promotion).
constexpr std::string_view kKindWords[] = {"đơn",    "giảm", "khuyến", "vận",  "bưu", "quà", "phiếu",
                                           "sản",    "đặt",  "lỗi",    "theo", "tra", "ưu",  "voucher",
                                           "coupon", "giới", "mời",    "tham", "hàng"};
// "thoại" is the second syllable of "điện thoại" (telephone), the one that stands next to the
// number.
constexpr std::string_view kNumberWords[] = {"thoại", "sđt", "hotline", "gọi", "fax"};
// Syllables that may stand between the code word and the number, including forms of address. In
// "mã của quý khách là 123456" the words "của", "quý", "khách" and "là" are all in this list, so a
// word-by-word walk reaches the number.
constexpr std::string_view kCodeLinks[] = {"là", "của", "bạn", "anh", "chị", "em", "ông", "bà", "quý", "khách"};
// The last five entries repeat the first five without marks, as in messages typed or sent in plain
// ASCII.
constexpr std::string_view kCodeKeywords[] = {"mã xác minh",  "mã xác thực", "mã xác nhận",      "mã bảo mật",
                                              "mã đăng nhập", "mã otp",      "mật khẩu một lần", "ma xac minh",
                                              "ma xac thuc",  "ma xac nhan", "ma bao mat",       "ma dang nhap"};
// Several of these start with "mã", the code word itself, so "mã đơn hàng 123456" names an order
// and not a sign-in code. The longer phrase has to decide.
constexpr std::string_view kOrderKeywords[] = {"mã đơn hàng", "số đơn hàng", "mã vận đơn", "số hóa đơn", "mã hóa đơn"};
// "là" (is) also works with the number first, as in "123456 là mã xác minh"; kCodeLinks holds it
// for the opposite order.
constexpr std::string_view kLinkPhrases[] = {"là"};
constexpr std::string_view kValidityMarkers[] = {"hiệu lực", "hết hạn"};
constexpr std::string_view kBareTimeUnits[] = {"phút", "giây"};
// Seconds per unit, so seconds themselves have factor 1: "90 giây" gives 90, "5 phút" gives 300,
// and "24 giờ" gives 24 * 3600 = 86400, the same as "1 ngày".
constexpr DurationUnit kDurationUnits[] = {{"phút", 60}, {"giây", 1}, {"giờ", 3600}, {"ngày", 86400}};
// The passive is formed with "được" (neutral) or "bị" (unwelcome), so "đã được tắt" and "đã bị
// tắt" are both listed. "khóa" and "khoá" are two accepted placements of the same tone mark, as
// are "hóa" and "hoá". "của bạn" (your) may come between noun and verb and breaks a contiguous
// match, hence the longer twins.
constexpr std::string_view kNoticeKeywords[] = {"phát hiện đăng nhập mới",
                                                "đã đăng nhập vào tài khoản",
                                                "đã được đăng nhập",
                                                "đăng nhập bất thường",
                                                "hoạt động đăng nhập bất thường",
                                                "đăng nhập đáng ngờ",
                                                "lần đăng nhập đáng ngờ",
                                                "đã chặn một lần đăng nhập",
                                                "đã chặn lần đăng nhập",
                                                "nỗ lực đăng nhập bị chặn",
                                                "lần đăng nhập không thành công",
                                                "đăng nhập thất bại",
                                                "thiết bị mới đã được thêm",
                                                "đã thêm thiết bị mới",
                                                "mật khẩu đã được thay đổi",
                                                "mật khẩu của bạn đã được thay đổi",
                                                "mật khẩu đã thay đổi",
                                                "đã thay đổi mật khẩu",
                                                "mật khẩu đã được đặt lại",
                                                "mật khẩu đã được cập nhật",
                                                "mat khau da duoc thay doi",
                                                "địa chỉ email đã được thay đổi",
                                                "email đã được thay đổi",
                                                "địa chỉ email đã thay đổi",
                                                "đã thêm số điện thoại",
                                                "số điện thoại đã được thêm",
                                                "số điện thoại đã được thay đổi",
                                                "xác minh hai bước đã bị tắt",
                                                "xác minh hai bước đã được tắt",
                                                "xác thực hai yếu tố đã bị tắt",
                                                "xác thực hai yếu tố đã được tắt",
                                                "đã tắt xác minh hai bước",
                                                "đã tắt xác thực hai yếu tố",
                                                "khóa bảo mật đã được thêm",
                                                "đã thêm khóa bảo mật",
                                                "đã thêm khóa truy cập",
                                                "tài khoản của bạn đã bị khóa",
                                                "tài khoản đã bị khóa",
                                                "tài khoản đã bị khoá",
                                                "tài khoản đã bị tạm ngưng",
                                                "tài khoản của bạn đã bị tạm ngưng",
                                                "tài khoản đã bị vô hiệu hóa",
                                                "tài khoản đã bị vô hiệu hoá",
                                                "tài khoản đã bị đình chỉ",
                                                "tài khoản đã bị tạm khóa",
                                                "tài khoản đã bị tạm khoá",
                                                "lần đăng nhập mới vào",
                                                "lần đăng nhập mới từ",
                                                "phát hiện lần đăng nhập mới"};
// "để" introduces a purpose, as in "để đăng nhập" (to sign in); the phrases with "yêu cầu" speak
// of a request made or received.
constexpr std::string_view kRequestPhrases[] = {"bạn đã yêu cầu", "đã yêu cầu",  "nhận được yêu cầu", "có yêu cầu",
                                                "để đăng nhập",   "để đặt lại",  "để xác minh",       "để xác nhận",
                                                "để tiếp tục",    "để hoàn tất", "để đăng ký"};

// Several of these are everyday words too: "không" also means "not", "năm" also means "year", and
// "hai" occurs in "xác minh hai bước" (two-step verification). "ba" (3) differs from the form of
// address "bà" in kCodeLinks only by its tone mark, so removing marks before the lookup would
// merge them.
constexpr DigitWord kDigitWords[] = {{"không", '0'}, {"một", '1'}, {"hai", '2'}, {"ba", '3'}, {"bốn", '4'},
    {"năm", '5'}, {"sáu", '6'}, {"bảy", '7'}, {"tám", '8'}, {"chín", '9'}};

}  // namespace

// The address of each array is a constant, because the arrays have static storage; that is what
// lets constinit accept this object. Fields left out, such as secret_labels and the event_* lists,
// keep their defaults.
constinit const LanguageWords kVietnamese{.tag = "vi",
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
