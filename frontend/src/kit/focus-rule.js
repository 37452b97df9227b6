// Where the focus goes when the control that holds it goes away or moves,
// one rule for the whole page, so that the next Tab goes on from where the
// user was and never starts again at the top of the page:
// 1. A box that closes (a dialog, a side sheet, an editor, a calendar, a
//    list) gives the focus back to the control that opened it, also when it
//    closes through its discard question, once every box of that close has
//    left the window (`giveBack`, `useOpenerFocus`).
// 2. A control whose own action runs keeps it: a switch stays where the
//    focus is while its change is saved (kit/switch.js, `busy`), and a row's
//    control that an action disables or takes away hands it to the next
//    control of its row, and takes it back while nothing else took it
//    (kit/kept-focus.js).
// 3. A control that puts a view in the place of the one it stands in (a
//    run's details, a tab another button shows) hands it to the first
//    control of the view it shows (`focusFirst`); the control that goes
//    back hands it to the control that opened that view (rule 1).
// A focus the user has meanwhile put elsewhere is never taken away.
import {useEffect, useRef} from '../../vendor/htm/preact/standalone.mjs';
import {tabStops} from '../focus-cycle.js';

const nowhere = () => {
  const active = document.activeElement;
  return !active || active === document.body || active === document.documentElement || !active.isConnected;
};

const takes = (control) => Boolean(control?.isConnected) && !control.disabled && !control.closest('[inert]');

// Gives the focus back to `control` now, from the box that closes around
// the focus, and again once the boxes that close with it have gone (a
// modal dialog leaves the window only after its own drawing, and until
// then holds the rest of the page inert), unless the focus went elsewhere.
export function giveBack(control) {
  if (!control) return;
  if (takes(control)) control.focus();
  requestAnimationFrame(() => {
    if (takes(control) && nowhere()) control.focus();
  });
}

// The element that had the focus as a box opened, given back when it goes.
export function useOpenerFocus() {
  const opener = useRef(typeof document === 'undefined' ? null : document.activeElement);
  useEffect(() => () => giveBack(opener.current), []);
  return opener;
}

// Hands the focus to the first control Tab reaches in `box` (after the
// drawing that shows it), when the focus fell from the control that showed
// it or still stands on that control.
export function focusFirst(box, from = null) {
  requestAnimationFrame(() => {
    const element = typeof box === 'function' ? box() : box;
    if (!element || !(nowhere() || document.activeElement === from)) return;
    tabStops(element)[0]?.focus();
  });
}
