/*
 * Converts the installation journal to JSON and back through one set of record tables, so the
 * writer and the reader share a single list of members. `save` goes through `encode`, which turns
 * down a text too long for `read_journal`. `read_journal` judges form alone: whoever acts on the
 * result has to run `journal_paths` on it, which ties each application path to the new binding's
 * target. `fits_every_phase` is meant for the first journal, while stopping still costs nothing.
 * `login_preference` stands apart and reads config.toml, not the journal.
 */
#include "platform/install/journal.h"

#include <array>

#include "base/json/write.h"
#include "base/text/utf8.h"
#include "base/toml/read.h"
#include "base/uuid.h"
#include "domain/record/file_path.h"
#include "domain/record/record.h"
#include "platform/deployment/deployment.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::platform::install {
namespace {

namespace record = domain::record;
using storage::paths::same_path;

// The exact bytes of a file as an array of integers 0 to 255.
struct ByteList {
  using value_type = std::string;
  static constexpr record::Unsigned<std::uint8_t> byte{"u8"};
  Result<void> read(record::Source& source, std::string& out) const {
    // Read into a vector of numbers first and then copied, so `out` keeps its old content when an
    // element is refused.
    std::vector<std::uint8_t> bytes;
    if (auto read = record::List<record::Unsigned<std::uint8_t>>{byte}.read(source, bytes); !read) return read;
    out.assign(bytes.begin(), bytes.end());
    return {};
  }
  void write_text(const std::string& value, std::string& out) const {
    out.push_back('[');
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i != 0) out.push_back(',');
      // The cast matters where char is signed: byte 0xFF would otherwise widen from -1 to a huge
      // 64-bit number. With it the two bytes 0x41 0xFF are written as [65,255].
      json::append_u64(out, static_cast<unsigned char>(value[i]));
    }
    out.push_back(']');
  }
  json::Value to_value(const std::string& value) const {
    json::Array items;
    items.reserve(value.size());
    // Cast to unsigned char before widening, as in `write_text`, so that both forms give the same
    // numbers.
    for (char c : value) items.emplace_back(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
    return json::Value(std::move(items));
  }
};

const record::Table<package::SigningIdentity>& identity_table() {
  // Built on first use and kept for the rest of the program, so the returned reference stays
  // valid.
  static const record::Table<package::SigningIdentity> table{
      "SigningIdentity",
      record::Unknown::refuse,
      {record::optional("team_id", &package::SigningIdentity::team_id),
       record::required("code_hash", &package::SigningIdentity::code_hash)}};
  return table;
}

const record::Table<LegacyAgent>& legacy_table() {
  static const record::Table<LegacyAgent> table{"LegacyAgent",
                                                record::Unknown::refuse,
                                                {record::required("path", &LegacyAgent::path),
                                                 record::required("bytes", &LegacyAgent::bytes, ByteList{})}};
  return table;
}

const record::Table<Journal>& journal_table() {
  // The three optional members are those a first installation lacks: a previous binding, its
  // signer and a legacy login item.
  static const record::Table<Journal> table{
      "Journal",
      record::Unknown::refuse,
      {record::required("schema", &Journal::schema),
       record::required("phase", &Journal::phase),
       record::required("source", &Journal::source),
       record::required("stage", &Journal::stage),
       record::required("previous", &Journal::previous),
       record::required("backup", &Journal::backup),
       record::optional("old_binding", &Journal::old_binding, deployment::binding_table()),
       record::optional("old_identity", &Journal::old_identity, identity_table()),
       record::required("new_binding", &Journal::new_binding, deployment::binding_table()),
       record::optional("legacy_agent", &Journal::legacy_agent, legacy_table()),
       record::required("login_enabled", &Journal::login_enabled)}};
  return table;
}

// The text between `prefix` and `suffix` of a UTF-8 name parses as a UUID.
bool uuid_name(const std::filesystem::path& name, std::string_view prefix, std::string_view suffix) {
  const std::string& text = name.native();
  // The length test keeps the subtraction below from wrapping around. "TOVU.previous-" has 14
  // characters and ".app" 4, so a name with a 36-character UUID has 54, and 54 - 14 - 4 leaves
  // exactly the UUID to parse.
  if (!text::is_valid_utf8(text) || text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) ||
      !text.ends_with(suffix))
    return false;
  return uuid::parse(std::string_view(text).substr(prefix.size(), text.size() - prefix.size() - suffix.size()))
      .has_value();
}

// A path with a file name below some directory.
bool has_parent(const std::filesystem::path& path) {
  // "TOVU.app" alone fails for want of a parent and "/apps/" for want of a file name;
  // "/apps/TOVU.app" passes.
  return path.has_filename() && !path.parent_path().empty();
}

}  // namespace

