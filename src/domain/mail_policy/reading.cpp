#include "domain/mail_policy/reading.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/code_words.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/framing.h"
#include "domain/mail_policy/labelled_code.h"
#include "domain/mail_policy/language_words.h"
#include "domain/mail_policy/notice.h"
#include "domain/mail_policy/withheld.h"
#include "domain/spoken/clauses.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::mail_policy {

struct ReadTexts {
  MailMessage message;
  std::string text;     // subject, line feed, body
  std::string content;  // the same offsets, the framing blanked
  // What a quote of the AI service may quote: subject, sender, date and
  // body joined by line feeds, and where the body starts in it.
  std::string source;
  std::size_t body_in_source = 0;
  CodeText prepared;          // of `text`
  CodeText prepared_content;  // of `content`
};

namespace {

constexpr std::size_t kMaxEvidenceCharacters = 400;

bool has_digit(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t line_start(std::string_view text, std::size_t at) {
  const std::size_t feed = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  return feed == std::string_view::npos ? 0 : feed + 1;
}

std::size_t line_end(std::string_view text, std::size_t at) {
  const std::size_t feed = text.find('\n', at);
  return feed == std::string_view::npos ? text.size() : feed;
}

bool blank_between(std::string_view text, std::size_t from, std::size_t to) {
  return text::trim(text.substr(from, to - from)).empty();
}

bool has_lead_paragraph(const ReadTexts& texts, const std::vector<std::string>& codes) {
  if (codes.empty()) return false;
  const std::size_t body_start = texts.message.subject.size() + 1;
  const CodePlace place =
      code_place(texts.message.body, texts.content.substr(std::min(body_start, texts.content.size())), codes);
  if (!place.in_body || place.alone) return false;
  const std::string_view content = place.content;
  for (std::size_t start = 0; start < place.paragraph_start;) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos || end > place.paragraph_start) end = place.paragraph_start;
    const std::string_view line = content.substr(start, end - start);
    if (is_substantial(line) && !speaks_of_code(line)) return true;
    start = end + 1;
  }
  return false;
}

// Whether a character parts the clauses of a text: a clause or sentence
// mark of either script, or a line feed.
bool parts_clauses(char32_t c) {
  switch (c) {
    case U',': case U';': case U':': case U'，': case U'；': case U'：': case U'、': case U'—': case U'.': case U'!':
    case U'?': case U'。': case U'！': case U'？': case U'\n': case U'।':
      return true;
    default:
      return false;
  }
}

// Whether digits written in groups are shaped as a phone number or a date
// rather than a code: three groups or more ("213 456 789", "2027-03-04").
// A code is written in two at most ("615 092", "7304-1958"), or read out
// digit by digit or in pairs, spaced evenly ("4 8 2 9 1 3", "48 29 13").
bool is_phone_or_date_shape(std::string_view spelled) {
  std::size_t separators = 0;
  bool spaces_only = true;
  std::vector<std::size_t> groups(1, 0);
  for (std::size_t at = 0; at < spelled.size();) {
    const text::Scalar scalar = text::decode_at(spelled, at);
    const GroupSeparator separator = group_separator(scalar.value);
    if (separator != GroupSeparator::kNone) {
      // A run of separators parts two groups once ("4 8 2  9 1 3", "482 - 913").
      spaces_only = spaces_only && separator == GroupSeparator::kSpace;
      if (groups.back() > 0) {
        ++separators;
        groups.push_back(0);
      }
    } else {
      ++groups.back();
    }
    at += scalar.length;
  }
  if (separators < 2) return false;
  const std::size_t size = groups.front();
  const bool even = std::all_of(groups.begin(), groups.end(), [&](std::size_t g) { return g == size; });
  const std::size_t digits = size * groups.size();
  const bool read_out = spaces_only && even && ((size == 1 && digits >= 4 && digits <= 8) || (size == 2 && digits == 6));
  return !read_out;
}

