// The composition guard: typing with an input method must not submit forms
// or close dialogs. Key presses during a composition (or marked composing,
// or key code 229) are stopped in the capture phase; for 80 ms after a
// composition ended, Enter and Escape in that element are stopped too, a
// stopped Enter or Escape stays stopped until released, and the element's
// form is not submitted within 80 ms of a stopped Enter. The select-all
// guard keeps Ctrl+A (⌘A) to text fields: elsewhere it selects nothing,
// where the browser would select all the text of the page.
const AFTER_MS = 80;

function editable(target) {
  if (!(target instanceof Element)) return false;
  if (target.matches('input, textarea, [role="textbox"]')) return true;
  const value = target.getAttribute('contenteditable');
  return value === '' || value === 'true';
}

export function installCompositionGuard(win = window) {
  let composing = null;  // the element with a running composition
  let ended = null;      // {element, at} of the last ended composition
  let heldKeys = new Set();
  let stoppedEnterAt = -Infinity;
  let stoppedForm = null;
  const reset = () => {
    composing = null;
    ended = null;
    heldKeys = new Set();
  };
  const stop = (event) => {
    event.stopImmediatePropagation();
    event.preventDefault();
  };
  const now = () => win.performance.now();

  win.addEventListener('compositionstart', (event) => {
    if (editable(event.target)) composing = event.target;
  }, true);
  win.addEventListener('compositionend', (event) => {
    if (composing === event.target) composing = null;
    if (editable(event.target)) ended = {element: event.target, at: now()};
  }, true);
  win.addEventListener('keydown', (event) => {
    const target = event.target;
    if (!editable(target)) return;
    if (composing === target || event.isComposing || event.keyCode === 229) return stop(event);
    const guarded = event.key === 'Enter' || event.key === 'Escape';
    if (guarded && ended && ended.element === target && now() - ended.at <= AFTER_MS) {
      heldKeys.add(event.key);
      if (event.key === 'Enter') {
        stoppedEnterAt = now();
        stoppedForm = target.form ?? target.closest('form');
      }
      return stop(event);
    }
    if (guarded && heldKeys.has(event.key)) stop(event);
  }, true);
  win.addEventListener('keyup', (event) => {
    if (heldKeys.delete(event.key)) stop(event);
  }, true);
  win.addEventListener('submit', (event) => {
    if (stoppedForm && event.target === stoppedForm && now() - stoppedEnterAt <= AFTER_MS) stop(event);
  }, true);
  win.addEventListener('focusin', (event) => {
    if (composing && event.target !== composing) reset();
  }, true);
  win.addEventListener('pointerdown', reset, true);
  win.addEventListener('blur', reset);
}

const TEXT_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number']);
function textField(target) {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLInputElement) return TEXT_TYPES.has(target.type);
  return target instanceof HTMLTextAreaElement || target.isContentEditable || target.matches('[role="textbox"]');
}

export function installSelectAllGuard(win = window) {
  win.addEventListener('keydown', (event) => {
    if (String(event.key ?? '').toLowerCase() !== 'a' || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
    if (!textField(event.target)) event.preventDefault();
  });
}
