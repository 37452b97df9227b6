/*
 * Turns shortcut texts into bindings with a numeric id and checks the configured set as a whole.
 * Parsing splits a text at the plus signs, collects modifier bits and looks the key up in a fixed
 * table, whose positions supply the key codes. Code and modifiers together form the id, so
 * different spellings of one combination get equal ids, and validation finds duplicates by
 * comparing ids alone. Nothing here talks to the desktop or keeps state beyond the table, which is
 * built on first use.
 */
#include "app/shortcuts/shortcuts.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace tovu::app::shortcuts {
namespace {

struct KeyName {
  std::string name;    // upper case, as compared
  std::string keysym;  // the X key symbol
};

// Every key name the grammar accepts; a key's code is the position of its
// X symbol in this list plus one, so aliases share a code.
const std::vector<KeyName>& key_names() {
  static const std::vector<KeyName> names = [] {
    // The order of entries determines the codes: A is 1, B is 3 because KEYA sits between them,
    // and F1 is 93 after 52 letter and 40 digit entries. Inserting an entry shifts the codes
    // behind it; appending leaves the existing ones alone.
    std::vector<KeyName> list;
    for (char c = 'A'; c <= 'Z'; ++c) {
      const std::string sym(1, static_cast<char>(c - 'A' + 'a'));
      list.push_back({std::string(1, c), sym});
      list.push_back({"KEY" + std::string(1, c), sym});
    }
    for (char c = '0'; c <= '9'; ++c) {
      list.push_back({std::string(1, c), std::string(1, c)});
      list.push_back({"DIGIT" + std::string(1, c), std::string(1, c)});
      // Keypad digits have their own X symbols, so Num1 and 1 get different codes and can be bound
      // separately.
      list.push_back({"NUM" + std::string(1, c), "KP_" + std::string(1, c)});
      list.push_back({"NUMPAD" + std::string(1, c), "KP_" + std::string(1, c)});
    }
    for (int n = 1; n <= 24; ++n) list.push_back({"F" + std::to_string(n), "F" + std::to_string(n)});
    const std::vector<std::pair<std::vector<std::string>, std::string>> named = {
        {{"UP", "ARROWUP"}, "Up"},
        {{"DOWN", "ARROWDOWN"}, "Down"},
        {{"LEFT", "ARROWLEFT"}, "Left"},
        {{"RIGHT", "ARROWRIGHT"}, "Right"},
        {{"ENTER", "RETURN"}, "Return"},
        {{"SPACE"}, "space"},
        {{"TAB"}, "Tab"},
        {{"ESCAPE", "ESC"}, "Escape"},
        {{"BACKSPACE"}, "BackSpace"},
        {{"DELETE"}, "Delete"},
        {{"INSERT"}, "Insert"},
        {{"HOME"}, "Home"},
        {{"END"}, "End"},
        {{"PAGEUP"}, "Prior"},
        {{"PAGEDOWN"}, "Next"},
        {{"CAPSLOCK"}, "Caps_Lock"},
        {{"NUMLOCK"}, "Num_Lock"},
        {{"SCROLLLOCK"}, "Scroll_Lock"},
        {{"PRINTSCREEN"}, "Print"},
        {{"PAUSE"}, "Pause"},
        {{"`", "BACKQUOTE"}, "grave"},
        {{"-", "MINUS"}, "minus"},
        {{"=", "EQUAL"}, "equal"},
        {{"[", "BRACKETLEFT"}, "bracketleft"},
        {{"]", "BRACKETRIGHT"}, "bracketright"},
        {{"\\", "BACKSLASH"}, "backslash"},
        {{";", "SEMICOLON"}, "semicolon"},
        {{"'", "QUOTE"}, "apostrophe"},
        {{",", "COMMA"}, "comma"},
        {{".", "PERIOD"}, "period"},
        {{"/", "SLASH"}, "slash"},
        {{"NUMADD", "NUMPADADD"}, "KP_Add"},
        {{"NUMSUBTRACT", "NUMPADSUBTRACT"}, "KP_Subtract"},
        {{"NUMMULTIPLY", "NUMPADMULTIPLY"}, "KP_Multiply"},
        {{"NUMDIVIDE", "NUMPADDIVIDE"}, "KP_Divide"},
        {{"NUMDECIMAL", "NUMPADDECIMAL"}, "KP_Decimal"},
        {{"NUMENTER", "NUMPADENTER"}, "KP_Enter"},
        {{"NUMEQUAL", "NUMPADEQUAL"}, "KP_Equal"},
        {{"AUDIOVOLUMEUP", "VOLUMEUP"}, "XF86AudioRaiseVolume"},
        {{"AUDIOVOLUMEDOWN", "VOLUMEDOWN"}, "XF86AudioLowerVolume"},
        {{"AUDIOVOLUMEMUTE", "VOLUMEMUTE"}, "XF86AudioMute"},
        {{"MEDIAPLAYPAUSE", "MEDIAPLAY"}, "XF86AudioPlay"},
        {{"MEDIAPAUSE"}, "XF86AudioPause"},
        {{"MEDIASTOP"}, "XF86AudioStop"},
        {{"MEDIATRACKNEXT", "MEDIANEXTTRACK"}, "XF86AudioNext"},
        {{"MEDIATRACKPREVIOUS", "MEDIAPREVTRACK", "MEDIAPREVIOUSTRACK"}, "XF86AudioPrev"},
    };
    for (const auto& [aliases, sym] : named) {
      for (const auto& alias : aliases) list.push_back({alias, sym});
    }
    return list;
  }();
  return names;
}

// The code of an upper-cased key name, 0 for none.
std::uint32_t key_code(std::string_view upper, std::string* keysym) {
  const auto& names = key_names();
  const auto found = std::find_if(names.begin(), names.end(), [&](const KeyName& k) { return k.name == upper; });
  if (found == names.end()) return 0;
  *keysym = found->keysym;
  // The second search goes by symbol, which is what makes aliases equal: KEYB is the fourth entry,
  // but the first with symbol b is the third, so both B and KEYB answer 3. Adding one keeps 0 free
  // for an unknown name.
  const auto first = std::find_if(names.begin(), names.end(), [&](const KeyName& k) { return k.keysym == *keysym; });
  return static_cast<std::uint32_t>(first - names.begin()) + 1;
}

// Expects upper-cased text. The either-or names such as CommandOrControl always mean the Command
// bit here, so CmdOrCtrl+K equals Super+K and differs from Ctrl+K.
std::optional<std::uint32_t> modifier(std::string_view upper) {
  if (upper == "ALT" || upper == "OPTION") return native::kHotKeyAlt;
  if (upper == "CONTROL" || upper == "CTRL") return native::kHotKeyControl;
  if (upper == "SHIFT") return native::kHotKeyShift;
  for (std::string_view command : {"COMMAND", "CMD", "SUPER", "COMMANDORCONTROL", "COMMANDORCTRL", "CMDORCTRL",
                                   "CMDORCONTROL"}) {
    if (upper == command) return native::kHotKeyCommand;
  }
  return std::nullopt;
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char matters: toupper is undefined for negative values, which bytes of
  // non-ASCII text can be where char is signed.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Still a view into the caller's text, and empty when the text was all blanks.
  return text;
}

}  // namespace

