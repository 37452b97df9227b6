// The revision a settings save is sent on: the one its edit was made on,
// unless the keys it writes hold there what they held then; the page's own
// saves move an edit made before them on.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {advanceBase, isConflict, revisionFor, settingsBase, withOwnSaves, writtenValues}
  from '../../src/settings-base.js';

const snapshot = (revision, settings) => ({settings_revision: revision, settings});

test('a save goes on its base unless the keys it writes are as they were there', () => {
  const base = settingsBase(snapshot(5, {salutation: '', theme: 'light', server: {host: '127.0.0.1', port: 1}}));
  const cases = [
    // another window named the user meanwhile: the form's own revision, refused by the service
    ['changed elsewhere', snapshot(6, {salutation: 'Pim', theme: 'light'}), {salutation: 'Kim'}, 5],
    // only another key moved on: the newest revision
    ['other key moved', snapshot(7, {salutation: '', theme: 'dark'}), {salutation: 'Kim'}, 7],
    // the same values in another key order are the same
    ['same object', snapshot(8, {salutation: '', server: {port: 1, host: '127.0.0.1'}}), {server: {port: 2}}, 8],
    ['object moved', snapshot(8, {server: {host: '0.0.0.0', port: 1}}), {server: {port: 2}}, 5],
    // a snapshot older than the base (a save of this form not yet read back)
    ['older snapshot', snapshot(4, {salutation: ''}), {salutation: 'Kim'}, 5],
    ['no snapshot revision', {settings: {salutation: ''}}, {salutation: 'Kim'}, 5],
  ];
  for (const [name, shown, patch, expected] of cases) assert.equal(revisionFor(base, shown, patch), expected, name);
  assert.equal(revisionFor(settingsBase({}), snapshot(3, {}), {theme: 'dark'}), 3);
  assert.equal(revisionFor(settingsBase({}), {}, {theme: 'dark'}), undefined);
});

test('a form saving twice sends the second save on the revision its first made', () => {
  const base = settingsBase(snapshot(5, {quiet_start: '23:00', quiet_end: '08:00'}));
  const patch = {quiet_start: '22:00', quiet_end: '08:00'};
  const revision = revisionFor(base, snapshot(5, base.settings), patch);
  advanceBase(base, revision, base.settings, writtenValues(patch, {quiet_start: '22:00', quiet_end: '08:00', muted: false}));
  assert.deepEqual(base, {revision: 6, settings: {quiet_start: '22:00', quiet_end: '08:00'}});
  const next = {quiet_start: '22:00', quiet_end: '07:00'};
  // Not read back yet, or read back with the form's values: its own revision.
  assert.equal(revisionFor(base, snapshot(5, {quiet_start: '23:00', quiet_end: '08:00'}), next), 6);
  assert.equal(revisionFor(base, snapshot(6, base.settings), next), 6);
  // Another window changed them after it: refused.
  assert.equal(revisionFor(base, snapshot(7, {quiet_start: '21:00', quiet_end: '08:00'}), next), 6);
});

test('the page\'s own saves are no change made elsewhere', () => {
  // Two clicks on the theme before the first save came back: the second
  // was made on what the first saved.
  const second = settingsBase(snapshot(5, {theme: 'light'}));
  const own = [{from: 3, to: 4, values: {salutation: 'x'}}, {from: 5, to: 6, values: {theme: 'dark'}}];
  const moved = withOwnSaves(second, own);
  assert.deepEqual(moved, {revision: 6, settings: {theme: 'dark'}});
  assert.equal(revisionFor(moved, snapshot(6, {theme: 'dark'}), {theme: 'system'}), 6);
  // Another window's save in between is no save of this page's.
  assert.equal(withOwnSaves(second, [{from: 6, to: 7, values: {theme: 'dark'}}]), second);
  assert.equal(revisionFor(withOwnSaves(second, []), snapshot(6, {theme: 'dark'}), {theme: 'system'}), 5);
});

test('a conflict is told by its code', () => {
  const cases = [['configuration_conflict: Settings changed; reload before saving', true],
    [{message: 'configuration_conflict: x'}, true], ['action_failed: configuration_conflict', false], [null, false]];
  for (const [error, expected] of cases) assert.equal(isConflict(error), expected, JSON.stringify(error));
});
