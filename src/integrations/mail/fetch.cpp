/*
 * Reads one message over an open session in up to three round trips: one for structure and header,
 * then one per text part tried. The first answer decides which parts are worth asking for, and a
 * second part is requested only when the first gives no readable text. Answers are matched by UID
 * and section path, and the lookup helpers return pointers and views into the response they were
 * given, so that response must outlive them. A failure carries both a text and an optional
 * category; `fetch_message` is the same read with the category dropped.
 */
#include "integrations/mail/fetch.h"

#include <fmt/format.h>
#include <vector>

#include "base/text/unicode.h"
#include "domain/mail_policy/body.h"
#include "integrations/mail/body.h"
#include "integrations/mail/history.h"

namespace tovu::integrations::mail::body {
namespace {

using domain::mail_policy::MailMessage;
using mail_protocol::FetchAttribute;
using mail_protocol::ParsedResponse;

constexpr std::string_view kMetadataFailed = "Could not fetch IMAP message metadata";
constexpr std::string_view kHeaderLimitText = "IMAP server exceeded the requested header size limit";
constexpr std::string_view kTextFailed = "Could not fetch IMAP text body";
constexpr std::string_view kTextLimitText = "IMAP server exceeded the requested text size limit";

// Returned as `std::unexpected`, so it converts to the `std::expected` result of the caller
// whatever its value type is.
std::unexpected<FetchFailure> failure(std::string_view text, std::optional<SetAside> category = std::nullopt) {
  return std::unexpected(FetchFailure{std::string(text), category});
}

// Only a parse error gets a category, since that concerns this message's data; every other client
// error leaves it empty.
std::unexpected<FetchFailure> client_failure(std::string_view text, const ClientError& error) {
  return failure(text, error.kind == ClientError::Kind::parse ? std::optional(SetAside::parse) : std::nullopt);
}

// {1, 2} becomes "1.2", the dotted path used inside BODY.PEEK[...]; an empty path gives an empty
// string.
std::string section_text(const std::vector<std::uint32_t>& parts) {
  std::string out;
  for (const std::uint32_t part : parts) {
    if (!out.empty()) out += '.';
    out += std::to_string(part);
  }
  return out;
}

// BODY[<parts>] (kind absent) or BODY[<parts>.MIME].
std::string_view section_data(const ParsedResponse& item, const std::vector<std::uint32_t>& parts,
                              std::optional<mail_protocol::MessageSectionKind> kind) {
  // Path and kind must both match, because one response carries the part's MIME header and its
  // content under the same path. A missing section and an empty one both come back as an empty
  // view.
  for (const FetchAttribute& attribute : item.attributes) {
    if (attribute.kind != FetchAttribute::Kind::BodySection || !attribute.section.section) continue;
    const auto& path = *attribute.section.section;
    if (path.parts == parts && path.kind == kind && attribute.section.data) return *attribute.section.data;
  }
  return {};
}

}  // namespace

std::string_view set_aside_name(SetAside category) {
  switch (category) {
    case SetAside::header_limit:
      return "header_limit";
    case SetAside::text_limit:
      return "text_limit";
    case SetAside::parse:
      return "parse";
  }
  // Reached only by a value outside the enumerators.
  return "parse";
}

// The UID is compared because a server may send FETCH responses for other messages in between. An
// item without a UID attribute is passed over.
const ParsedResponse* item_of(const Responses& responses, std::uint32_t uid) {
  for (const ParsedResponse& item : responses.items) {
    if (item.kind != ParsedResponse::Kind::Fetch) continue;
    for (const FetchAttribute& attribute : item.attributes) {
      if (attribute.kind == FetchAttribute::Kind::Uid && attribute.number == uid) return &item;
    }
  }
  return nullptr;
}

std::optional<std::string_view> header_of(const ParsedResponse& item) {
  for (const FetchAttribute& attribute : item.attributes) {
    if (attribute.kind == FetchAttribute::Kind::Rfc822Header && attribute.data) return *attribute.data;
    if (attribute.kind == FetchAttribute::Kind::BodySection && attribute.section.section &&
        attribute.section.section->full() &&
        attribute.section.section->kind == mail_protocol::MessageSectionKind::Header && attribute.section.data) {
      return *attribute.section.data;
    }
  }
  return std::nullopt;
}

// The request asks for at most kHeaderLimit bytes, so a longer header arrives cut to exactly that
// size. At 131072 bytes the closing empty line tells a header that just fits from a cut one; a
// shorter header passes even without it.
bool header_over_limit(std::string_view header) {
  return header.size() > kHeaderLimit || (header.size() == kHeaderLimit && !header.ends_with("\r\n\r\n"));
}

std::expected<std::optional<MailMessage>, FetchFailure> fetch_message_detail(Session& session, std::uint32_t uid) {
  const std::string set = std::to_string(uid);
  // UID is requested so that `item_of` can match the answer, and PEEK keeps the server from
  // setting \Seen.
  auto metadata = session.uid_fetch(set, fmt::format("(UID BODYSTRUCTURE BODY.PEEK[HEADER]<0.{}>)", kHeaderLimit));
  if (!metadata) return client_failure(kMetadataFailed, metadata.error());
  const ParsedResponse* item = item_of(*metadata, uid);
  if (item == nullptr) return std::optional<MailMessage>();
  // A response without a header is no failure: it continues as an empty header, which passes the
  // limit test.
  const std::string_view header = header_of(*item).value_or(std::string_view());
  if (header_over_limit(header)) return failure(kHeaderLimitText, SetAside::header_limit);
  MailMessage message = history::header_message(uid, header);

  std::vector<TextPart> parts;
  for (const FetchAttribute& attribute : item->attributes) {
    if (attribute.kind == FetchAttribute::Kind::BodyStructure && attribute.structure) {
      text_parts(**attribute.structure, {}, 0, parts);
      break;
    }
  }
  // Points into `parts`, which must not grow from here on.
  std::vector<const TextPart*> candidates;
  // Plain text goes first, whatever the order in the message: HTML of 900 bytes, plain of 0, plain
  // of 40 gives the 40-byte plain part, then the HTML.
  for (const bool html : {false, true}) {
    for (const TextPart& part : parts) {
      if (part.is_html == html && part.size != 0) {
        candidates.push_back(&part);
        break;
      }
    }
  }
  if (candidates.empty()) {
    message.body = domain::mail_policy::body::kNoReadableBody;
    return message;
  }
  for (const TextPart* part : candidates) {
    const std::string section = section_text(part->section);
    auto fetched = session.uid_fetch(set, fmt::format("(UID BODY.PEEK[{}.MIME]<0.{}> BODY.PEEK[{}]<0.{}>)", section,
                                                      kMimeHeaderLimit, section, kTextLimit));
    if (!fetched) return client_failure(kTextFailed, fetched.error());
    const ParsedResponse* text_item = item_of(*fetched, uid);
    // The message can vanish between the two requests; the header already read is then discarded
    // and the result is no value.
    if (text_item == nullptr) return std::optional<MailMessage>();
    const std::string_view mime = section_data(*text_item, part->section, mail_protocol::MessageSectionKind::Mime);
    const std::string_view bytes = section_data(*text_item, part->section, std::nullopt);
    // Trips only when the server returns more than the requested range. A part cut to exactly
    // kTextLimit bytes passes and is decoded as it stands.
    if (mime.size() > kMimeHeaderLimit || bytes.size() > kTextLimit) {
      return failure(kTextLimitText, SetAside::text_limit);
    }
    auto decoded = decode_text_part(*part, mime, bytes);
    // Text of nothing but whitespace counts as unreadable, so the next candidate gets its turn.
    if (decoded && !text::trim(*decoded).empty()) {
      message.body = std::move(*decoded);
      return message;
    }
  }
  // No candidate gave text, yet the message still succeeds with its header fields and this notice
  // as body.
  message.body = domain::mail_policy::body::kUndecodableBody;
  return message;
}

Result<std::optional<MailMessage>> fetch_message(Session& session, std::uint32_t uid) {
  auto fetched = fetch_message_detail(session, uid);
  if (!fetched) return fail(std::move(fetched.error().text));
  return std::move(*fetched);
}

}  // namespace tovu::integrations::mail::body
