#include "domain/spoken/clauses.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::domain::spoken {
namespace {

enum class Mark { none, clause, sentence };

Mark mark_of(char32_t c) {
  switch (c) {
    case U',': case U';': case U':': case U'，': case U'；': case U'：': case U'、': case U'—': case U'–':
      return Mark::clause;
    case U'.': case U'!': case U'?': case U'。': case U'．': case U'｡': case U'！': case U'？': case U'…':
      return Mark::sentence;
    default:
      return Mark::none;
  }
}

bool is_colon(char32_t c) { return c == U':' || c == U'：'; }

// What a clause that states a condition opens with, in the languages of a
// summary ("If it was not you", "如非本人操作").
constexpr std::string_view kConditions[] = {"if ",  "when ", "unless ", "in case ", "should you", "should this",
                                            "should it", "如果", "如非", "如有", "如需", "如是", "如不是", "若",
                                            "倘若", "假如", "要是", "万一", "萬一"};

bool states_condition(std::string_view clause) {
  const std::string lowered = text::ascii_lower(text::trim(clause));
  std::string_view words = lowered;
  // "and if", "or when": a condition joined to the one before it.
  for (const std::string_view joint : {"and ", "or ", "but "}) {
    if (words.starts_with(joint)) words.remove_prefix(joint.size());
  }
  for (const std::string_view condition : kConditions) {
    if (words.starts_with(condition)) return true;
  }
  return false;
}

// One clause of the text: its words up to `marks`, then its marks and the
// white space after them up to `end`.
struct Piece {
  std::size_t start = 0;
  std::size_t marks = 0;
  std::size_t end = 0;
  Mark mark = Mark::none;  // none: the clause the text ends with, unmarked
  bool colon = false;      // it ends in a colon
  bool dropped = false;
};

// `text` with each aside in brackets that holds `part` left out, with the
// white space before it.
std::string without_asides(std::string_view text, std::string_view part) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t ascii = text.find('(', at);
    const std::size_t wide = text.find("（", at);
    const std::size_t open = std::min(ascii, wide);
    if (open == std::string_view::npos) break;
    const std::string_view close = open == ascii ? ")" : "）";
    const std::size_t closed = text.find(close, open);
    if (closed == std::string_view::npos) break;
    const std::size_t end = closed + close.size();
    if (text.substr(open, end - open).find(part) == std::string_view::npos) {
      out.append(text.substr(at, end - at));
    } else {
      out.append(text::trim_end(text.substr(at, open - at)));
    }
    at = end;
  }
  out.append(text.substr(at));
  return out;
}

std::vector<Piece> pieces_of(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size();) {
    const text::Scalar scalar = text::decode_at(text, at);
    // An en dash parts clauses only between blanks ("Göteborg – om"), never
    // in a range ("10–12").
    const bool range_dash = scalar.value == U'–' &&
                            !(at > 0 && text::is_white_space(text::decode_before(text, at).value) &&
                              at + scalar.length < text.size() &&
                              text::is_white_space(text::decode_at(text, at + scalar.length).value));
    if ((scalar.value != U'\n' && mark_of(scalar.value) == Mark::none) || range_dash) {
      at += scalar.length;
      continue;
    }
    Mark mark = Mark::clause;
    bool wide = false;
    bool colon = false;
    std::size_t end = at;
    for (; end < text.size();) {
      const text::Scalar next = text::decode_at(text, end);
      const Mark next_mark = mark_of(next.value);
      if (next_mark == Mark::none) break;
      if (next_mark == Mark::sentence) mark = Mark::sentence;
      wide = wide || next.value >= 0x80;
      colon = is_colon(next.value);
      end += next.length;
    }
    // An ASCII mark inside a word or number ("10:30", "2.5") is none: one
    // with ASCII on both sides and no white space after it.
    if (end > at && !wide && end < text.size() && !text::is_white_space(text::decode_at(text, end).value) &&
        text::decode_at(text, end).value < 0x80 && (at == 0 || static_cast<unsigned char>(text[at - 1]) < 0x80)) {
      at = end;
      continue;
    }
    for (; end < text.size();) {
      const text::Scalar next = text::decode_at(text, end);
      if (!text::is_white_space(next.value)) break;
      if (next.value == U'\n') mark = Mark::sentence;
      end += next.length;
    }
    pieces.push_back({start, at, end, mark, colon && mark == Mark::clause});
    start = at = end;
  }
  if (start < text.size()) pieces.push_back({start, text.size(), text.size()});
  return pieces;
}

}  // namespace

