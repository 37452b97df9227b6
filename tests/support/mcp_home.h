// A temporary home for the agent tool setup: a context whose home, Codex
// home, installed tool and search path all lie in a fresh folder, files
// written and read relative to it, and stub client programs in its one
// search-path folder. Nothing here reaches the account's own files.
#ifndef TOVU_TESTS_SUPPORT_MCP_HOME_H_
#define TOVU_TESTS_SUPPORT_MCP_HOME_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "desktop/mcp_setup/local.h"
#include "support/service_process.h"

namespace tovu::testing {

class McpHome {
 public:
  explicit McpHome(std::string tool_folder = "TOVU.app") {
    root_ = dir_.path();
    home = root_ / "home";
    bin = root_ / "bin";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(bin);
    app = root_ / tool_folder;
    std::filesystem::create_directories(app / "Contents/MacOS");
    put(app / "Contents/MacOS/tovu", "#!/bin/sh\nexit 0\n", 0755);
    local.home = home;
    local.codex_home = home / ".codex";
    local.cli = (app / "Contents/MacOS/tovu").native();
    local.search_path = {bin};
  }

  const std::filesystem::path& root() const { return root_; }

  // Writes `bytes` at `path` (relative paths under home), making folders.
  std::filesystem::path write(const std::filesystem::path& path, std::string_view bytes) {
    const auto full = path.is_absolute() ? path : home / path;
    std::filesystem::create_directories(full.parent_path());
    put(full, bytes, 0644);
    return full;
  }
  // The bytes at `path`, or none when it does not exist.
  std::optional<std::string> read(const std::filesystem::path& path) const {
    const auto full = path.is_absolute() ? path : home / path;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The ".tovu-*.bak" files in `folder` (under home).
  std::vector<std::filesystem::path> backups(const std::filesystem::path& folder) const {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home / folder, error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".tovu-") && name.ends_with(".bak")) found.push_back(entry.path());
    }
    return found;
  }
  // An executable program `name` in the search-path folder.
  std::filesystem::path program(const std::string& name, std::string_view script) {
    put(bin / name, script, 0755);
    return bin / name;
  }

  std::filesystem::path home;
  std::filesystem::path bin;
  std::filesystem::path app;
  desktop::mcp_setup::Local local;

 private:
  static void put(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    ::chmod(path.c_str(), mode);
  }

  ShortTempDir dir_;
  std::filesystem::path root_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_MCP_HOME_H_
