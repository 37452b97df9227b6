// A labelled choice of one value whose options open below it in the page's
// own list (`menu-field`), where the platform's <select> would open a list
// of the system's own look. The trigger opens it by a click, Enter, Space
// or Down; in the list the arrow keys, Home and End move, Enter or a click
// chooses, and Escape, Tab, a press outside it or a scroll closes it.
import {html, useEffect, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {useFieldId} from './fields.js';
import {useRovingRows} from './roving.js';

// The open list: it starts on the chosen option each time it opens, and
// takes the focus as it is drawn, so that the next key is its own.
function MenuList({id, options, chosen, onPick, onClose, listRef}) {
  const rows = useRovingRows({keys: options.map((option) => option.value), current: chosen, onOpen: onPick});
  useLayoutEffect(() => { listRef.current?.querySelector('[tabindex="0"]')?.focus(); }, []);
  const onKeyDown = (event) => {
    if (event.key === 'Escape') {
      // The list closes, not the dialog it is in.
      event.preventDefault();
      event.stopPropagation();
      onClose();
      return;
    }
    // Tab goes on from the trigger, as from a closed field.
    if (event.key === 'Tab') onClose();
    else rows.listProps.onKeyDown(event);
  };
  return html`<ul class="menu-list" role="listbox" ref=${listRef} aria-labelledby=${`${id}-label`}
    ...${rows.listProps} onKeyDown=${onKeyDown}>
    ${options.map((option) => html`<li role="option" key=${option.value} data-row=${option.value}
      tabindex=${rows.rowTabIndex(option.value)} aria-selected=${option.value === chosen ? 'true' : 'false'}
      onClick=${() => onPick(option.value)}>${option.label}</li>`)}
  </ul>`;
}

// `options` [{value, label}].
export function MenuField({label, options, value, onChange, disabled = false}) {
  const id = useFieldId('menu');
  const [open, setOpen] = useState(false);
  const box = useRef(null);
  const trigger = useRef(null);
  const list = useRef(null);
  const chosen = options.find((option) => option.value === value) ?? options[0];
  const close = (refocus) => {
    setOpen(false);
    if (refocus) trigger.current?.focus();
  };
  const pick = (picked) => {
    close(true);
    if (picked !== value) onChange?.(picked);
  };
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
  return html`<div class="menu-field" ref=${box}>
    <div class="field-label" id=${`${id}-label`}>${label}</div>
    <button type="button" class="menu-trigger" ref=${trigger} id=${id} disabled=${disabled}
      aria-haspopup="listbox" aria-expanded=${open ? 'true' : 'false'} aria-labelledby=${`${id}-label ${id}`}
      onClick=${() => setOpen(!open)} onKeyDown=${onTriggerKey}>${chosen?.label ?? ''}</button>
    ${open && html`<${MenuList} id=${id} options=${options} chosen=${chosen?.value ?? null} onPick=${pick}
      onClose=${() => close(true)} listRef=${list} />`}
  </div>`;
}
