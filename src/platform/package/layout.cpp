#include "platform/package/layout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "platform/package/seal.h"

namespace tovu::platform::package {
namespace {

namespace fs = std::filesystem;

Result<void> write_bytes(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return fail("Cannot create package folder " + path.parent_path().string());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail("Cannot write package file " + path.string());
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fail("Cannot write package file " + path.string());
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) return fail("Cannot write package file " + path.string());
  return {};
}

Result<void> place(const fs::path& path, const Source& source) {
  std::error_code error;
  if (!source.file) {
    if (auto written = write_bytes(path, source.bytes); !written) return written;
  } else {
    fs::create_directories(path.parent_path(), error);
    fs::remove(path, error);
    if (source.link) fs::create_hard_link(*source.file, path, error);
    else fs::copy_file(*source.file, path, error);
    if (error) return fail("Cannot place " + source.file->string() + " at " + path.string());
  }
  if (source.executable && ::chmod(path.c_str(), 0755) != 0) return fail("Cannot make " + path.string() + " executable");
  return {};
}

// The files of `from` (none when it is not given) in the folder `to`, which
// exists afterwards.
Result<void> copy_folder(const std::optional<fs::path>& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to, error);
  if (error) return fail("Cannot create package folder " + to.string());
  if (!from) return {};
  fs::copy(*from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  if (error) return fail("Cannot copy " + from->string() + " into the package");
  return {};
}

}  // namespace

std::string info_plist(std::string_view identifier, std::string_view executable) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n"
         "\t<key>CFBundleIdentifier</key>\n\t<string>" +
         std::string(identifier) + "</string>\n\t<key>CFBundleExecutable</key>\n\t<string>" +
         std::string(executable) + "</string>\n</dict>\n</plist>\n";
}

Manifest release_manifest(std::string build_id, std::string version) {
  Manifest manifest{.schema = 1,
                    .layout = std::string(kLayout),
                    .contract = 1,
                    .installation_contract = 1,
                    .identifier = std::string(kIdentifier),
                    .client_identifier = std::string(kClientIdentifier),
                    .build_id = std::move(build_id),
                    .version = std::move(version),
                    .development = false,
                    .service = std::string(kServicePath),
                    .cli = std::string(kCliPath),
                    .client = std::string(kClientPath),
                    .resources = std::string(kResourcesPath),
                    .supported_database_schemas = {}};
  for (std::uint32_t schema = 1; schema <= kNewestDatabaseSchema; ++schema)
    manifest.supported_database_schemas.push_back(schema);
  return manifest;
}

Result<void> lay_out(const fs::path& app, const Layout& layout) {
  if (auto written = write_bytes(app / "Contents/Info.plist", info_plist(kIdentifier, "tovu-service")); !written)
    return written;
  if (auto placed = place(app / kServicePath, layout.service); !placed) return placed;
  if (auto placed = place(app / kCliPath, layout.cli); !placed) return placed;
  if (layout.vision) {
    if (auto placed = place(app / kVisionPath, *layout.vision); !placed) return placed;
  }
  if (auto written = write_bytes(app / kManifestPath, layout.manifest.write_json()); !written) return written;
  const fs::path resources = app / kResourcesPath;
  if (auto copied = copy_folder(layout.models, resources / "models"); !copied) return copied;
  if (auto copied = copy_folder(layout.native, resources / "native"); !copied) return copied;
  if (layout.code_alert_mark) {
    if (auto placed = place(resources / kCodeAlertMark, *layout.code_alert_mark); !placed) return placed;
  }
  const fs::path client = app / kClientPath;
  if (auto written = write_bytes(client / "Contents/Info.plist", info_plist(kClientIdentifier, kClientExecutable));
      !written)
    return written;
  if (auto placed = place(client / "Contents/MacOS" / kClientExecutable, layout.client); !placed) return placed;
  if (layout.client_resources) {
    if (auto copied = copy_folder(layout.client_resources, client / "Contents/Resources"); !copied) return copied;
  }
  if (auto sealed = write_seal(client, kClientIdentifier, layout.team_id); !sealed) return sealed;
  return write_seal(app, kIdentifier, layout.team_id);
}

}  // namespace tovu::platform::package
