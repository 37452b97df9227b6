/*
 * Sorts the lines of a mail into footer, critical and ordinary ones, then collects the footer
 * block at its end. `classify` lowers a line once and looks for critical words before anything
 * else, because they suppress the markers and the address rules. `generic_footer_lines` feeds it
 * lines from the bottom up and trusts the block only when enough different markers turn up. The
 * single-line functions apply the same rules without that context.
 */
#include "domain/content/footer.h"

#include <algorithm>
#include <array>
#include <bit>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::domain::content {

namespace {

bool critical_in_lower(std::string_view lower) {
  // English words must match a whole run of letters and digits, so "notice" is not "not" and
  // "residue" is not "due". Chinese is written without spaces between words, so the terms below
  // are matched as substrings instead.
  static constexpr std::array<std::string_view, 16> kWords = {
      "pay",     "due",     "not",      "must",    "never",    "refund",
      "credit",  "unless",  "payment",  "invoice", "expires",  "confirm",
      "changed", "deadline", "approved", "effective"};
  static const text::PatternSet kTerms = {"付款", "支付", "金额", "退款", "积分",
                                          "截止", "期限", "到期", "除非", "不得",
                                          "不要", "必须", "确认", "生效", "变更"};
  std::size_t i = 0;
  while (i < lower.size()) {
    text::Scalar scalar = text::decode_at(lower, i);
    if (!text::is_alphanumeric(scalar.value)) {
      i += scalar.length;
      continue;
    }
    const std::size_t start = i;
    while (i < lower.size()) {
      scalar = text::decode_at(lower, i);
      if (!text::is_alphanumeric(scalar.value)) break;
      i += scalar.length;
    }
    const std::string_view word = lower.substr(start, i - start);
    if (std::ranges::find(kWords, word) != kWords.end()) return true;
  }
  return kTerms.contains_any(lower);
}

std::vector<FooterMarker> markers_in_lower(std::string_view lower) {
  struct Row {
    FooterMarker marker;
    std::array<std::string_view, 4> needles;
  };
  static constexpr std::array<Row, 5> kRows = {{
      {FooterMarker::copyright, {"©", "copyright", "版权所有", ""}},
      {FooterMarker::privacy, {"privacy policy", "[privacy](", "隐私政策", ""}},
      {FooterMarker::terms, {"[terms](", "terms of service", "terms of use", "服务条款"}},
      {FooterMarker::unsubscribe, {"unsubscribe", "退订", "", ""}},
      {FooterMarker::app_store, {"app store", "google play", "", ""}},
  }};
  std::vector<FooterMarker> out;
  for (const Row& row : kRows) {
    for (std::string_view needle : row.needles) {
      if (!needle.empty() && text::contains(lower, needle)) {
        out.push_back(row.marker);
        // One hit settles the row, so a line that says both "unsubscribe" and "退订" yields the
        // marker once.
        break;
      }
    }
  }
  return out;
}

bool all_ascii_digits(std::string_view token) {
  return !token.empty() && std::ranges::all_of(token, [](char c) { return c >= '0' && c <= '9'; });
}

bool has_ascii_digit(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool has_white_space(std::string_view text) {
  for (const text::Scalar scalar : text::scalars(text)) {
    if (text::is_white_space(scalar.value)) return true;
  }
  return false;
}

struct LineFacts {
  bool critical = false;
  bool footer = false;
  std::vector<FooterMarker> markers;
};

LineFacts classify(std::string_view line) {
  LineFacts facts;
  const std::string lower = text::to_lower(line);
  facts.critical = critical_in_lower(lower);
  if (!facts.critical) facts.markers = markers_in_lower(lower);
  // A blank line counts as footer, so empty lines between footer lines do not end the walk in
  // `generic_footer_lines`.
  if (text::trim(line).empty() || !facts.markers.empty()) {
    facts.footer = true;
    return facts;
  }
  const auto tokens = text::split_white_space(lower);
  // A token must equal a street word: "500 Main Street" matches, while "500 Main Street, Floor 4"
  // has the token "street," and does not. That line is caught further down, by its digit and the
  // substring " street".
  if (!facts.critical && !tokens.empty() && all_ascii_digits(tokens.front())) {
    static constexpr std::array<std::string_view, 10> kStreetWords = {
        "st", "rd", "st.", "ave", "rd.", "ave.", "road", "suite", "street", "avenue"};
    for (std::string_view token : tokens) {
      if (std::ranges::find(kStreetWords, token) != kStreetWords.end()) {
        facts.footer = true;
        return facts;
      }
    }
  }
  const std::string_view trimmed = text::trim(line);
  // Critical lines are not excluded here, so a bare link with "pay" in its path comes out as both
  // critical and footer. Callers that must spare critical lines have to test both flags.
  if ((trimmed.starts_with("https://") || trimmed.starts_with("http://")) &&
      !has_white_space(trimmed)) {
    facts.footer = true;
    return facts;
  }
  if (!facts.critical && has_ascii_digit(line)) {
    static const text::PatternSet kAddressTerms = {" street", " avenue", " road", " suite",
                                                   "san francisco", "california", "new york"};
    facts.footer = kAddressTerms.contains_any(lower);
  }
  return facts;
}

}  // namespace

bool is_critical_line(std::string_view line) { return critical_in_lower(text::to_lower(line)); }

// Checks for critical words first, as `classify` does, so "Confirm or unsubscribe" has no marker.
std::vector<FooterMarker> footer_markers(std::string_view line) {
  const std::string lower = text::to_lower(line);
  if (critical_in_lower(lower)) return {};
  return markers_in_lower(lower);
}

bool is_footer_line(std::string_view line) { return classify(line).footer; }

std::set<std::string, std::less<>> generic_footer_lines(std::string_view text) {
  // The lines, bottom first: a line feed at the very end starts no line.
  std::size_t end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;
  std::uint8_t seen = 0;  // bit per marker kind
  std::vector<std::pair<std::string_view, LineFacts>> block;
  if (!text.empty()) {
    for (;;) {
      // At `end` 0 there is nothing left to search, and `end - 1` would wrap around to the largest
      // offset.
      const std::size_t newline = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
      const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
      std::string_view line = text.substr(start, end - start);
      // A line that ends at a line feed loses a carriage return before it.
      if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
      LineFacts facts = classify(line);
      // Before a marker is seen, a critical line is stepped over, so one below the footer does not
      // hide it. After that, a critical line is taken as the mail's own content and ends the
      // block, as an ordinary line does at any point.
      if (facts.critical && seen != 0) break;
      if (!facts.footer && !facts.critical) break;
      for (FooterMarker marker : facts.markers) seen |= static_cast<std::uint8_t>(1u << static_cast<int>(marker));
      block.emplace_back(line, std::move(facts));
      if (newline == std::string_view::npos) break;
      end = newline;
    }
  }
  std::set<std::string, std::less<>> out;
  // Kinds are counted, not lines: three unsubscribe lines are not enough, but a single line with
  // "Privacy Policy" and "Unsubscribe" is.
  if (std::popcount(seen) < 2) return out;
  for (const auto& [line, facts] : block) {
    // Critical lines may be in the block, some with the footer flag set too, and must not be
    // reported as boilerplate.
    if (facts.footer && !facts.critical && !text::trim(line).empty()) {
      out.emplace(text::trim(line));
    }
  }
  return out;
}

}  // namespace tovu::domain::content
