// Recorded states: parts of a snapshot that the service here cannot make,
// laid over the live snapshot. Each says why and whose work makes it live;
// `fixtureKeyErrors` holds each against a live answer, so that a fixture
// whose shape drifted from the service's, or whose member the service now
// fills, is noticed. `whole` members must have exactly the live member's
// keys; `maps` are objects keyed by data (not compared).
export const FIXTURES = {
  playing: {
    why: 'the null output finishes a sentence in moments, too soon to read an exact elapsed time; '
      + 'stays recorded (the audio output decides the times)',
    patch: {playback: {job_id: null, status: 'playing', elapsed_ms: 5000, duration_ms: 20000, muted: false, paused: false}},
    whole: ['playback'],
  },
  paused: {
    why: 'pausing needs a sentence that plays long enough; stays recorded like `playing`',
    patch: {playback: {job_id: null, status: 'paused', elapsed_ms: 65000, duration_ms: null, muted: false, paused: true}},
    whole: ['playback'],
  },
  checkDone: {
    why: 'a message check with results needs configured sources that answer (mail, SMS, notifications); '
      + 'live once the source workers run against the test fakes',
    patch: {refresh: {id: 'check-1', running: false, completed_at: 0, errors: [],
      results: {'src-mail': '收到 2 条新消息'}}},
    whole: ['refresh'],
    maps: ['refresh.results'],
  },
  checkFailed: {
    why: 'a failing source check needs a source whose server refuses; live with `checkDone`',
    patch: {refresh: {id: 'check-2', running: false, completed_at: 0, errors: ['src-sms'],
      results: {'src-mail': '收到 2 条新消息', 'src-sms': 'Service connection closed'}}},
    whole: ['refresh'],
    maps: ['refresh.results'],
  },
  captionTimePicker: {
    why: 'only the desktop caption\'s "remind me later" sets it (no caption window here)',
    patch: {caption_time_picker: ['job-1', 'token-1']},
  },
  ttsBillingBlocked: {
    why: 'only a speech provider reporting an exhausted balance sets it (no provider reachable here)',
    patch: {tts_billing_blocked: 'MiniMax 余额不足'},
  },
  windows: {
    why: 'this build reports the platform "linux"; the page\'s "windows" branches are read from a recorded platform',
    patch: {capabilities: {platform: 'windows'}},
  },
  macos: {
    why: 'this build reports the platform "linux"; the page\'s "macos" branches (the Dock switch) '
      + 'are read from a recorded platform',
    patch: {capabilities: {platform: 'macos'}},
  },
};

const plain = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// `live` with `patch` laid over it: objects merged member by member, every
// other value replaced.
export function overlay(live, patch) {
  if (!plain(live) || !plain(patch)) return structuredClone(patch);
  const merged = {...live};
  for (const [key, value] of Object.entries(patch)) merged[key] = key in live ? overlay(live[key], value) : structuredClone(value);
  return merged;
}

// What keeps `fixture` from matching the live snapshot `live` ([] when it matches).
export function fixtureKeyErrors(fixture, live) {
  const errors = [];
  const walk = (patch, answer, path) => {
    for (const [key, value] of Object.entries(patch)) {
      const at = path ? `${path}.${key}` : key;
      if (!plain(answer) || !(key in answer)) {
        errors.push(`${at}: not in the live answer`);
        continue;
      }
      if (!path && answer[key] !== null && !plain(value)) {
        errors.push(`${at}: the live answer fills it (${JSON.stringify(answer[key])}); make the test live`);
      }
      if (fixture.maps?.includes(at)) continue;
      if (plain(value)) {
        if (!plain(answer[key])) errors.push(`${at}: an object here, ${JSON.stringify(answer[key])} live`);
        else walk(value, answer[key], at);
      }
    }
  };
  walk(fixture.patch, live, '');
  for (const member of fixture.whole ?? []) {
    const mine = Object.keys(fixture.patch[member]).sort().join(',');
    const theirs = Object.keys(live[member] ?? {}).sort().join(',');
    if (mine !== theirs) errors.push(`${member}: keys ${mine}, live ${theirs}`);
  }
  return errors;
}
