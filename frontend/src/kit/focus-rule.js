// Where the focus goes when the control that holds it goes away or moves,
// one rule for the whole page, so that the next Tab goes on from where the
// user was and never starts again at the top of the page:
// 1. A box that closes (a dialog, a side sheet, an editor, a calendar, a
//    list) gives the focus back to the control that opened it, also when it
//    closes through its discard question, once every box of that close has
//    left the window (`giveBack`, `useOpenerFocus`); a question answered
//    "Keep editing" or "Cancel", by Enter as by Escape, gives it back to
//    where it was when it was asked (kit/dialogs.js).
// 2. A control whose own action runs keeps it: a button the page turns off
//    (busy while its action runs, disabled because nothing is left for it
//    to do or while another action runs) while it has the focus stays
//    focusable, is named unavailable (aria-disabled) and takes no press,
//    and is disabled only once the focus has left it (`useHeldFocus`: every
//    button of the kit, kit/button.js, so also a switch, a menu's trigger,
//    a choice and a stepper's buttons); a form that locks its fields while
//    its action runs first hands the focus from the field to the button of
//    the action (`toSubmitter`); but in a box of rows (a message's detail)
//    a row's control that an action disables or takes away hands it to the
//    next control of its row, and takes it back while nothing else took it
//    (kit/kept-focus.js).
// 3. A control that puts a view in the place of the one it stands in (a
//    run's details, a tab another button shows) hands it to the first
//    control of the view it shows (`focusFirst`), and one that leaves a
//    whole window for another (the end of the first-run guide) to the
//    heading of the page it shows (`focusHeading`); the control that goes
//    back hands it to the control that opened that view (rule 1).
// An opener that has gone while its box was open (an "Add" button whose
// place another took) is found again through its stand-in, the element
// of the same `data-opener` name.
// A focus the user has meanwhile put elsewhere is never taken away.
import {useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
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
// With `always`, it is given back after the drawing wherever the browser
// put it meanwhile (a question answered at once, before the user could
// move it).
export function giveBack(control, {always = false} = {}) {
  if (!control) return;
  const name = control.getAttribute?.('data-opener');
  const found = () => (control.isConnected || !name ? control
    : document.querySelector(`[data-opener="${CSS.escape(name)}"]`));
  if (takes(found())) found().focus();
  requestAnimationFrame(() => {
    const target = found();
    if (takes(target) && (always || nowhere())) target.focus();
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

// Rule 2 for a button: `off` (disabled or busy) is held while the button
// (`ref`, else its own) has the focus. Gives {ref, held, onBlur}: a held
// button is drawn as an inactive one and not disabled; `onBlur` draws it
// again once the focus has left, disabled then.
export function useHeldFocus(off, ref = null) {
  const own = useRef(null);
  const button = ref ?? own;
  const [, redraw] = useState(0);
  const held = Boolean(off) && button.current !== null && button.current === document.activeElement
    && !button.current.closest('[data-kept-focus]');
  return {ref: button, held, onBlur: held ? () => redraw((n) => n + 1) : undefined};
}

// Rule 2 for a form that locks its fields while its action runs: called as
// it submits, it moves the focus from a field (Enter pressed there) to the
// button that submits, which holds it while the action runs.
export function toSubmitter(event) {
  const button = event.submitter ?? event.currentTarget?.querySelector?.('[type="submit"]');
  if (button && document.activeElement !== button && event.currentTarget?.contains?.(document.activeElement)) {
    button.focus({preventScroll: true});  // the form stands where it was
  }
}

// Rule 3 for a window that gives way to the frame: the heading of the page
// it shows takes the focus after the drawing, unless the focus went
// elsewhere meanwhile.
export function focusHeading() {
  requestAnimationFrame(() => {
    if (nowhere()) document.querySelector('.page-title h1')?.focus();
  });
}
