// The player's clock as the bar and the sheet show it, drawn again as each
// whole second passes (the rules: frame-state.js).
import {useEffect, useMemo, useState} from '../vendor/htm/preact/standalone.mjs';
import {clockAnchor, elapsedAt, untilNextSecond} from './frame-state.js';

// The elapsed milliseconds to show for `playback` (the snapshot's record):
// it changes only when the service gives a new position and as each whole
// second passes, not with every drawing of the bar.
export function usePlayerClock(playback) {
  const key = [playback?.job_id, playback?.status, playback?.elapsed_ms, playback?.duration_ms].join('\u0000');
  const anchor = useMemo(() => clockAnchor(playback, performance.now()), [key]);
  const [tick, setTick] = useState({anchor, at: anchor.at});
  useEffect(() => {
    let timer = null;
    const arm = () => {
      const wait = untilNextSecond(anchor, performance.now());
      if (wait !== null) {
        timer = setTimeout(() => {
          setTick({anchor, at: performance.now()});
          arm();
        }, wait);
      }
    };
    arm();
    return () => clearTimeout(timer);
  }, [anchor]);
  return elapsedAt(anchor, tick.anchor === anchor ? tick.at : anchor.at);
}