// The candidate the mail gives itself: its one code-like code, with the
// line that holds it (and the line above, where it stands alone on its
// own; the stretch around it, where the line is long) for evidence.
std::optional<CodeCandidate> own_candidate(const MailReading& mail) {
  if (mail.codes.size() != 1) return std::nullopt;
  const std::string_view text = text_of(mail);
  const std::vector<TextSpan> spans = code_spans(text, mail.codes);
  if (spans.empty()) return std::nullopt;
  const std::size_t at = spans.front().offset;
  std::size_t start = line_start(text, at);
  const std::size_t end = line_end(text, at);
  if (text::trim(text.substr(start, end - start)).size() == spans.front().length) {
    // The line above, a blank line between allowed.
    std::size_t above = start;
    for (int lines = 0; lines < 2 && above > 0; ++lines) {
      above = line_start(text, above - 1);
      if (!blank_between(text, above, start)) break;
    }
    start = above;
  }
  std::size_t from = at;
  for (std::size_t seen = 0; seen < 280 && from > start; ++seen) from = text::decode_before(text, from).offset;
  std::size_t to = at + spans.front().length;
  for (std::size_t seen = 0; seen < 100 && to < end; ++seen) to += text::decode_at(text, to).length;
  CodeCandidate candidate;
  candidate.code = mail.codes.front();
  candidate.evidence = std::string(text::trim(text.substr(from, to - from)));
  if (!grounds(mail, candidate)) return std::nullopt;
  return candidate;
}

// Whether the stretch at [offset, offset + length) of the folded text is a
// code the text labels: by a code keyword, or by the word for a code where
// no order keyword names it.
bool labelled_here(const CodeText& text, std::size_t offset, std::size_t length) {
  return is_labelled_code(text, offset, length) ||
         (named_by_code_word(text, offset, length) && !is_order_number(text, offset, length));
}

// Whether the text calls the number at [offset, offset + length) of the
// folded text another kind of number than a code: an order, invoice or
// tracking number, or a kind named right before it; with `in_sentence`,
// also a kind its sentence names or a share or price it tells.
bool names_other_kind(const CodeText& text, std::size_t offset, std::size_t length, bool in_sentence) {
  if (is_order_number(text, offset, length) || kind_named_right_before(text, offset)) return true;
  return in_sentence &&
         (sentence_names_kind(text, offset, length) || sentence_tells_price(text, offset, length));
}

// The bounds of the sentence around [offset, offset + length) of the folded
// text, within its line and at most 240 bytes either side.
std::pair<std::size_t, std::size_t> sentence_around(std::string_view t, std::size_t offset, std::size_t length) {
  constexpr std::size_t kReach = 240;
  const auto ends_sentence = [](char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == U'。' || c == U'！' || c == U'？' || c == U'\n' || c == U';' ||
           c == U'；';
  };
  std::size_t from = offset;
  while (from > 0 && offset - from < kReach) {
    const text::Scalar scalar = text::decode_before(t, from);
    // A full stop ends a sentence only before white space ("1.5" does not).
    if (ends_sentence(scalar.value) && (scalar.value != U'.' || from >= t.size() ||
                                        text::is_white_space(text::decode_at(t, from).value))) {
      break;
    }
    from = scalar.offset;
  }
  std::size_t to = offset + length;
  while (to < t.size() && to - offset < kReach) {
    const text::Scalar scalar = text::decode_at(t, to);
    if (ends_sentence(scalar.value) && (scalar.value != U'.' || to + 1 >= t.size() ||
                                        text::is_white_space(text::decode_at(t, to + 1).value))) {
      break;
    }
    to += scalar.length;
  }
  return {from, to};
}

// Where the mail text writes a code as a number of its own: a token of its
// value, or digit groups that spell it ("846 251", "583\u200B014"), not a
// piece of a longer number nor a date; in the text as written and in the
// folded text.
struct Written {
  std::size_t start = 0, end = 0;     // as written
  std::size_t offset = 0, length = 0;  // folded
  std::size_t lines_end = 0;           // of the lines that quote it
};

