/*
 * Turns a sender and a text into one sentence to be spoken. The mail notices first reduce the
 * sender to a name without codes, then choose a wording by language and by whether a name is left.
 * The text-message notice looks for a signature in the original message and falls back on the
 * sender. The functions keep no state; sender_name and signature return slices of their argument,
 * so that argument must outlive the result.
 */
#include "domain/spoken/notices.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::domain::spoken {
namespace {

constexpr std::size_t kMailNameCharacters = 80;
constexpr std::size_t kSmsSenderCharacters = 60;
constexpr std::size_t kSmsSentenceCharacters = 10'000;
// Leaves room for the closing words added after the cut: 9,960 characters and the 16 of that
// ending make 9,976, still within the limit.
constexpr std::size_t kSmsSentenceCut = 9'960;
constexpr std::size_t kSignatureMin = 2;
constexpr std::size_t kSignatureMax = 24;

bool is_english(std::string_view language) { return language == "en"; }

// Control characters go first, so they use up none of the character allowance.
std::string cleaned(std::string_view text, std::size_t characters) {
  const std::string without_control = text::remove_control(text);
  return std::string(text::truncate_scalars(without_control, characters));
}

// The sender's display name as a notice introduces the mail with: without
// control characters, at most 80 characters, and without a word of 4 to 10
// digits alone other than a year, which is a code set there rather than a
// name ("482913 Velmora" is introduced as "Velmora").
std::string introduced_name(std::string_view sender) {
  const std::string_view name = sender_name(sender);
  std::string kept;
  for (const std::string_view word : text::split_white_space(name)) {
    if (is_code_in_name(word)) continue;
    if (!kept.empty()) kept.push_back(' ');
    kept.append(word);
  }
  // Shortening comes after the codes are dropped. The other way round, a code lying across the
  // limit could be cut to three digits, which is_code_in_name lets pass, and be spoken in part.
  return cleaned(kept, kMailNameCharacters);
}

}  // namespace

// Works on the ASCII form of each character, collected in `value`, so the length, year and run
// tests below count characters rather than the bytes of the word.
bool is_code_in_name(std::string_view word) {
  std::string value;
  for (const text::Scalar scalar : text::scalars(word)) {
    const char ascii = text::ascii_alnum_of(scalar.value);
    const bool digit = ascii >= '0' && ascii <= '9';
    // One character that maps to neither a digit nor a capital settles it: the word is kept as a
    // name.
    if (!digit && !(ascii >= 'A' && ascii <= 'Z')) return false;
    value.push_back(ascii);
  }
  if (value.size() < 4 || value.size() > 10) return false;
  // Capitals and digits that take turns three times or more ("X7Q2ZK"),
  // as no brand's name and number do ("COVID19", "M365").
  std::size_t runs = 0;
  std::size_t digits = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const bool digit = value[i] >= '0' && value[i] <= '9';
    digits += digit ? 1 : 0;
    // A run starts at the first character and wherever digit and letter change over. "X7Q2ZK" has
    // five runs (X, 7, Q, 2, ZK), "COVID19" and "M365" two each.
    if (i == 0 || digit != (value[i - 1] >= '0' && value[i - 1] <= '9')) ++runs;
  }
  // Reached with at least one letter in the word; capitals alone form a single run and stay a
  // name.
  if (digits < value.size()) return digits > 0 && runs >= 3;
  // Takes 1900 to 2099 as years, so "2027" stays while "2127" and the five digits "20271" count as
  // codes.
  const bool year = value.size() == 4 && (value.starts_with("19") || value.starts_with("20"));
  return !year;
}

std::string_view sender_name(std::string_view sender) {
  const std::size_t open = sender.find('<');
  // The bracket must also close at the end of the sender; a "<" inside an ordinary name does not
  // cut it short.
  if (open != std::string_view::npos && text::trim_end(sender.substr(open + 1)).ends_with('>')) {
    const std::string_view name =
        text::trim_if(text::trim(sender.substr(0, open)), [](char32_t c) { return c == U'"'; });
    // With nothing but quotes or blanks before the bracket, the whole sender is used, brackets
    // included.
    if (!name.empty()) return name;
  }
  return text::trim(sender);
}

