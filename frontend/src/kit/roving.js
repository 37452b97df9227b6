// A list that is one Tab stop: of its rows (the elements marked
// `data-row`, the row's key as its value) only one takes the focus by Tab,
// the one last focused, else the current one, else the first. Up and Down
// move the focus to the row before or after, Home and End to the first and
// the last; Enter opens the focused row. A row marked `aria-disabled` is
// passed over.
import {useState} from '../../vendor/htm/preact/standalone.mjs';

const MOVES = {ArrowDown: 1, ArrowUp: -1};

const rowsOf = (list) => [...list.querySelectorAll('[data-row]')]
  .filter((row) => row.getAttribute('aria-disabled') !== 'true' && row.closest('[data-roving]') === list);

// `keys`: the rows' keys in order; `current`: the key the list shows as
// chosen, or null; `onOpen(key)` for Enter, or none where the row's own
// Enter does.
// Gives {listProps (for the element holding the rows), rowTabIndex(key)}.
export function useRovingRows({keys, current = null, onOpen}) {
  const [held, setHeld] = useState(null);
  const stop = keys.includes(held) ? held : keys.includes(current) ? current : keys[0] ?? null;
  const onKeyDown = (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    const list = event.currentTarget;
    const row = event.target.closest?.('[data-row]');
    if (!row || row !== event.target) return;
    const rows = rowsOf(list);
    const at = rows.indexOf(row);
    if (at < 0) return;
    let next = null;
    if (event.key in MOVES) next = rows[Math.min(rows.length - 1, Math.max(0, at + MOVES[event.key]))];
    else if (event.key === 'Home') next = rows[0];
    else if (event.key === 'End') next = rows.at(-1);
    else if (event.key === 'Enter' && onOpen && !event.repeat) {
      event.preventDefault();
      onOpen(row.dataset.row);
      return;
    } else return;
    event.preventDefault();
    // Its focusin remembers it as the list's stop.
    next.focus();
    next.scrollIntoView?.({block: 'nearest'});
  };
  const onFocusIn = (event) => {
    const row = event.target.closest?.('[data-row]');
    if (row && row.closest('[data-roving]') === event.currentTarget) setHeld(row.dataset.row);
  };
  return {
    listProps: {'data-roving': '', onKeyDown, onfocusin: onFocusIn},
    rowTabIndex: (key) => (key === stop ? 0 : -1),
  };
}