// Whether the token at [start, end) of `text` stands alone on its line in a
// list: the next or the last line that is not blank holds nothing but one
// token of the same shape ("4829 1735" among backup codes).
bool in_list_of_codes(std::string_view text, std::size_t start, std::size_t end) {
  const std::size_t from = line_start(text, start);
  const std::size_t to = line_end(text, start);
  if (!blank_between(text, from, start) || !blank_between(text, end, to)) return false;
  const auto shape = [](std::string_view token) {
    std::string out;
    for (const char c : text::trim(token)) {
      out.push_back(c >= '0' && c <= '9' ? '9' : ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? 'a' : c);
    }
    return out;
  };
  const std::string own = shape(text.substr(start, end - start));
  // The line beside, a blank line between allowed.
  const auto beside = [&](bool below) -> std::string_view {
    std::size_t at = below ? to : from;
    for (int lines = 0; lines < 2; ++lines) {
      if (below ? at >= text.size() : at == 0) return {};
      const std::size_t next_from = below ? at + 1 : line_start(text, at - 1);
      const std::size_t next_to = below ? line_end(text, at + 1) : at - 1;
      const std::string_view line = text::trim(text.substr(next_from, next_to - next_from));
      if (!line.empty()) return line;
      at = below ? next_to : next_from;
    }
    return {};
  };
  for (const bool below : {true, false}) {
    const std::string_view line = beside(below);
    if (!line.empty() && shape(line) == own) return true;
  }
  return false;
}

std::vector<Written> written_as_code(const MailReading& mail, const std::string& code) {
  const std::string_view text = mail.texts->text;
  const CodeText& prepared = mail.texts->prepared;
  const bool digits = std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::vector<Written> out;
  for (const TextSpan& span : code_spans(text, {code})) {
    const std::size_t end = span.offset + span.length;
    const std::string_view spelled = text.substr(span.offset, span.length);
    // Said in words ("five five one…") is no writing of it, nor a date.
    if (digits && std::any_of(spelled.begin(), spelled.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }) &&
        !std::any_of(spelled.begin(), spelled.end(), [](char c) { return c == '&'; })) {
      continue;
    }
    // Three groups or more are a phone number or a date, unless a label
    // right before them joins them into one code ("Your sign-in code: 48 29
    // 13", "7 3 0 5 1 8" alone under its label).
    const auto token = std::lower_bound(
        prepared.tokens.begin(), prepared.tokens.end(), span.offset,
        [](const CodeToken& each, std::size_t offset) { return each.source_offset < offset; });
    const bool joined = token != prepared.tokens.end() && token->source_offset == span.offset &&
                        token->source_length == span.length && token->value == code;
    if (!joined && is_phone_or_date_shape(spelled)) continue;
    // A piece of a longer run of letters and digits is none; letters of a
    // script without capitals part words from codes ("验证码482913").
    const auto joins = [](char32_t c) {
      return text::ascii_alnum_of(c) != '\0' || text::is_lower_case(c) || text::is_upper_case(c);
    };
    if ((span.offset > 0 && joins(text::decode_before(text, span.offset).value)) ||
        (end < text.size() && joins(text::decode_at(text, end).value))) {
      continue;
    }
    // Groups that run on in more groups ("551 224 301 234") are a longer
    // number.
    const bool grouped = std::any_of(spelled.begin(), spelled.end(), [](char c) { return c == ' ' || c == '-'; });
    const auto group_digit = [&](std::size_t at, bool forward) {
      if (forward ? at >= text.size() : at == 0) return false;
      const text::Scalar mark = forward ? text::decode_at(text, at) : text::decode_before(text, at);
      if (group_separator(mark.value) == GroupSeparator::kNone) return false;
      const std::size_t next = forward ? at + mark.length : mark.offset;
      if (forward ? next >= text.size() : next == 0) return false;
      const text::Scalar digit = forward ? text::decode_at(text, next) : text::decode_before(text, next);
      return digit.value >= U'0' && digit.value <= U'9';
    };
    if (grouped && (group_digit(end, true) || group_digit(span.offset, false))) continue;
    Written written;
    written.start = span.offset;
    written.end = end;
    written.offset = prepared.folded.folded_offset(span.offset);
    written.length = prepared.folded.folded_offset(end) - written.offset;
    out.push_back(written);
  }
  return out;
}

}  // namespace

