// The records the IMAP response parser gives, and its three-way answer.
//
// Text values are views into the caller's buffer that were checked to be
// UTF-8; byte values are views taken as they are. Both stay valid while the
// buffer is unchanged. Only the tag of a tagged response and the strings of
// METADATA are owned. Lists keep the server's order.
#ifndef TOVU_INTEGRATIONS_MAIL_PROTOCOL_TYPES_H_
#define TOVU_INTEGRATIONS_MAIL_PROTOCOL_TYPES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tovu::integrations::mail_protocol {

// The answer of every grammar element: complete (the value and the bytes
// after it), incomplete (append input and call again with the whole buffer;
// the hint is how many more bytes at least are needed, so a reader may wait
// for them before calling again) or failed (these bytes cannot start the element).
template <class T>
struct Complete {
  std::string_view rest;
  T value;
};
struct Incomplete {
  std::size_t hint = 1;
};
struct Failed {
  std::string_view at;
  std::string_view kind;
};
template <class T>
using ParseOutcome = std::variant<Complete<T>, Incomplete, Failed>;

// An owning pointer that copies and compares what it points to; it holds
// the recursive parts of a body structure and the envelope.
template <class T>
class Box {
 public:
  Box() : value_(std::make_unique<T>()) {}
  Box(T value) : value_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit
  Box(const Box& other) : value_(std::make_unique<T>(*other.value_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  bool operator==(const Box& other) const { return *value_ == *other.value_; }

 private:
  std::unique_ptr<T> value_;
};

using Text = std::string_view;
using Bytes = std::string_view;

enum class ResponseStatus { Ok, No, Bad, PreAuth, Bye };

struct CapabilityItem {
  enum class Kind { Imap4rev1, Auth, Atom };
  Kind kind = Kind::Atom;
  Text name;  // the mechanism of Auth, the capability of Atom
  bool operator==(const CapabilityItem&) const = default;
};

struct ResponseTextCode {
  enum class Kind {
    Alert, BadCharset, Capabilities, HighestModSeq, Parse, PermanentFlags,
    ReadOnly, ReadWrite, TryCreate, UidNext, UidValidity, Unseen
  };
  Kind kind = Kind::Alert;
  std::vector<Text> texts;                  // BadCharset names, PermanentFlags
  std::vector<CapabilityItem> capabilities;  // Capabilities
  std::uint64_t number = 0;                  // HighestModSeq, UidNext, UidValidity, Unseen
  bool operator==(const ResponseTextCode&) const = default;
};

struct MailboxStatusItem {
  enum class Kind { HighestModSeq, Messages, Recent, UidNext, UidValidity, Unseen };
  Kind kind = Kind::Messages;
  std::uint64_t value = 0;
  bool operator==(const MailboxStatusItem&) const = default;
};

struct Metadata {
  std::string entry;
  std::optional<std::string> value;
  bool operator==(const Metadata&) const = default;
};

struct MailboxDataItem {
  enum class Kind { Exists, Recent, Flags, List, Status, MetadataSolicited, MetadataUnsolicited };
  Kind kind = Kind::Exists;
  std::uint32_t number = 0;           // Exists, Recent
  std::vector<Text> flags;            // Flags, List
  std::optional<Text> delimiter;      // List
  Text mailbox;                       // List (the name), Status, Metadata*
  std::vector<MailboxStatusItem> status;
  std::vector<Metadata> metadata;       // MetadataSolicited
  std::vector<std::string> entries;     // MetadataUnsolicited
  bool operator==(const MailboxDataItem&) const = default;
};

struct Address {
  std::optional<Bytes> name, adl, mailbox, host;
  bool operator==(const Address&) const = default;
};

struct Envelope {
  std::optional<Bytes> date, subject;
  std::optional<std::vector<Address>> from, sender, reply_to, to, cc, bcc;
  std::optional<Bytes> in_reply_to, message_id;
  bool operator==(const Envelope&) const = default;
};

// Body sections and structures.
enum class MessageSectionKind { Header, Mime, Text };

struct BodySectionPath {
  // Empty for the section of the whole message (`Full`); else the part
  // numbers (`Part`), at least one.
  std::vector<std::uint32_t> parts;
  std::optional<MessageSectionKind> kind;  // always present for Full
  bool full() const { return parts.empty(); }
  bool operator==(const BodySectionPath&) const = default;
};

struct BodySection {
  std::optional<BodySectionPath> section;  // absent for "[]"
  std::optional<std::uint32_t> index;      // the origin octet
  std::optional<Bytes> data;               // absent for NIL
  bool operator==(const BodySection&) const = default;
};

using Params = std::vector<std::pair<Text, Text>>;

struct ContentType {
  Text ty, subtype;
  std::optional<Params> params;
  bool operator==(const ContentType&) const = default;
};

struct ContentDisposition {
  Text ty;
  std::optional<Params> params;
  bool operator==(const ContentDisposition&) const = default;
};

struct BodyContentCommon {
  ContentType ty;
  std::optional<ContentDisposition> disposition;
  std::optional<std::vector<Text>> language;
  std::optional<Text> location;
  bool operator==(const BodyContentCommon&) const = default;
};

struct TransferEncoding {
  enum class Kind { SevenBit, EightBit, Binary, Base64, QuotedPrintable, Other };
  Kind kind = Kind::SevenBit;
  Text other;  // the word as sent, for Other
  bool operator==(const TransferEncoding&) const = default;
};

struct BodyContentSinglePart {
  std::optional<Text> id, md5, description;
  TransferEncoding transfer_encoding;
  std::uint32_t octets = 0;
  bool operator==(const BodyContentSinglePart&) const = default;
};

struct BodyExtensionValue {
  enum class Kind { Num, Str, List };
  Kind kind = Kind::Num;
  std::uint32_t num = 0;
  std::optional<Text> str;
  std::vector<BodyExtensionValue> list;
  bool operator==(const BodyExtensionValue&) const = default;
};

struct BodyStructure {
  enum class Kind { Basic, Text, Message, Multipart };
  Kind kind = Kind::Basic;
  BodyContentCommon common;
  BodyContentSinglePart other;               // all but Multipart
  std::uint32_t lines = 0;                   // Text, Message
  std::optional<Box<Envelope>> envelope;     // Message
  std::vector<BodyStructure> bodies;         // Message: the enclosed one; Multipart: at least one
  std::optional<BodyExtensionValue> extension;
  bool operator==(const BodyStructure&) const = default;
};

struct FetchAttribute {
  enum class Kind {
    BodySection, BodyStructure, Envelope, Flags, InternalDate, ModSeq,
    Rfc822, Rfc822Header, Rfc822Text, Rfc822Size, Uid
  };
  Kind kind = Kind::Uid;
  BodySection section;                        // BodySection
  std::optional<Box<BodyStructure>> structure;  // BodyStructure
  std::optional<Box<Envelope>> envelope;        // Envelope
  std::vector<Text> flags;                    // Flags
  Text internal_date;                         // InternalDate, as sent
  std::optional<Bytes> data;                  // Rfc822, Rfc822Header, Rfc822Text
  std::uint64_t number = 0;                   // ModSeq, Rfc822Size, Uid
  bool operator==(const FetchAttribute&) const = default;
};

struct ParsedResponse {
  enum class Kind { Capabilities, Continue, Done, Data, Expunge, Fetch, MailboxData, IDs };
  Kind kind = Kind::Data;
  std::vector<CapabilityItem> capabilities;   // Capabilities
  std::string tag;                            // Done
  ResponseStatus status = ResponseStatus::Ok; // Done, Data
  std::optional<ResponseTextCode> code;       // Continue, Done, Data
  std::optional<Text> information;            // Continue, Done, Data
  std::uint32_t number = 0;                   // Expunge, Fetch (sequence number)
  std::vector<FetchAttribute> attributes;     // Fetch
  MailboxDataItem mailbox;                    // MailboxData
  std::vector<std::uint32_t> ids;             // IDs
  bool operator==(const ParsedResponse&) const = default;
};

}  // namespace tovu::integrations::mail_protocol

#endif  // TOVU_INTEGRATIONS_MAIL_PROTOCOL_TYPES_H_
