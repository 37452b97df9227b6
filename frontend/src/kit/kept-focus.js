// A box whose controls an action disables while it runs, or after it (a
// play button while its message plays), or takes away keeps the focus in
// it: when the focused control of one of its rows (`rows`, a selector) can
// no longer hold the focus and the focus has fallen on nothing, it goes to
// the next control of that row that takes it, else to the row's first; and
// back to the control once it takes it again, while the focus is still on
// nothing. A press of the pointer, or a focus elsewhere, ends the watch.
// The box carries `data-kept-focus`, so that its buttons hand the focus on
// instead of holding it while they are off (kit/focus-rule.js).
import {useEffect, useRef} from '../../vendor/htm/preact/standalone.mjs';

const usable = (control) => control.isConnected && !control.disabled;

export function useKeptFocus(box, rows) {
  const held = useRef(null);  // {control, row}: the control of a row that had the focus
  const lost = useRef(false);  // it lost it to nothing
  useEffect(() => {
    const focused = (event) => {
      const row = box.current?.contains(event.target) ? event.target.closest?.(rows) : null;
      held.current = row ? {control: event.target, row} : null;
      lost.current = false;
    };
    const pressed = () => { held.current = null; };
    document.addEventListener('focusin', focused);
    document.addEventListener('pointerdown', pressed, true);
    return () => {
      document.removeEventListener('focusin', focused);
      document.removeEventListener('pointerdown', pressed, true);
    };
  }, []);
  useEffect(() => {
    box.current?.setAttribute('data-kept-focus', '');
    const kept = held.current;
    if (!kept) return;
    const active = document.activeElement;
    const fell = !active || active === document.body || (active === kept.control && !usable(kept.control));
    if (!fell) return;
    if (usable(kept.control)) {
      if (lost.current) kept.control.focus();
      return;
    }
    lost.current = true;
    const controls = kept.row.isConnected ? [...kept.row.querySelectorAll('button')] : [];
    (controls.slice(controls.indexOf(kept.control) + 1).find(usable) ?? controls.find(usable))?.focus();
  });
}