Result<Binding> parse(std::string_view text) {
  std::vector<std::string_view> parts;
  if (text.find('+') == std::string_view::npos) {
    parts.push_back(text);
  } else {
    for (std::size_t start = 0;;) {
      const std::size_t plus = text.find('+', start);
      // Without a further plus sign the count is npos, which takes the rest of the text. Adjacent
      // or trailing plus signs produce empty parts: Ctrl++ becomes Ctrl and two empty ones, and is
      // refused below.
      parts.push_back(trimmed(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
      if (plus == std::string_view::npos) break;
      start = plus + 1;
    }
  }
  Binding binding;
  std::uint32_t code = 0;
  for (std::string_view part : parts) {
    // A non-zero code means the key was already read, so anything after it fails: both A+Ctrl and
    // A+B are refused.
    if (part.empty() || code != 0) return fail(std::string(kInvalid));
    const std::string upper = upper_case(part);
    if (auto bit = modifier(upper)) {
      // Bits are merged, so the order of modifiers and a repeated one make no difference to the
      // id.
      binding.key.modifiers |= *bit;
      continue;
    }
    code = key_code(upper, &binding.key.keysym);
    if (code == 0) return fail(std::string(kInvalid));
  }
  // Reached without a key when the text held only modifiers, as in Ctrl+Shift.
  if (code == 0) return fail(std::string(kInvalid));
  // The table is far shorter than 65,536 entries, so a code never reaches into the modifier bits.
  // For Ctrl+K the code is 21, and the id is 21 plus the Control bit times 65,536.
  binding.id = code | (binding.key.modifiers << 16);
  return binding;
}

Result<std::vector<Binding>> validate(const domain::model::settings::ShortcutSettings& settings) {
  std::vector<Binding> bindings;
  // Switched-off shortcuts are not parsed at all, so a malformed combination causes no error until
  // they are enabled.
  if (!settings.enabled) return bindings;
  // The order must match kActions and kConflictCodes, since the position becomes the binding's
  // action.
  const std::array<const std::optional<std::string>*, 5> fields = {
      &settings.check_and_speak, &settings.toggle_mute, &settings.toggle_pause, &settings.skip_current,
      &settings.replay_last};
  for (std::size_t action = 0; action < fields.size(); ++action) {
    // An unset field is skipped but keeps its index: with only toggle_pause set, the single
    // binding has action 2.
    if (!*fields[action]) continue;
    auto binding = parse(**fields[action]);
    if (!binding) return fail(binding.error());
    constexpr std::uint32_t kRequired = native::kHotKeyControl | native::kHotKeyCommand | native::kHotKeyAlt;
    // Shift is missing from the mask on purpose of this rule: Shift+F5 is refused, Ctrl+Shift+F5
    // passes.
    if ((binding->key.modifiers & kRequired) == 0) return fail(std::string(kNeedsModifier));
    // Compared by id, not by text, so Ctrl+A and control+KeyA count as the same combination.
    const bool taken = std::any_of(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.id == binding->id; });
    if (taken) return fail(std::string(kNotDistinct));
    binding->action = action;
    bindings.push_back(std::move(*binding));
  }
  return bindings;
}

std::optional<std::string_view> conflict_code(std::string_view text) {
  for (std::string_view code : kConflictCodes) {
    // Returns the constant's own view rather than the argument, so the result stays valid after
    // the caller's text is gone.
    if (text == code) return code;
  }
  return std::nullopt;
}

}  // namespace tovu::app::shortcuts
