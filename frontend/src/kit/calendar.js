// The month calendar: one month of day buttons with the previous and next
// month, weeks from Monday in Chinese and from Sunday in English, always
// six weeks (the days around the month from the months beside it), so that
// the calendar keeps its height, and its buttons their places, from one
// month to the next. Days are local dates "YYYY-MM-DD"; days outside
// `min`..`max` cannot be chosen, but for `kept` (a value's own day that lies
// outside them, offered again as it was). Arrow keys move by a day or a week, Page
// Up/Down by a month; a month and a year menu go straight to a month
// (the years from the lower bound's, else ten before the shown one, to the
// upper bound's, else ten after; a month wholly outside the bounds cannot be
// chosen). Without a chosen day it opens on today's
// month, or the nearest bound's.
import {html, useLayoutEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {currentLanguage, t} from '../texts/i18n.js';
import {currentLocale} from '../texts/labels.js';
import {Menu} from './menu.js';

const pad = (n) => String(n).padStart(2, '0');
export const dayText = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

// The local date of "YYYY-MM-DD", or null.
export function parseDay(text) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ''));
  if (!match) return null;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return dayText(date) === match[0] ? date : null;
}

const addDays = (date, days) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
function addMonths(date, months) {
  const first = new Date(date.getFullYear(), date.getMonth() + months, 1);
  const last = new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate();
  return new Date(first.getFullYear(), first.getMonth(), Math.min(date.getDate(), last));
}

export function MonthCalendar({value, onSelect, min, max, kept, today = dayText(new Date())}) {
  const chosen = parseDay(value);
  const opening = min && today < min ? min : max && today > max ? max : today;
  const [focus, setFocus] = useState(() => chosen ?? parseDay(opening) ?? new Date());
  const grid = useRef(null);
  const moved = useRef(false);
  useLayoutEffect(() => {  // the focus follows the keyboard at once
    if (!moved.current) return;
    moved.current = false;
    grid.current?.querySelector(`[data-day="${dayText(focus)}"]`)?.focus();
  }, [focus]);
  const allowed = (day) => day === kept || ((!min || day >= min) && (!max || day <= max));
  const weekStart = currentLanguage() === 'en' ? 0 : 1;
  const first = new Date(focus.getFullYear(), focus.getMonth(), 1);
  const start = addDays(first, -((first.getDay() - weekStart + 7) % 7));
  const days = Array.from({length: 42}, (_, i) => addDays(start, i));
  const weeks = Array.from({length: 6}, (_, w) => days.slice(w * 7, w * 7 + 7));
  const locale = currentLocale();
  const monthTitle = new Intl.DateTimeFormat(locale, {year: 'numeric', month: 'long'}).format(first);
  const monthName = new Intl.DateTimeFormat(locale, {month: currentLanguage() === 'en' ? 'long' : 'numeric'});
  const yearName = new Intl.DateTimeFormat(locale, {year: 'numeric'});
  const year = focus.getFullYear();
  const keptYear = kept ? Number(kept.slice(0, 4)) : year;
  const lowest = Math.min(year, keptYear, min ? Number(min.slice(0, 4)) : year - 10);
  const highest = Math.max(year, keptYear, max ? Number(max.slice(0, 4)) : year + 10);
  const years = Array.from({length: highest - lowest + 1}, (_, i) => lowest + i);
  const jump = (toYear, toMonth) => setFocus(addMonths(focus, (toYear - year) * 12 + toMonth - focus.getMonth()));
  const weekday = new Intl.DateTimeFormat(locale, {weekday: 'narrow'});
  const fullDay = new Intl.DateTimeFormat(locale, {dateStyle: 'full'});
  const move = (next) => {
    moved.current = true;
    setFocus(next);
  };
  const onKeyDown = (event) => {
    const steps = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7};
    if (event.key in steps) move(addDays(focus, steps[event.key]));
    else if (event.key === 'PageUp') move(addMonths(focus, -1));
    else if (event.key === 'PageDown') move(addMonths(focus, 1));
    else return;
    event.preventDefault();
  };
  return html`<div class="month-calendar">
    <div class="calendar-header">
      <button type="button" class="calendar-previous" aria-label=${t('上个月')} onClick=${() => setFocus(addMonths(focus, -1))}>‹</button>
      <div class="calendar-title" aria-live="polite">
        <${Menu} class="calendar-month" value=${focus.getMonth()} onChange=${(month) => jump(year, month)}
          shown=${monthName.format(new Date(2000, focus.getMonth(), 1))} trigger=${{class: 'menu-trigger', 'aria-label': t('月份')}}
          groups=${[{label: null, options: Array.from({length: 12}, (_, m) => ({value: m, label: monthName.format(new Date(2000, m, 1)),
            disabled: kept?.slice(0, 7) !== `${year}-${pad(m + 1)}`
              && Boolean((min && dayText(new Date(year, m + 1, 0)) < min) || (max && dayText(new Date(year, m, 1)) > max))}))}]} />
        <${Menu} class="calendar-year" value=${year} onChange=${(chosen) => jump(chosen, focus.getMonth())}
          shown=${yearName.format(new Date(year, 0, 1))} trigger=${{class: 'menu-trigger', 'aria-label': t('年份')}}
          groups=${[{label: null, options: years.map((y) => ({value: y, label: yearName.format(new Date(y, 0, 1))}))}]} />
      </div>
      <button type="button" class="calendar-next" aria-label=${t('下个月')} onClick=${() => setFocus(addMonths(focus, 1))}>›</button>
    </div>
    <table class="calendar-grid" role="grid" aria-label=${monthTitle} ref=${grid} onKeyDown=${onKeyDown}>
      <thead><tr>${days.slice(0, 7).map((day) => html`<th scope="col" abbr=${new Intl.DateTimeFormat(locale, {weekday: 'long'}).format(day)}>${weekday.format(day)}</th>`)}</tr></thead>
      <tbody>${weeks.map((week) => html`<tr>${week.map((day) => {
        const text = dayText(day);
        const outside = day.getMonth() !== focus.getMonth();
        return html`<td role="gridcell" aria-selected=${chosen && text === dayText(chosen) ? 'true' : 'false'}>
          <button type="button" class="calendar-day" data-day=${text} data-outside=${outside ? 'true' : undefined}
            aria-current=${text === today ? 'date' : undefined} aria-label=${fullDay.format(day)}
            tabindex=${text === dayText(focus) ? 0 : -1} disabled=${!allowed(text)}
            onClick=${() => onSelect?.(text)}>${day.getDate()}</button></td>`;
      })}</tr>`)}</tbody>
    </table>
  </div>`;
}
