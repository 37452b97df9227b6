// Key combinations of the global shortcuts: a key press turned into the
// service's text (modifiers Control, Super, Alt, Shift, then one key), the
// symbols and spoken names a combination is shown with, and the action a
// service error names.
export const SHORTCUT_ACTIONS = [
  {id: 'check_and_speak', label: '检查并播报'},
  {id: 'toggle_mute', label: '切换静音'},
  {id: 'toggle_pause', label: '暂停或继续播报'},
  {id: 'skip_current', label: '跳过当前播报'},
  {id: 'replay_last', label: '重听上一条'},
];

const NAMED_KEYS = {
  Space: 'Space', Enter: 'Enter', NumpadEnter: 'Enter', Backspace: 'Backspace', Delete: 'Delete', Home: 'Home',
  End: 'End', PageUp: 'PageUp', PageDown: 'PageDown', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left',
  ArrowRight: 'Right',
};
const MODIFIER_KEYS = new Set(['Control', 'Meta', 'Alt', 'Shift', 'OS', 'AltGraph']);

// The key of a press by its physical code (Option changes the typed
// character), or null when it is none of the keys a shortcut may use.
function keyOf(code) {
  if (/^Key[A-Z]$/.test(code)) return code.slice(3);
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  const fn = /^F([1-9]|1[0-9]|2[0-4])$/.exec(code);
  if (fn) return code;
  return NAMED_KEYS[code] ?? null;
}

// {text} for a valid combination, {ignored} for a bare modifier, else
// {refused}.
export function combinationOf(event) {
  if (MODIFIER_KEYS.has(event.key)) return {ignored: true};
  const key = keyOf(event.code ?? '');
  if (!key || !(event.ctrlKey || event.metaKey || event.altKey)) return {refused: true};
  const parts = [];
  if (event.ctrlKey) parts.push('Control');
  if (event.metaKey) parts.push('Super');
  if (event.altKey) parts.push('Alt');
  if (event.shiftKey) parts.push('Shift');
  parts.push(key);
  return {text: parts.join('+')};
}

const SYMBOLS = {
  Control: ['⌃', 'Control'], Ctrl: ['⌃', 'Control'], Alt: ['⌥', 'Option'], Option: ['⌥', 'Option'],
  Shift: ['⇧', 'Shift'], Super: ['⌘', 'Command'], Meta: ['⌘', 'Command'], Command: ['⌘', 'Command'],
  Cmd: ['⌘', 'Command'], Left: ['←', 'Left'], Right: ['→', 'Right'], Up: ['↑', 'Up'], Down: ['↓', 'Down'],
};
// Outside macOS the keys go by the names printed on them.
const NAMES = {Control: 'Ctrl', Ctrl: 'Ctrl', Alt: 'Alt', Option: 'Alt', Shift: 'Shift', Super: 'Super', Meta: 'Super',
  Command: 'Super', Cmd: 'Super'};
const parts = (text) => String(text).split('+').filter(Boolean);
const named = (platform) => platform && platform !== 'macos';
export const shortcutSymbols = (text, platform) => (named(platform)
  ? parts(text).map((p) => NAMES[p] ?? SYMBOLS[p]?.[0] ?? p).join('+')
  : parts(text).map((p) => SYMBOLS[p]?.[0] ?? p).join(''));
export const shortcutSpoken = (text, platform) =>
  parts(text).map((p) => (named(platform) ? NAMES[p] : undefined) ?? SYMBOLS[p]?.[1] ?? p).join(' + ');
// The modifiers a combination needs, as the hint names them.
export const modifierHint = (platform) => (named(platform) ? 'Ctrl、Alt 或 Super' : '⌃、⌘ 或 ⌥');

// The action a `shortcut_conflict_<action>` text names, or null.
export function conflictNamed(text) {
  const found = /shortcut_conflict_([a-z_]+)/.exec(String(text ?? ''));
  if (!found) return null;
  return SHORTCUT_ACTIONS.find((a) => found[1].startsWith(a.id))?.id ?? null;
}

export const duplicateFailure = (text) => /shortcut_duplicate|already registered|已被占用/i.test(String(text ?? ''));