MailReading read_mail(const MailMessage& message) {
  auto texts = std::make_shared<ReadTexts>();
  texts->message = message;
  texts->text = mail_text(message);
  texts->content = without_sender_name(mail_content(message), spoken::sender_name(message.from));
  texts->source = message.subject + "\n" + message.from + "\n" + message.date + "\n";
  texts->body_in_source = texts->source.size();
  texts->source += message.body;
  texts->prepared = prepare_code_text(texts->text);

  texts->prepared_content = prepare_code_text(texts->content);
  MailReading mail;
  const CodeText& content = texts->prepared_content;
  for (TextCode& code : text_codes_of(content, false)) {
    if (code.by_keyword) mail.keyword_codes.push_back(code.value);
    mail.codes.push_back(std::move(code.value));
  }
  // A code the word for a code names in a sentence that asks for it
  // ("Enter code 207461 to sign in") is labelled as plainly as a code
  // keyword labels one: the mail's decisive words.
  for (const CodeToken& token : content.tokens) {
    if (!token.code_like || std::find(mail.codes.begin(), mail.codes.end(), token.value) == mail.codes.end() ||
        std::find(mail.keyword_codes.begin(), mail.keyword_codes.end(), token.value) != mail.keyword_codes.end()) {
      continue;
    }
    if (asked_for_in_sentence(content, token.offset, token.length)) mail.keyword_codes.push_back(token.value);
  }
  mail.codes_of_a_kind = mail.keyword_codes.empty() && names_codes_of_a_kind(content);
  mail.tells_price = tells_price(content.folded.text);
  mail.reports_event = has_substantive_notice(texts->content);
  mail.texts = std::move(texts);
  mail.own_candidate = own_candidate(mail);
  return mail;
}

const MailMessage& message_of(const MailReading& mail) { return mail.texts->message; }
std::string_view text_of(const MailReading& mail) { return mail.texts->text; }
std::string_view content_of(const MailReading& mail) { return mail.texts->content; }

namespace {

// Whether a number of the mail is a discount's: letters and digits, in a
// mail that tells a share or a price, with a share or a price where the
// mail writes it (code_words.h discount_beside); a price elsewhere in the
// mail is what a payment or a plan costs.
bool discount_of(const MailReading& mail, std::string_view value) {
  if (!mail.tells_price) return false;
  const CodeText& prepared = mail.texts->prepared;
  return std::any_of(prepared.tokens.begin(), prepared.tokens.end(), [&](const CodeToken& token) {
    return token.value == value && discount_beside(prepared, token.offset, token.length);
  });
}

}  // namespace

