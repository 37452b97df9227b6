// The page is the whole window: Tab from its last stop comes back to its
// first and Shift+Tab from the first goes to the last, inside the open
// modal dialog when there is one, so that no press lands on the document
// itself, where nothing shows the focus.
// A press of Tab or Shift+Tab. WebKitGTK names the key of Shift+Tab
// (ISO_Left_Tab) "Unidentified"; its code is Tab's.
export const isTab = (event) => event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab');

const FOCUSABLE = 'a[href], button, input, select, textarea, summary, [tabindex], [contenteditable="true"], [contenteditable=""]';

function shown(element) {
  if (element.getClientRects().length === 0) return false;
  return getComputedStyle(element).visibility !== 'hidden';
}

// The stops Tab reaches inside `scope`, in document order (the page uses
// no positive tabindex and no native radio buttons).
export function tabStops(scope) {
  return [...scope.querySelectorAll(FOCUSABLE)].filter((element) => {
    if (element.tabIndex < 0 || element.disabled || element.closest('[inert], [aria-hidden="true"]')) return false;
    if (element.matches('input[type="hidden"]') || !shown(element)) return false;
    // A closed <details> shows only its summary.
    const details = element.parentElement?.closest('details:not([open])');
    return !details || (element.matches('summary') && element.parentElement === details);
  });
}

// The open modal dialog on top, else the page.
function scopeOf(doc) {
  const modal = [...doc.querySelectorAll('dialog[open]')].filter((dialog) => {
    try {
      return dialog.matches(':modal');
    } catch {
      return true;
    }
  });
  return modal.at(-1) ?? doc.body;
}

const follows = (a, b) => Boolean(a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING);

export function installFocusCycle(win = window) {
  win.addEventListener('keydown', (event) => {
    if (!isTab(event) || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    const doc = win.document;
    const scope = scopeOf(doc);
    const stops = tabStops(scope);
    if (stops.length === 0) return;
    const active = doc.activeElement;
    const inside = active && active !== doc.body && scope.contains(active);
    // Past the last stop (or before the first) the browser would leave the
    // page: the press goes round instead.
    const onward = inside && (event.shiftKey ? stops.some((stop) => follows(stop, active)) : stops.some((stop) => follows(active, stop)));
    if (onward) return;
    event.preventDefault();
    (event.shiftKey ? stops.at(-1) : stops[0]).focus();
  });
}
