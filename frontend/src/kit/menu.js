// A labelled choice of one value whose options open below it in the page's
// own list (`menu-field`), where the platform's <select> would open a list
// of the system's own look. The trigger opens it by a click, Enter, Space
// or Down; in the list the arrow keys, Home and End move, Enter or a click
// chooses, and Escape, Tab, a press outside it or a scroll closes it.
import {html, useEffect, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {useRovingRows} from './roving.js';

let menus = 0;

// `options` [{value, label}].
export function MenuField({label, options, value, onChange, disabled = false}) {
  const id = useRef(`menu-${++menus}`).current;
  const [open, setOpen] = useState(false);
  const box = useRef(null);
  const trigger = useRef(null);
  const list = useRef(null);
  const chosen = options.find((option) => option.value === value) ?? options[0];
  const rows = useRovingRows({keys: options.map((option) => option.value), current: chosen?.value ?? null,
    onOpen: (picked) => pick(picked)});
  const close = (refocus) => {
    setOpen(false);
    if (refocus) trigger.current?.focus();
  };
  const pick = (picked) => {
    close(true);
    if (picked !== value) onChange?.(picked);
  };
  // The list takes the focus as it is drawn, so that the next key is its own.
  useLayoutEffect(() => {
    if (open) list.current?.querySelector('[tabindex="0"]')?.focus();
  }, [open]);
  useEffect(() => {
    if (!open) return undefined;
    const outside = (event) => { if (!box.current?.contains(event.target)) close(false); };
    const scrolled = (event) => { if (!list.current?.contains(event.target)) close(false); };
    window.addEventListener('pointerdown', outside, true);
    window.addEventListener('scroll', scrolled, true);
    return () => {
      window.removeEventListener('pointerdown', outside, true);
      window.removeEventListener('scroll', scrolled, true);
    };
  }, [open]);
  const onTriggerKey = (event) => {
    if (['ArrowDown', 'Enter', ' '].includes(event.key)) {
      event.preventDefault();
      setOpen(true);
    }
  };
  const onListKey = (event) => {
    if (event.key === 'Escape') {
      // The list closes, not the dialog it is in.
      event.preventDefault();
      event.stopPropagation();
      close(true);
      return;
    }
    // Tab goes on from the trigger, as from a closed field.
    if (event.key === 'Tab') close(true);
    else rows.listProps.onKeyDown(event);
  };
  return html`<div class="menu-field" ref=${box}>
    <div class="field-label" id=${`${id}-label`}>${label}</div>
    <button type="button" class="menu-trigger" ref=${trigger} id=${id} disabled=${disabled}
      aria-haspopup="listbox" aria-expanded=${open ? 'true' : 'false'} aria-labelledby=${`${id}-label ${id}`}
      onClick=${() => setOpen(!open)} onKeyDown=${onTriggerKey}>${chosen?.label ?? ''}</button>
    ${open && html`<ul class="menu-list" role="listbox" ref=${list} aria-labelledby=${`${id}-label`}
      ...${rows.listProps} onKeyDown=${onListKey}>
      ${options.map((option) => html`<li role="option" key=${option.value} data-row=${option.value}
        tabindex=${rows.rowTabIndex(option.value)} aria-selected=${option.value === chosen?.value ? 'true' : 'false'}
        onClick=${() => pick(option.value)}>${option.label}</li>`)}
    </ul>`}
  </div>`;
}