std::string without_clauses_holding(std::string_view text, std::string_view part) {
  if (part.empty() || text.find(part) == std::string_view::npos) return std::string(text::trim(text));
  const std::string kept_asides = without_asides(text, part);
  const std::string_view rest = kept_asides;
  std::vector<Piece> pieces = pieces_of(rest);
  for (std::size_t at = rest.find(part); at != std::string_view::npos; at = rest.find(part, at + part.size())) {
    for (Piece& piece : pieces) {
      if (piece.start < at + part.size() && at < piece.end) piece.dropped = true;
    }
  }
  for (std::size_t i = pieces.size(); i-- > 1;) {
    if (pieces[i].dropped && pieces[i - 1].colon) pieces[i - 1].dropped = true;
  }
  const auto words_of = [&](const Piece& piece) { return rest.substr(piece.start, piece.marks - piece.start); };
  // A condition goes with what it conditions: the clause after it in its
  // sentence, or the one before it when it ends the sentence.
  for (std::size_t first = 0; first < pieces.size();) {
    std::size_t last = first;
    while (last + 1 < pieces.size() && pieces[last].mark != Mark::sentence) ++last;
    for (std::size_t i = first; i <= last; ++i) {
      if (pieces[i].dropped || !states_condition(words_of(pieces[i]))) continue;
      std::size_t target = i + 1;
      for (; target <= last; ++target) {
        if (!states_condition(words_of(pieces[target]))) break;
      }
      if (target > last) target = i > first ? i - 1 : i;
      if (pieces[target].dropped) pieces[i].dropped = true;
    }
    first = last + 1;
  }

  std::string out;
  const auto whole = [&](const Piece& piece) { out.append(rest.substr(piece.start, piece.end - piece.start)); };
  std::size_t first = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].mark != Mark::sentence && i + 1 < pieces.size()) continue;
    // The sentence of pieces first..i.
    const Piece& last = pieces[i];
    std::optional<std::size_t> last_kept;
    for (std::size_t j = first; j <= i; ++j) {
      if (!pieces[j].dropped) last_kept = j;
    }
    if (last_kept) {
      for (std::size_t j = first; j < *last_kept; ++j) {
        if (!pieces[j].dropped) whole(pieces[j]);
      }
      const Piece& kept = pieces[*last_kept];
      if (!last.dropped) {
        whole(kept);
      } else {
        // The sentence ends where its last clause did.
        out.append(text::trim_end(rest.substr(kept.start, kept.marks - kept.start)));
        if (last.mark == Mark::sentence) out.append(rest.substr(last.marks, last.end - last.marks));
      }
    }
    first = i + 1;
  }
  return std::string(text::trim(out));
}

std::vector<std::vector<std::string_view>> sentences_of(std::string_view text) {
  std::vector<std::vector<std::string_view>> sentences(1);
  const std::vector<Piece> pieces = pieces_of(text);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    sentences.back().push_back(text::trim(text.substr(piece.start, piece.marks - piece.start)));
    if (piece.mark == Mark::sentence && i + 1 < pieces.size()) sentences.emplace_back();
  }
  if (sentences.back().empty()) sentences.pop_back();
  return sentences;
}

}  // namespace tovu::domain::spoken