Result<std::string> encode(const Journal& journal) {
  std::string compact = record::to_text(journal, journal_table());
  // File names are plain bytes to the system, so a path can bring in text that JSON cannot carry.
  if (!text::is_valid_utf8(compact)) return fail(std::string(kCannotEncodeJournal));
  std::string pretty = json::reformat_pretty(compact);
  // A larger journal could never be read back to finish the installation.
  if (pretty.size() > kJournalLimit) return fail(std::string(kCannotEncodeJournal));
  return pretty;
}

Result<void> fits_every_phase(const Journal& journal) {
  // Works on a copy, so the caller's phase stays. A journal of 131070 bytes at "staging" fits, but
  // "new_published" is 6 characters longer and makes it 131076, too long to save halfway through
  // the cutover.
  Journal longest = journal;
  longest.phase = std::string(kNewPublished);
  if (auto text = encode(longest); !text) return fail(text.error());
  return {};
}

Result<void> save(const Journal& journal) {
  // Encoded before the file is touched, so a journal that cannot be encoded leaves the stored one
  // as it was.
  auto text = encode(journal);
  if (!text) return fail(text.error());
  return storage::private_files::put(journal.new_binding.data_dir / kJournalPath, *text);
}

Result<std::optional<Journal>> read_journal(const std::filesystem::path& data_dir) {
  auto bytes = storage::private_files::read(data_dir / kJournalPath, kJournalLimit);
  if (!bytes) return fail(bytes.error());
  // An absent file is a normal answer; an empty one counts as present and fails below as an
  // invalid journal.
  if (!*bytes) return std::optional<Journal>();
  auto journal = record::from_text(**bytes, journal_table());
  // The phase is judged by the operation that reads it: an unknown one is
  // unfinished to the installer and refused by the reconciliation.
  if (!journal) return fail(std::string(kInvalidJournal));
  return std::optional<Journal>(std::move(*journal));
}

Result<void> journal_paths(const Journal& journal) {
  const deployment::Binding& binding = journal.new_binding;
  if (auto valid = deployment::validate_binding(binding, binding.data_dir); !valid) return valid;
  if (!has_parent(binding.app)) return fail(std::string(kInvalidJournalApp));
  if (!has_parent(journal.stage)) return fail(std::string(kInvalidStagingPath));
  // For the target /apps/TOVU.app the old application must rest at /apps/TOVU.previous-<uuid>.app
  // and the stage must be /apps/.tovu-install-<uuid>/TOVU.app, one level deeper. Hence `previous`
  // is compared by its parent and the stage by its parent's parent.
  const std::filesystem::path parent = binding.app.parent_path();
  const std::filesystem::path staging = journal.stage.parent_path();
  if (!has_parent(journal.previous) || !uuid_name(journal.previous.filename(), "TOVU.previous-", ".app") ||
      !same_path(journal.previous.parent_path(), parent) || !has_parent(staging) ||
      !uuid_name(staging.filename(), ".tovu-install-", "") || !same_path(staging.parent_path(), parent) ||
      journal.stage.filename() != "TOVU.app")
    return fail(std::string(kUnrelatedPaths));
  if (journal.old_binding) {
    const deployment::Binding& old = *journal.old_binding;
    // Validated against the new binding's data directory, so both bindings must belong to the same
    // one. Version, build and code hash are not compared, since an upgrade changes them.
    if (auto valid = deployment::validate_binding(old, binding.data_dir); !valid) return valid;
    if (old.installation_id != binding.installation_id || old.database_id != binding.database_id ||
        !same_path(old.app, binding.app) || !same_path(old.login_home, binding.login_home))
      return fail(std::string(kIdentityDiffers));
  }
  if (journal.legacy_agent) {
    if (!same_path(journal.legacy_agent->path, binding.login_home / kLegacyAgentPath))
      return fail(std::string(kUnrelatedLoginItem));
    // Checks the bytes recorded in the journal, not the file now on disk.
    if (auto checked = check_legacy_registration(journal.legacy_agent->bytes, binding.app); !checked)
      return checked;
  }
  return {};
}

Result<bool> login_preference(const std::filesystem::path& data_dir) {
  auto bytes = storage::private_files::read(data_dir / "config.toml", kConfigurationLimit);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return fail(std::string(kConfigurationMissing));
  if (!text::is_valid_utf8(**bytes)) return fail(std::string(kInvalidConfiguration));
  auto table = toml::parse(**bytes);
  if (!table) return fail(std::string(kInvalidConfiguration));
  const json::Object* top = table->as_object();
  // From here on a missing or mistyped setting means no login start, not a failure: without a
  // [settings] table, or with autostart = "yes" as a string, the answer is false. Only a missing,
  // unreadable or malformed file is an error.
  if (top == nullptr) return false;
  auto settings = top->find("settings");
  if (settings == top->end() || !settings->second.is_object()) return false;
  const json::Object& values = *settings->second.as_object();
  auto autostart = values.find("autostart");
  if (autostart == values.end() || !autostart->second.is_bool()) return false;
  return *autostart->second.as_bool();
}

}  // namespace tovu::platform::install
