// The snapshot as the page stores it: aged, and under the history lock
// stripped of every personal item.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {aged, lockedView, previewSnapshot} from '../../src/preview.js';

test('a past timed mute and expired failures age; a paged service ages its own jobs', () => {
  const now = 1_800_000_000_000;
  const mutes = [[now - 1, null], [now, null], [now + 1, now + 1], [null, null]];
  for (const [until, shown] of mutes) {
    assert.equal(aged({settings: {muted_until: until}}, now).settings.muted_until, shown, String(until));
  }
  const job = (over) => ({id: 'j', status: 'failed', expires_at: now - 1, wait_reason: 'x', ...over});
  const jobs = [
    [job({}), 'expired'],
    [job({status: 'interrupted', expires_at: now}), 'expired'],
    [job({status: 'queued'}), 'queued'],
    [job({expires_at: now + 1}), 'failed'],
    [job({expires_at: null}), 'failed'],
    [job({handled: true}), 'failed'],
    [job({deleted: true}), 'failed'],
  ];
  for (const [input, status] of jobs) {
    const [out] = aged({settings: {}, jobs: [input]}, now).jobs;
    assert.deepEqual([out.status, out.wait_reason], [status, status === 'expired' ? null : 'x'], JSON.stringify(input));
    assert.equal(aged({settings: {}, query_contract: 'paged-v1', jobs: [input]}, now).jobs[0].status, input.status);
  }
});

test('the locked view keeps settings, presence, playback and capabilities only', () => {
  const full = {
    ...previewSnapshot(),
    history_lock: {enabled: true, locked: false, error: null},
    jobs: [{id: 'j'}], events: [{id: 'e'}], sources: [{id: 's'}], agents: [{id: 'a'}], agent_checks: [{id: 'c'}],
    automations: [{id: 'r'}], automation_runs: [{id: 'u'}], agent_return: {at: 1},
    counts: {unspoken: 3, queued: 2, total: 9, failed: 1},
    refresh: {id: 'x', running: true, results: [{source: 's'}]},
    playback: {job_id: 'j', status: 'playing', elapsed_ms: 5, duration_ms: 9},
    capabilities: {platform: 'linux'},
  };
  const view = lockedView(full);
  for (const key of ['jobs', 'events', 'sources', 'agents', 'agent_checks', 'automations', 'automation_runs']) {
    assert.deepEqual(view[key], [], key);
  }
  assert.equal(view.agent_return, null);
  assert.equal('agents' in view.settings, false);
  assert.equal(view.settings.salutation, full.settings.salutation);
  assert.deepEqual(view.history_lock, {enabled: true, locked: true, error: null});
  assert.deepEqual(view.counts, {unspoken: 0, queued: 0, total: 0});
  assert.deepEqual(view.refresh, {running: false, results: []});
  assert.deepEqual([view.presence, view.playback, view.capabilities], [full.presence, full.playback, full.capabilities]);
  assert.equal('agents' in full.settings, true, 'the snapshot itself is unchanged');
  // Without counts none are made up; without the lock nothing is locked.
  const open = lockedView(previewSnapshot());
  assert.equal('counts' in open, false);
  assert.equal(open.history_lock.locked, false);
});
