// The settings an edit is made on, and the revision its save is sent on.
//
// An edit starts from a base: the settings revision and the settings the
// page showed when it began (a form when it opened, a switch when it was
// clicked). Its save goes on the base's revision, or on the newest
// snapshot's while every key it writes still holds there what it held in
// the base: a change made elsewhere to those keys is then refused by the
// service as a conflict, a change to other keys is not. A save that
// succeeds moves its base on to what it saved, so that the next save of
// the same form goes on the revision it made; and the page's own saves
// are no change made elsewhere to an edit it began before them.

export function settingsBase(snapshot) {
  return {revision: Number.isInteger(snapshot?.settings_revision) ? snapshot.settings_revision : undefined,
    settings: snapshot?.settings ?? {}};
}

function same(a, b) {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return a === b;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.hasOwn(b, key) && same(a[key], b[key]));
}

const untouched = (base, snapshot, patch) =>
  Object.keys(patch ?? {}).every((key) => same(snapshot?.settings?.[key] ?? null, base.settings?.[key] ?? null));

// The expected revision of a save of `patch` made on `base`, with
// `snapshot` the newest the page holds; undefined when none is known.
export function revisionFor(base, snapshot, patch) {
  const current = snapshot?.settings_revision;
  if (Number.isInteger(current) && untouched(base, snapshot, patch)) {
    return Number.isInteger(base.revision) ? Math.max(base.revision, current) : current;
  }
  return base.revision;
}

// `base` as the page's own saves `saves` ({from, to, values}, oldest
// first) moved it on: each one made on the revision it stands on.
export function withOwnSaves(base, saves) {
  let moved = base;
  for (const save of saves) {
    if (save.from === moved.revision) moved = {revision: save.to, settings: {...moved.settings, ...save.values}};
  }
  return moved;
}

// The values of the keys of `patch` in `saved` (the settings document the
// save answered), the sent ones where it has none.
export function writtenValues(patch, saved) {
  return Object.fromEntries(Object.entries(patch ?? {})
    .map(([key, value]) => [key, saved && typeof saved === 'object' && key in saved ? saved[key] : value]));
}

// After a save on `revision` made on the settings `from` wrote `values`:
// `base` stands on the revision that save made.
export function advanceBase(base, revision, from, values) {
  if (!Number.isInteger(revision)) return;
  base.revision = revision + 1;
  base.settings = {...from, ...values};
}

export const isConflict = (error) =>
  String(typeof error === 'string' ? error : error?.message ?? '').startsWith('configuration_conflict');