std::optional<std::string_view> signature(std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  std::string_view open;
  std::string_view close;
  if (trimmed.starts_with("【")) {
    open = "【";
    close = "】";
  } else if (trimmed.starts_with("[")) {
    open = "[";
    close = "]";
  } else {
    return std::nullopt;
  }
  // The first closing bracket of the same style as the opening one ends the signature; a mixed
  // pair never matches.
  const std::size_t end = trimmed.find(close, open.size());
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view inside = trimmed.substr(open.size(), end - open.size());
  const std::size_t characters = text::scalar_count(inside);
  // Counted in characters, not bytes, and without the brackets: "[OK]" passes with two, "[1]"
  // fails with one and so a numbered list item is no signature.
  if (characters < kSignatureMin || characters > kSignatureMax) return std::nullopt;
  if (inside.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  // The brackets stay in the result, so notices show the name inside them.
  return trimmed.substr(0, end + close.size());
}

namespace {

// The mail notice of `text` from the sender introduced as `name`.
std::string notice_of_name(std::string_view language, std::string_view name, std::string_view text) {
  const std::string_view said = text::trim(text);
  if (is_english(language)) {
    return name.empty() ? fmt::format("An email says: {}", said) : fmt::format("An email signed {} says: {}", name, said);
  }
  return name.empty() ? fmt::format("收到一封邮件，里面说：{}", said)
                      : fmt::format("收到署名 {} 的邮件，里面说：{}", name, said);
}

}  // namespace

std::string mail_notice_in(std::string_view language, std::string_view sender, std::string_view text) {
  return notice_of_name(language, introduced_name(sender), text);
}

std::string mail_fallback_notice(std::string_view language, std::string_view sender, std::string_view fallback) {
  const std::string name = introduced_name(sender);
  // The fallback is recognised by its exact text. Any other wording gets the general English
  // sentence below, and the Chinese fallback itself is never put into an English notice.
  if (is_english(language) && fallback == kAccountMailFallback) {
    if (name.empty()) return "An account or business email needs checking. Check the original email for details.";
    // fmt::runtime leaves the format text unchecked until the call, so a second placeholder in the
    // constant would throw here instead of failing to compile.
    return fmt::format(fmt::runtime(kEnglishAccountMailFallback), name);
  }
  if (is_english(language)) return notice_of_name(language, name, kEnglishMailFallback);
  if (name.empty()) return fmt::format("收到一封邮件。{}", fallback);
  return fmt::format("收到{}发来的邮件。{}", name, fallback);
}

std::string sms_notice_in(std::string_view language, std::string_view message_text, std::string_view sender,
                          std::string_view text) {
  // Read from the original message, since the text to be said may be a summary that no longer
  // starts with the signature.
  const std::optional<std::string_view> signed_by = signature(message_text);
  const std::string from = cleaned(sender, kSmsSenderCharacters);
  const bool has_letter = std::any_of(from.begin(), from.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  const bool has_sender = !text::trim(from).empty();
  const std::string_view said = text::trim(text);
  if (is_english(language)) {
    std::string introduction;
    if (signed_by) {
      introduction = fmt::format(" signed {}", *signed_by);
    } else if (has_letter || has_sender) {
      // English uses one wording for lettered senders and numbers; the Chinese branch below tells
      // them apart. A blank sender gets no introduction.
      introduction = fmt::format(" with sender ID {}", from);
    }
    return fmt::format("A text message{} says: {}", introduction, said);
  }
  std::string introduction;
  if (signed_by) {
    introduction = fmt::format("署名{}的", *signed_by);
  } else if (has_letter) {
    introduction = fmt::format("发送标识为“{}”的", from);
  } else if (has_sender) {
    introduction = fmt::format("发送号码为{}的", from);
  }
  std::string sentence = fmt::format("你收到一条{}短信，里面说：{}", introduction, said);
  // The byte size is a cheap first test. The limit covers the whole sentence, introduction
  // included, not just the message.
  if (sentence.size() > kSmsSentenceCharacters && text::scalar_count(sentence) > kSmsSentenceCharacters) {
    sentence = fmt::format("{}。内容较长，其余部分请查看原文。", text::truncate_scalars(sentence, kSmsSentenceCut));
  }
  return sentence;
}

}  // namespace tovu::domain::spoken
