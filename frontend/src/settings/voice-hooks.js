// The voice section's hooks: a preview that a second press or leaving
// stops, and the section's write queue over the workspace's operations.
import {useEffect, useMemo, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {errorText} from '../texts/i18n.js';
import {useWorkspace} from '../workspace.js';
import {createWriteQueue} from './voice-rules.js';

// A fresh preview identifier (a version 4 UUID).
export function freshId() {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

// One preview at a time under `key`: `start` plays (after `before`, which
// may refuse by answering false, and then `after(stopped, ok)`), a second press
// or leaving the section stops it; the failure of a preview stopped
// meanwhile is not shown.
export function usePreview(key) {
  const {perform} = useWorkspace();
  const [running, setRunning] = useState(null);
  const current = useRef(null);
  const stop = () => {
    const id = current.current;
    if (!id) return;
    current.current = null;
    setRunning(null);
    desktopApi.test('voice_preview_stop', id).catch(() => {});
  };
  const start = async (kind = 'voice_preview_active', before, after) => {
    if (current.current) return stop();
    if (before && (await before()) === false) return undefined;
    const id = freshId();
    current.current = id;
    setRunning(id);
    const ok = await perform(key, async () => {
      try {
        return await desktopApi.test(kind, id);
      } catch (error) {
        if (current.current !== id) return null;
        throw error;
      }
    });
    const stopped = current.current !== id;
    if (!stopped) {
      current.current = null;
      setRunning(null);
    }
    await after?.(stopped, ok);
    return undefined;
  };
  const drop = () => {
    current.current = null;
    setRunning(null);
  };
  useEffect(() => () => stop(), []);
  return {running, start, stop, drop};
}

// The section's write queue over `perform('voice-write')`.
export function useWriteQueue() {
  const {perform} = useWorkspace();
  const [state, setState] = useState({inFlight: 0, errors: {}});
  const performRef = useRef(perform);
  performRef.current = perform;
  const queue = useMemo(() => createWriteQueue(async (action) => {
    let error = null;
    const ok = await performRef.current('voice-write', async () => {
      try {
        return await action();
      } catch (caught) {
        error = caught;
        throw caught;
      }
    });
    return {ok, error: error === null ? null : errorText(error)};
  }, setState), []);
  return {...state, write: queue.write, discard: queue.discard};
}
