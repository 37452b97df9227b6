// The tooltip: shown 300 ms after the pointer enters or the focus arrives
// from the keyboard, hidden when they leave, on Escape, on a press of the
// trigger and when anything scrolls; the trigger is described by it. It
// sits on its own layer, above the feedback toast, above its trigger or
// below, left or right of it (`side`), turned to the other side where the
// window has no room.
import {html, useEffect, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';

export const TOOLTIP_DELAY_MS = 300;
let tips = 0;

// Whether the last input was a key press. Focus that a dialog gives its
// first control as it opens under a click shows no tooltip (the web view
// marks that focus as visible all the same, so :focus-visible cannot tell).
let keyboard = false;
if (typeof window !== 'undefined') {
  window.addEventListener('keydown', () => { keyboard = true; }, true);
  window.addEventListener('pointerdown', () => { keyboard = false; }, true);
}

export function Tooltip({text, side = 'top', children}) {
  const id = useRef(`tooltip-${++tips}`).current;
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState(null);
  const anchor = useRef(null);
  const tip = useRef(null);
  const timer = useRef(null);
  const cancel = () => {
    clearTimeout(timer.current);
    timer.current = null;
  };
  const show = () => {
    cancel();
    timer.current = setTimeout(() => {
      const box = anchor.current?.getBoundingClientRect();
      if (!box) return;
      if (side === 'right') setPlace({left: box.right + 6, top: box.top + box.height / 2});
      else if (side === 'left') setPlace({left: box.left - 6, top: box.top + box.height / 2});
      else setPlace({left: box.left + box.width / 2, top: side === 'bottom' ? box.bottom + 6 : box.top - 6});
      setOpen(true);
    }, TOOLTIP_DELAY_MS);
  };
  const hide = () => {
    cancel();
    setOpen(false);
  };
  const focused = () => { if (keyboard) show(); };
  useEffect(() => cancel, []);
  // A tip stays only while its trigger stands where it was shown: a
  // scroll anywhere (its box, a sheet over it) ends it.
  useEffect(() => {
    if (!open) return undefined;
    window.addEventListener('scroll', hide, true);
    return () => window.removeEventListener('scroll', hide, true);
  }, [open]);
  // A tip that would leave the window turns to the other side of its
  // trigger, and is pushed back inside along the window's edges.
  useLayoutEffect(() => {
    const box = tip.current?.getBoundingClientRect();
    if (!open || !box || !place) return;
    const margin = 4;
    const next = {...place, side: place.side ?? side};
    const trigger = anchor.current?.getBoundingClientRect();
    if (trigger && next.side === 'left' && box.left < margin) {
      next.side = 'right';
      next.left = trigger.right + 6;
    } else if (trigger && next.side === 'top' && box.top < margin) {
      next.side = 'bottom';
      next.top = trigger.bottom + 6;
    } else if (trigger && next.side === 'bottom' && box.bottom > innerHeight - margin) {
      next.side = 'top';
      next.top = trigger.top - 6;
    }
    if (next.side === 'left' || next.side === 'right') {
      // Beside its trigger: kept inside the window's top and bottom.
      if (box.top < margin) next.top = place.top + (margin - box.top);
      else if (box.bottom > innerHeight - margin) next.top = place.top - (box.bottom - innerHeight + margin);
    } else if (box.left < margin) next.left = place.left + (margin - box.left);
    else if (box.right > innerWidth - margin) next.left = place.left - (box.right - innerWidth + margin);
    if (next.side !== (place.side ?? side) || next.left !== place.left || next.top !== place.top) setPlace(next);
  }, [open, place]);
  useEffect(() => {  // the trigger itself is described by the open tip
    const trigger = anchor.current?.firstElementChild;
    if (!trigger) return;
    if (open) trigger.setAttribute('aria-describedby', id);
    else trigger.removeAttribute('aria-describedby');
  }, [open]);
  if (!text) return children;
  return html`<span class="tooltip-anchor" ref=${anchor}
    onMouseEnter=${show} onMouseLeave=${hide} onPointerDown=${hide} onfocusin=${focused} onfocusout=${hide}
    onKeyDown=${(event) => { if (event.key === 'Escape' && open) hide(); }}>
    ${children}
    ${open && html`<span role="tooltip" id=${id} class="tooltip" data-side=${place.side ?? side} ref=${tip}
      style=${{left: `${place.left}px`, top: `${place.top}px`}}>${text}</span>`}
  </span>`;
}
