// The length rule of every text the service speaks: not blank, and at most
// 1,200 characters as given (trailing blanks count). Callers refuse to speak
// or store a text that fails and keep the message as received.
#ifndef TOVU_DOMAIN_SPOKEN_LENGTH_H_
#define TOVU_DOMAIN_SPOKEN_LENGTH_H_

#include <cstddef>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::spoken {

inline constexpr std::size_t kMaxSpokenCharacters = 1200;
inline constexpr std::string_view kTooLongOrEmpty = "摘要需要精简或分段，原始消息已保留";

// Fails with kTooLongOrEmpty.
Result<void> validate_length(std::string_view text);

}  // namespace tovu::domain::spoken

#endif  // TOVU_DOMAIN_SPOKEN_LENGTH_H_
