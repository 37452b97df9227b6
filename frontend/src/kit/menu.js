// A choice of one value whose options open in the page's own list, where
// the platform's <select> would open a list of the system's own look: the
// labelled menu field (`menu-field`), and the menu of a view's own trigger
// whose options stand in labelled groups (the inbox's source menu). The
// list stands on the window below its trigger (kit/popover.js). The trigger
// opens it by a click, Enter, Space or Down, and the list takes the focus
// on the chosen option at once; the arrow keys, Home and End move, typed
// letters move to the first option that begins with them, Enter or a click
// chooses, and Escape, Tab, a press outside it or a scroll outside it
// closes it. Choosing or Escape gives the focus back to the trigger; Tab
// goes on from the trigger, as from a closed field.
import {html, useEffect, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {isTab} from '../focus-cycle.js';
import {PlainButton} from './button.js';
import {useFieldId} from './field-id.js';
import {usePopoverPlace} from './popover.js';
import {useRovingRows} from './roving.js';

// An option is {value, label, disabled}; a group {label, options}, a group
// without a label its options alone. Values are told apart as texts.
const keyOf = (value) => String(value);

// Letters typed less than this apart run together as one prefix.
const TYPE_AHEAD_MS = 1000;

// The option a typed prefix reaches, as the platform's lists do: the first
// one from the focused option on whose text begins with `typed` (case
// aside); one letter, or the same letter typed again, moves on to the next
// option that begins with it. Null when none does.
function typedOption(options, focused, typed) {
  const text = typed.toLocaleLowerCase();
  const again = [...text].every((letter) => letter === text[0]);
  const prefix = again ? text[0] : text;
  const at = options.indexOf(focused);
  const from = again ? at + 1 : Math.max(0, at);
  return [...options.slice(from), ...options.slice(0, from)]
    .find((option) => option.textContent.trim().toLocaleLowerCase().startsWith(prefix)) ?? null;
}

function MenuList({labelledBy, groups, chosen, onPick, onClose, listRef, className}) {
  const options = groups.flatMap((group) => group.options);
  const byKey = new Map(options.map((option) => [keyOf(option.value), option]));
  const choose = (key) => {
    const option = byKey.get(key);
    if (option && !option.disabled) onPick(option.value);
  };
  const rows = useRovingRows({keys: options.map((option) => keyOf(option.value)),
    current: chosen == null ? null : keyOf(chosen), onOpen: choose});
  useLayoutEffect(() => { listRef.current?.querySelector('[tabindex="0"]')?.focus(); }, []);
  const typed = useRef({text: '', at: -Infinity});
  const typeAhead = (event) => {
    const run = event.timeStamp - typed.current.at < TYPE_AHEAD_MS ? typed.current.text : '';
    if (event.key.length !== 1 || event.altKey || event.ctrlKey || event.metaKey || (!run && event.key === ' ')) return false;
    typed.current = {text: run + event.key, at: event.timeStamp};
    const enabled = [...listRef.current.querySelectorAll('[role="option"]')]
      .filter((row) => row.getAttribute('aria-disabled') !== 'true');
    const reached = typedOption(enabled, document.activeElement, typed.current.text);
    reached?.focus();
    reached?.scrollIntoView?.({block: 'nearest'});
    event.preventDefault();
    return true;
  };
  const onKeyDown = (event) => {
    if (event.key === 'Escape') {
      // The list closes, not the dialog it is in.
      event.preventDefault();
      event.stopPropagation();
      onClose(true);
      return;
    }
    if (isTab(event)) onClose(true);
    else if (!typeAhead(event)) rows.listProps.onKeyDown(event);
  };
  const option = (item) => {
    const key = keyOf(item.value);
    return html`<li role="option" key=${key} data-row=${key} tabindex=${rows.rowTabIndex(key)}
      aria-selected=${chosen != null && key === keyOf(chosen) ? 'true' : 'false'}
      aria-disabled=${item.disabled ? 'true' : undefined} onClick=${() => choose(key)}>${item.label}</li>`;
  };
  return html`<ul class=${className ? `menu-list ${className}` : 'menu-list'} role="listbox" ref=${listRef}
    aria-labelledby=${labelledBy} ...${rows.listProps} onKeyDown=${onKeyDown}>
    ${groups.map((group, i) => (group.label == null ? group.options.map(option)
      : html`<li role="presentation" class="menu-group" key=${`group-${i}`}>
          <span class="menu-label" aria-hidden="true">${group.label}</span>
          <ul role="group" aria-label=${group.label}>${group.options.map(option)}</ul></li>`))}
  </ul>`;
}

// The trigger and its list. `trigger` gives the trigger's own attributes
// (its class, its name) and `shown` what it shows; the list is named by
// the elements `labelledBy` names, else by the trigger.
export function Menu({id, groups, value, onChange, disabled = false, trigger: own = {}, shown, listClass,
  labelledBy, class: boxClass}) {
  const ownId = useFieldId('menu');
  const triggerId = id ?? ownId;
  const [open, setOpen] = useState(false);
  const box = useRef(null);
  const trigger = useRef(null);
  const list = useRef(null);
  const close = (refocus) => {
    setOpen(false);
    if (refocus) trigger.current?.focus();
  };
  const pick = (picked) => {
    close(true);
    if (keyOf(picked) !== keyOf(value)) onChange?.(picked);
  };
  usePopoverPlace(open, () => trigger.current, list, {matchWidth: true});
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
  return html`<div class=${boxClass} ref=${box}>
    <${PlainButton} ...${own} buttonRef=${trigger} id=${triggerId} disabled=${disabled}
      aria-haspopup="listbox" aria-expanded=${open ? 'true' : 'false'}
      onClick=${() => setOpen(!open)} onKeyDown=${onTriggerKey}>${shown}<//>
    ${open && html`<${MenuList} labelledBy=${labelledBy ?? triggerId} groups=${groups} chosen=${value} onPick=${pick}
      onClose=${close} listRef=${list} className=${listClass} />`}
  </div>`;
}

// A labelled menu field; `options` [{value, label, disabled}].
export function MenuField({label, options, value, onChange, disabled = false}) {
  const id = useFieldId('menu');
  const chosen = options.find((option) => keyOf(option.value) === keyOf(value)) ?? options[0];
  return html`<div class="menu-field">
    <div class="field-label" id=${`${id}-label`}>${label}</div>
    <${Menu} id=${id} class="menu-box" groups=${[{label: null, options}]} value=${chosen?.value ?? null}
      onChange=${onChange} disabled=${disabled} shown=${chosen?.label ?? ''} labelledBy=${`${id}-label`}
      trigger=${{class: 'menu-trigger', 'aria-labelledby': `${id}-label ${id}`, 'data-value': chosen ? keyOf(chosen.value) : ''}} />
  </div>`;
}
