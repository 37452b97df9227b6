// Key presses turned into shortcut texts, their display, and the action a
// service error names.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {combinationOf, conflictNamed, duplicateFailure, modifierHint, shortcutSpoken, shortcutSymbols}
  from '../../src/settings/shortcut-keys.js';

const press = (code, mods = '', key = code) => ({code, key, ctrlKey: mods.includes('c'), metaKey: mods.includes('m'),
  altKey: mods.includes('a'), shiftKey: mods.includes('s')});

test('a press becomes the service text, modifiers in their order', () => {
  const cases = [
    [press('KeyM', 'cs', 'M'), {text: 'Control+Shift+M'}],
    [press('KeyM', 's', 'M'), {refused: true}],
    [press('ArrowRight', 'ma', 'ArrowRight'), {text: 'Super+Alt+Right'}],
    [press('KeyO', 'smac', 'ø'), {text: 'Control+Super+Alt+Shift+O'}],
    [press('Digit7', 'a', '¶'), {text: 'Alt+7'}],
    [press('F24', 'c'), {text: 'Control+F24'}],
    [press('F25', 'c'), {refused: true}],
    [press('PageDown', 'c'), {text: 'Control+PageDown'}],
    [press('Minus', 'c', '-'), {refused: true}],
    [press('ShiftLeft', 's', 'Shift'), {ignored: true}],
    [press('ControlLeft', 'c', 'Control'), {ignored: true}],
    [press('Space', ''), {refused: true}],
  ];
  for (const [event, expected] of cases) assert.deepEqual(combinationOf(event), expected, JSON.stringify(event));
});

test('a combination is shown with symbols and spoken names', () => {
  const cases = [
    ['Control+Alt+Shift+M', '⌃⌥⇧M', 'Control + Option + Shift + M'],
    ['Super+Alt+Right', '⌘⌥→', 'Command + Option + Right'],
    ['Cmd+Option+Left', '⌘⌥←', 'Command + Option + Left'],
    ['Ctrl+F5', '⌃F5', 'Control + F5'],
  ];
  for (const [text, symbols, spoken] of cases) {
    assert.equal(shortcutSymbols(text), symbols);
    assert.equal(shortcutSymbols(text, 'macos'), symbols);
    assert.equal(shortcutSpoken(text), spoken);
  }
  // Outside macOS the keys carry their printed names.
  const linux = [
    ['Control+Alt+Shift+M', 'Ctrl+Alt+Shift+M', 'Ctrl + Alt + Shift + M'],
    ['Super+Alt+Right', 'Super+Alt+→', 'Super + Alt + Right'],
    ['Cmd+Option+Left', 'Super+Alt+←', 'Super + Alt + Left'],
  ];
  for (const [text, symbols, spoken] of linux) {
    assert.equal(shortcutSymbols(text, 'linux'), symbols);
    assert.equal(shortcutSpoken(text, 'linux'), spoken);
  }
  assert.equal(modifierHint('linux'), 'Ctrl、Alt 或 Super');
  assert.equal(modifierHint('macos'), '⌃、⌘ 或 ⌥');
});

test('service errors name the conflicting action or a duplicate', () => {
  const cases = [
    ['action_failed: shortcut_conflict_toggle_mute', 'toggle_mute', false],
    ['shortcut_conflict_replay_last: taken', 'replay_last', false],
    ['shortcut_conflict_unknown', null, false],
    ['Shortcut ALREADY REGISTERED by another app', null, true],
    ['组合键已被占用', null, true],
    ['shortcut_duplicate', null, true],
    [null, null, false],
  ];
  for (const [text, action, duplicate] of cases) {
    assert.equal(conflictNamed(text), action, text);
    assert.equal(duplicateFailure(text), duplicate, text);
  }
});