bool holds(const MailReading& mail, std::string_view code) {
  const std::optional<std::string> value = code_value(code);
  if (!value || mail.codes_of_a_kind || discount_of(mail, *value)) return false;
  const CodeText& prepared = mail.texts->prepared;
  const std::string_view text = mail.texts->text;
  if (holds_token(prepared, *value, false)) return true;
  // Digits the mail writes in groups that no label joins into one token
  // ("Via konfirmkodo estas 903 527."): held where they stand so, unless
  // their kind is named where the mail writes them, anywhere.
  const bool a_token = std::any_of(prepared.tokens.begin(), prepared.tokens.end(),
                                   [&](const CodeToken& token) { return token.value == *value; });
  if (a_token || !std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  bool written = false;
  for (const TextSpan& span : code_spans(text, {*value})) {
    const std::size_t end = span.offset + span.length;
    // A date or a time written in groups ("2027-03-04") is none.
    const std::string_view spelled = text.substr(span.offset, span.length);
    if (is_phone_or_date_shape(spelled)) continue;
    const bool within_longer =
        (span.offset > 0 && text::is_alphanumeric(text::decode_before(text, span.offset).value)) ||
        (end < text.size() && text::is_alphanumeric(text::decode_at(text, end).value));
    if (within_longer) continue;
    const bool named_kind = std::any_of(prepared.tokens.begin(), prepared.tokens.end(), [&](const CodeToken& token) {
      return token.source_offset >= span.offset && token.source_offset < end &&
             (is_order_number(prepared, token.offset, token.length) ||
              kind_named_near(prepared, token.offset, token.length));
    });
    if (named_kind) return false;
    written = true;
  }
  return written;
}

bool grounds(const MailReading& mail, const CodeCandidate& candidate) {
  const std::optional<std::string> code = code_value(candidate.code);
  if (!code || !is_code_like(*code)) return false;
  if (candidate.evidence.empty() || text::scalar_count(candidate.evidence) > kMaxEvidenceCharacters) return false;
  const std::string_view text = mail.texts->text;
  const auto quote = content::match_source_quote(text, candidate.evidence);
  if (!quote) return false;
  // Reads the whole mail again, so only for a candidate its quote holds.
  if (piece_of_grouped_code(message_of(mail), *code)) return false;
  const std::size_t quote_at = static_cast<std::size_t>(quote->data() - text.data());
  const std::size_t from = line_start(text, quote_at);
  const std::size_t to = line_end(text, quote_at + quote->size());
  // Below the quoted lines, the next line that is not blank.
  std::size_t below = to < text.size() ? to + 1 : to;
  while (below < text.size() && blank_between(text, below, line_end(text, below))) {
    below = line_end(text, below) + 1;
  }
  const CodeText& prepared = mail.texts->prepared;
  // A label of the tables calls it a code: nothing else needs to.
  bool labelled = std::find(mail.codes.begin(), mail.codes.end(), *code) != mail.codes.end();
  std::optional<Written> chosen;
  for (const Written& written : written_as_code(mail, *code)) {
    if (names_other_kind(prepared, written.offset, written.length, false)) return false;
    labelled = labelled || labelled_here(prepared, written.offset, written.length);
    const bool in_quote = written.start >= from && written.end <= to;
    const bool alone_below = below < text.size() && written.start >= below &&
                             written.end <= line_end(text, below) && blank_between(text, below, written.start) &&
                             blank_between(text, written.end, line_end(text, below));
    if ((in_quote || alone_below) && !chosen) {
      chosen = written;
      chosen->lines_end = alone_below ? line_end(text, below) : to;
    }
  }
  if (!chosen) return false;
  // A second code labelled in the lines the evidence quotes leaves it open
  // which one is meant; one labelled elsewhere in the mail is another
  // matter.
  const std::string_view quoted = text.substr(from, chosen->lines_end - from);
  for (const std::string& other : mail.codes) {
    if (other != *code && !code_spans(quoted, {other}).empty()) return false;
  }
  // One of a list of codes, each alone on its line ("4829 1735" over "6610
  // 2948"), is not the code.
  if (in_list_of_codes(text, chosen->start, chosen->end)) return false;
  // The words beside a number the bare word for a code labels, or none,
  // may name its kind; a code keyword's label, or its own sentence asking
  // for it, stands whatever they say.
  if (!is_labelled_code(prepared, chosen->offset, chosen->length) &&
      !asked_for_in_sentence(prepared, chosen->offset, chosen->length) &&
      kind_named_beside(prepared, chosen->offset, chosen->length)) {
    return false;
  }
  if (labelled) return true;
  // Unlabelled, it names no other kind in its sentence, and nothing else
  // code-like of no other kind stands there beside it.
  if (names_other_kind(prepared, chosen->offset, chosen->length, true)) return false;
  const auto [sentence_from, sentence_to] = sentence_around(prepared.folded.text, chosen->offset, chosen->length);
  for (const CodeToken& token : prepared.tokens_in(sentence_from, sentence_to)) {
    if (token.offset >= chosen->offset && token.offset < chosen->offset + chosen->length) continue;
    if (token.value == *code || !token.code_like || !has_digit(token.value)) continue;
    if (prepared.within_code_keyword(token.offset, token.offset + token.length)) continue;
    if (!names_other_kind(prepared, token.offset, token.length, false)) return false;
  }
  return true;
}

QuoteSpan find_quote(const MailReading& mail, std::string_view quote) {
  QuoteSpan span;
  if (text::trim(quote).empty()) return span;
  const ReadTexts& texts = *mail.texts;
  const std::string_view source = texts.source;
  const auto found = content::match_source_quote(source, quote);
  if (!found) return span;
  span.found = true;
  const std::size_t at = static_cast<std::size_t>(found->data() - source.data());
  const std::size_t end = at + found->size();
  const std::size_t subject_end = texts.message.subject.size();
  std::size_t from = 0;
  std::size_t to = 0;
  if (at < subject_end) {
    from = at;
    to = std::min(end, subject_end);
  } else if (end > texts.body_in_source) {
    // The body starts one line feed after the subject in the mail text.
    from = std::max(at, texts.body_in_source) - texts.body_in_source + subject_end + 1;
    to = end - texts.body_in_source + subject_end + 1;
  } else {
    return span;  // the sender or the date
  }
  span.in_text = true;
  span.offset = from;
  span.length = to - from;
  const std::string_view content = std::string_view(texts.content).substr(from, to - from);
  for (const text::Scalar scalar : text::scalars(content)) {
    if (text::is_alphanumeric(scalar.value)) {
      span.outside_framing = true;
      break;
    }
  }
  return span;
}

namespace {

// [from, to) of `content` widened to the whole clauses it stands in.
std::pair<std::size_t, std::size_t> whole_clauses(std::string_view content, std::size_t from, std::size_t to) {
  while (from > 0 && !parts_clauses(text::decode_before(content, from).value)) {
    from = text::decode_before(content, from).offset;
  }
  while (to < content.size() && !parts_clauses(text::decode_at(content, to).value)) {
    to += text::decode_at(content, to).length;
  }
  return {from, to};
}

// The stretches of `content` that are a code's own, for each place it
// writes one of `codes`: the clause that holds it, and a label that ends
// in a colon right before it ("Az Ön ellenőrző kódja: 462087"), on its line
// or on the line above a code alone on its own.
std::vector<std::pair<std::size_t, std::size_t>> code_stretches(std::string_view content,
                                                                const std::vector<std::string>& codes) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (codes.empty()) return out;
  for (const TextSpan& span : code_spans(content, codes)) {
    auto [start, end] = whole_clauses(content, span.offset, span.offset + span.length);
    std::size_t before = start;
    while (before > 0 && text::is_white_space(text::decode_before(content, before).value)) {
      before = text::decode_before(content, before).offset;
    }
    const char32_t mark = before > 0 ? text::decode_before(content, before).value : U'\0';
    if (mark == U':' || mark == U'：') {
      const std::size_t colon = text::decode_before(content, before).offset;
      start = whole_clauses(content, colon, colon).first;
    }
    out.emplace_back(start, end);
  }
  return out;
}

// Whether a clause of `content` at [from, to) that follows a code tells an
// event rather than advice about the code or the details of its request:
// it says when it happened (notice.h tells_when), not how long the code
// stays valid nor on what condition, and it is no value of a label on its
// line ("Requested: 3 March 2027, 09:12 from Chrome").
bool tells_event_after_code(std::string_view content, std::size_t from, std::size_t to) {
  static const text::PatternSet validity(words().validity_markers);
  static const text::PatternSet conditions(words().conditional_words);
  const std::string_view clause = content.substr(from, to - from);
  const std::string lowered = text::to_lower(clause);
  if (!tells_when(clause) || validity.contains_any(lowered) || conditions.contains_any(lowered + " ")) return false;
  // A colon of a label: a full-width one, or one before white space ("09:12"
  // is a time).
  const std::size_t line = line_start(content, from);
  for (std::size_t at = line; at < from;) {
    const text::Scalar scalar = text::decode_at(content, at);
    at += scalar.length;
    if (scalar.value == U'：' ||
        (scalar.value == U':' && (at >= content.size() || text::is_white_space(text::decode_at(content, at).value)))) {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace {

// Whether a short sentence is a label and its value, a price or a number
// whose label names its kind ("Total: £49.90, paid by card.", "合计：49.90
// 元，已用银行卡支付。", "Your booking code: 4HT9QZ"): a line that says what a payment or a booking is,
// not that something happened. A sentence that tells what happened to them
// ("£49.90 was charged to your card"), or an amount's line whose label or
// amount's clause tells what was done with the money beyond paying it
// ("Refund: 49,90 zł returned to your card", code_words.h
// tells_payment_event), is no such line.
bool gives_detail(std::string_view sentence) {
  constexpr std::size_t kDetailWords = 8;
  constexpr std::size_t kLabelWords = 4;
  std::size_t colon = std::min({sentence.find(':'), sentence.find("："), sentence.find('\t')});
  if (colon == std::string_view::npos || text::split_white_space(sentence).size() > kDetailWords ||
      text::split_white_space(sentence.substr(0, colon)).size() > kLabelWords) {
    return false;
  }
  const CodeText prepared = prepare_code_text(sentence);
  if (tells_amount(prepare_code_text(sentence.substr(colon)).folded.text)) {
    // The label, or the amount's own clause, says what was done with the
    // money ("Refund: …", "… £49.90 returned to your card"); a clause after
    // it that only speaks of refunds ("…, refund within 14 days") is none.
    std::size_t clause_end = sentence.size();
    for (const std::string_view mark : {",", "，", ";", "；", "、"}) {
      clause_end = std::min(clause_end, sentence.find(mark, colon + 1));
    }
    return !tells_payment_event(text::fold_text(sentence.substr(0, clause_end)).text);
  }
  return std::any_of(prepared.tokens.begin(), prepared.tokens.end(), [&](const CodeToken& token) {
    return token.source_offset > colon && token.code_like && has_digit(token.value) &&
           names_other_kind(prepared, token.offset, token.length, false);
  });
}

// Whether a sentence speaks of a number of another kind, its label right
// before it ("Invoice no. 20270000 is attached as a PDF.", "Your booking
// 4HT9QZ is below"), and tells neither when something happened nor what
// was done with money: in a mail whose code keyword labels its code, such a
// sentence is a detail of the mail beside the code, not the event an
// answer may say of it.
// `content` is the prepared content the sentence is a slice of, so that a
// label the sentence splitting parts from the number ("Invoice no.") is
// read with it.
bool speaks_of_other_number(const CodeText& content, std::string_view sentence) {
  if (tells_when(sentence) || tells_payment_event(text::fold_text(sentence).text)) return false;
  const std::size_t from = static_cast<std::size_t>(sentence.data() - content.text.data());
  const std::size_t to = from + sentence.size();
  return std::any_of(content.tokens.begin(), content.tokens.end(), [&](const CodeToken& token) {
    return token.source_offset >= from && token.source_offset < to && token.code_like && has_digit(token.value) &&
           names_other_kind(content, token.offset, token.length, false);
  });
}

}  // namespace

Reported reported_by(const MailReading& mail, std::string_view quote, const std::vector<std::string>& codes) {
  const QuoteSpan span = find_quote(mail, quote);
  if (!span.in_text || !span.outside_framing) return Reported::nothing;
  const ReadTexts& texts = *mail.texts;
  // A quote that the framing writes too (the team line whose name the mail
  // also writes above it) is a quote of the framing.
  const std::string_view quoted = std::string_view(texts.text).substr(span.offset, span.length);
  for (std::size_t at = texts.text.find(quoted); at != std::string::npos; at = texts.text.find(quoted, at + 1)) {
    if (blank_between(texts.content, at, at + quoted.size())) return Reported::nothing;
  }
  std::vector<std::string> known = mail.codes;
  add_codes(known, codes);
  // The clauses of the mail the quote stands in, whole: a piece of a clause
  // says what its clause says ("Karst Bank 인터넷뱅킹" of the sentence that
  // asks for the code).
  const std::string_view content = content_of(mail);
  const auto [start, end] = whole_clauses(content, span.offset, span.offset + span.length);
  if (end <= start) return Reported::nothing;
  // A code's own clause and its label say the code. What follows the first
  // code in the body mostly advises about it: a clause there reports only
  // where it tells when something happened.
  const std::vector<std::pair<std::size_t, std::size_t>> own = code_stretches(content, known);
  const std::size_t body_start = texts.message.subject.size() + 1;
  std::size_t advice_from = content.size();
  for (const auto& [from, to] : own) {
    if (from >= body_start) advice_from = std::min(advice_from, from);
  }
  // A clause that tells why the code was sent (asked for, or to sign in
  // with) reports no event; nor does a question, or an event told only under
  // a condition or with a verb made conditional, unless it says when
  // ("Before 09:12 today your email address was changed" reports).
  static const text::PatternSet requests(words().request_phrases);
  const std::string_view said = content.substr(start, end - start);
  Reported reported = Reported::nothing;
  for (const std::vector<std::string_view>& sentence : spoken::sentences_of(said)) {
    // The clause a question mark ends reports nothing done.
    const bool question = asks_question(content, sentence);
    // A label's clause and its number's are one detail ("Your booking code:" "4HT9QZ").
    const std::string_view whole(sentence.empty() ? said.data() : sentence.front().data(),
                                 sentence.empty() ? 0
                                                  : static_cast<std::size_t>(sentence.back().data() +
                                                                             sentence.back().size() -
                                                                             sentence.front().data()));
    const bool detail = !sentence.empty() && (gives_detail(whole) || (!mail.keyword_codes.empty() &&
                                                                      speaks_of_other_number(texts.prepared_content, whole)));
    for (const std::string_view clause : sentence) {
      if (clause.empty() || (question && clause.data() == sentence.back().data())) continue;
      const std::size_t from = static_cast<std::size_t>(clause.data() - content.data());
      const std::size_t to = from + clause.size();
      const bool codes_own = std::any_of(own.begin(), own.end(), [&](const auto& stretch) {
        return from < stretch.second && to > stretch.first;
      });
      if (codes_own || (from >= advice_from && !tells_event_after_code(content, from, to))) continue;
      if (!is_substantial(clause) || requests.contains_any(text::to_lower(clause)) ||
          !says_more_than_codes(clause, known) || detail ||
          (tells_conditioned_event(clause) && !tells_when(clause))) {
        continue;
      }
      if (from >= body_start) return Reported::in_body;
      reported = Reported::in_subject;
    }
  }
  return reported;
}

bool reports(const MailReading& mail, std::string_view quote, const std::vector<std::string>& codes) {
  return reported_by(mail, quote, codes) == Reported::in_body;
}

std::vector<std::string> named_codes(const MailReading& mail, std::initializer_list<std::string_view> texts) {
  // The codes of what the mail says: a year of its footer is none.
  return named_codes(mail.texts->prepared_content, texts);
}

bool lead_paragraph_above(const MailReading& mail, const std::vector<std::string>& codes) {
  return has_lead_paragraph(*mail.texts, codes);
}

bool is_grounded(const MailMessage& message, const CodeCandidate& candidate) {
  return grounds(read_mail(message), candidate);
}

std::optional<CodeCandidate> mail_candidate(const MailMessage& message) { return read_mail(message).own_candidate; }

bool holds_code(const MailMessage& message, std::string_view code) { return holds(read_mail(message), code); }

}  // namespace tovu::domain::mail_policy
