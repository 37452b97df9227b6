// The player's clock as the bar and the sheet show it, drawn again as it
// steps on (the rules: frame-state.js).
import {useEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {playerClock} from './frame-state.js';

const BROWSER_TIMERS = {
  now: () => performance.now(),
  set: (run, wait) => setTimeout(run, wait),
  clear: (timer) => clearTimeout(timer),
};

// The elapsed milliseconds to show for `playback` (the snapshot's record), a
// whole second: it takes a new position from the service when the record
// changes and steps on with its own timer, not with every drawing of the bar.
export function usePlayerClock(playback) {
  const [, redraw] = useState(0);
  const clock = useRef(null);
  const followed = useRef(null);
  if (!clock.current) clock.current = playerClock(BROWSER_TIMERS, () => redraw((n) => n + 1));
  const key = [playback?.job_id, playback?.status, playback?.elapsed_ms, playback?.duration_ms].join('\u0000');
  if (followed.current !== key) {
    followed.current = key;
    clock.current.follow(playback);
  }
  useEffect(() => () => clock.current.stop(), []);
  return clock.current.elapsed();
}
