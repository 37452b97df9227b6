// The date-and-time field: a local "YYYY-MM-DDTHH:mm" value (the date-only
// variant "YYYY-MM-DD"). A button shows the chosen day with the month
// abbreviated ("Dec 25, 2026", "2026年12月25日") and opens a month calendar,
// which takes the focus on its day; choosing a day keeps the time, or takes
// 09:00 without one; Escape closes the calendar alone; either gives the
// focus back to the button. Beside it a time field named after the field. The
// calendar stands on the window beside the field (kit/popover.js); it keeps
// its place as its months change, being of one height.
import {html, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {t} from '../texts/i18n.js';
import {currentLocale, hourMinute} from '../texts/labels.js';
import {PlainButton} from './button.js';
import {MonthCalendar, parseDay} from './calendar.js';
import {useFieldId} from './field-id.js';
import {giveBack} from './focus-rule.js';
import {usePopoverPlace} from './popover.js';

const DEFAULT_TIME = '09:00';
const pad = (n) => String(n).padStart(2, '0');

export function splitDateTime(value) {
  const match = /^(\d{4}-\d{2}-\d{2})(?:T(\d{2}:\d{2}))?$/.exec(String(value ?? ''));
  return match ? {day: match[1], time: match[2] ?? ''} : {day: '', time: ''};
}

// "HH:mm" from a time as typed: 24-hour "14:03" or "7:05", or with AM/PM
// ("2:03 PM"); null for anything else.
export function parseClock(text) {
  const match = /^\s*(\d{1,2})[:：](\d{2})\s*(?:([ap])\.?\s*m\.?)?\s*$/i.exec(String(text ?? ''));
  if (!match) return null;
  let hour = Number(match[1]);
  const minute = Number(match[2]);
  if (minute > 59) return null;
  if (match[3]) {
    if (hour < 1 || hour > 12) return null;
    hour = (hour % 12) + (match[3].toLowerCase() === 'p' ? 12 : 0);
  } else if (hour > 23) {
    return null;
  }
  return `${pad(hour)}:${pad(minute)}`;
}

// "HH:mm" as the page writes a time of day, in 24-hour form ("14:03").
export function clockText(value) {
  const match = /^(\d{2}):(\d{2})$/.exec(String(value ?? ''));
  return match ? hourMinute(new Date(2000, 0, 1, Number(match[1]), Number(match[2]))) : '';
}

// A time of day "HH:mm" in the page's form, not the browser's (whose time
// input follows its own locale): what is typed (24-hour, or with AM/PM) is
// taken as soon as it reads as a time, and shown again in the page's form
// once the field is left.
export function TimeInput({id, value, onChange, label, disabled = false, class: className = ''}) {
  const [draft, setDraft] = useState(null);
  return html`<input type="text" id=${id} class=${`time-input ${className}`.trim()} aria-label=${label} disabled=${disabled}
    value=${draft ?? clockText(value)} placeholder="HH:mm"
    autocomplete="off" spellcheck="false"
    onInput=${(event) => {
      const text = event.currentTarget.value;
      setDraft(text);
      const parsed = parseClock(text);
      if (parsed) onChange?.(parsed);
    }}
    onBlur=${() => setDraft(null)} />`;
}

export function DateTimeField({label, value, onChange, dateOnly = false, min, max, kept, disabled = false}) {
  const id = useFieldId('datetime');
  const [open, setOpen] = useState(false);
  const box = useRef(null);
  const popover = useRef(null);
  const dayButton = () => box.current?.querySelector('.datetime-day');
  const {day, time} = splitDateTime(value);
  const date = parseDay(day);
  // While open, a press outside the field closes the calendar, and so does
  // Escape wherever the focus is (the day button, the calendar): the
  // calendar only, never the dialog the field stands in; a focus in the
  // calendar goes back to the day button. Installed with the calendar's
  // own drawing, so that an Escape pressed as soon as it shows never
  // reaches the dialog.
  useLayoutEffect(() => {
    if (!open) return undefined;
    const outside = (event) => { if (!box.current?.contains(event.target)) setOpen(false); };
    const escape = (event) => {
      // A menu of the calendar that is open closes alone.
      if (event.key !== 'Escape' || event.target.closest?.('.menu-list')) return;
      event.preventDefault();
      event.stopPropagation();
      if (popover.current?.contains(document.activeElement)) giveBack(dayButton());
      setOpen(false);
    };
    document.addEventListener('pointerdown', outside, true);
    window.addEventListener('keydown', escape, true);
    return () => {
      document.removeEventListener('pointerdown', outside, true);
      window.removeEventListener('keydown', escape, true);
    };
  }, [open]);
  usePopoverPlace(open, () => box.current?.querySelector('.datetime-controls'), popover);
  const emit = (nextDay, nextTime) => onChange?.(dateOnly ? nextDay : `${nextDay}T${nextTime || DEFAULT_TIME}`);
  const shown = date ? new Intl.DateTimeFormat(currentLocale(), {year: 'numeric', month: 'short', day: 'numeric'}).format(date) : t('选择日期');
  return html`<div class="datetime-field" ref=${box}>
    <label class="field-label" id=${`${id}-label`}>${label}</label>
    <div class="datetime-controls">
      <${PlainButton} class="datetime-day" aria-labelledby=${`${id}-label ${id}-day`} aria-expanded=${open}
        aria-haspopup="dialog" disabled=${disabled} onClick=${() => setOpen(!open)}><span id=${`${id}-day`}>${shown}</span><//>
      ${!dateOnly && html`<${TimeInput} class="datetime-time" label=${t('{0}（时刻）', [label])}
        value=${time} disabled=${disabled || !day} onChange=${(chosen) => emit(day, chosen)} />`}
    </div>
    ${open && html`<div class="datetime-popover" role="dialog" aria-label=${label} ref=${popover}>
      <${MonthCalendar} value=${day} min=${min} max=${max} kept=${kept} autoFocus
        onSelect=${(chosen) => { giveBack(dayButton()); emit(chosen, time); setOpen(false); }} />
    </div>`}
  </div>`;
}
