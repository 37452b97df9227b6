// The month calendar: one month of day buttons with the previous and next
// month, weeks from Monday in Chinese and from Sunday in English, always
// six weeks (the days around the month from the months beside it), so that
// the calendar keeps its height, and its buttons their places, from one
// month to the next. Days are local dates "YYYY-MM-DD"; days outside
// `min`..`max` cannot be chosen, but for `kept` (a value's own day that lies
// outside them, offered again as it was); such a day is marked disabled
// for assistive technology too, and the keyboard passes over it. The grid
// is one Tab stop, the focused day: with `autoFocus` it takes the focus as
// it opens, on the chosen day (else today, or the nearest bound). Arrow keys
// move by a day or a week, Page Up/Down by a month, Home and End to the
// ends of the week; Enter or Space chooses the day. A month and a year menu
// go straight to a month (the years from the lower bound's, else ten before
// the shown one, to the upper bound's, else ten after; a month wholly
// outside the bounds cannot be chosen). Without a chosen day it opens on
// today's month, or the nearest bound's.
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

// The first day from `target` that `allowed` (a test of "YYYY-MM-DD")
// lets be chosen, stepping by a day in `direction` (+1 or -1) while a day
// may still lie within `lowest`..`highest` (either null when unbounded);
// else the nearest one between `target` and `from`, the day the move
// started from, without it; null when the move finds none.
function nearestAllowed(target, direction, from, allowed, lowest, highest) {
  const within = (text) => (direction < 0 ? !lowest || text >= lowest : !highest || text <= highest);
  for (let day = target, steps = 0; within(dayText(day)) && steps < 800; day = addDays(day, direction), steps += 1) {
    if (allowed(dayText(day))) return day;
  }
  const start = dayText(from);
  for (let day = addDays(target, -direction); dayText(day) !== start; day = addDays(day, -direction)) {
    if (allowed(dayText(day))) return day;
    if ((direction > 0 && dayText(day) < start) || (direction < 0 && dayText(day) > start)) break;
  }
  return null;
}

// The day a key moves the focus to from `from`, passing over days that
// cannot be chosen; null for another key, `from` itself when no day lies
// that way.
function keyedDay(key, from, {allowed, weekStart, lowest, highest}) {
  const steps = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7};
  const weekFirst = addDays(from, -((from.getDay() - weekStart + 7) % 7));
  let target;
  let direction;
  if (key in steps) [target, direction] = [addDays(from, steps[key]), Math.sign(steps[key])];
  else if (key === 'PageUp') [target, direction] = [addMonths(from, -1), -1];
  else if (key === 'PageDown') [target, direction] = [addMonths(from, 1), 1];
  // The week's end, else the nearest day towards the focused one.
  else if (key === 'Home') return nearestAllowed(weekFirst, 1, addDays(from, 1), allowed, null, dayText(from)) ?? from;
  else if (key === 'End') return nearestAllowed(addDays(weekFirst, 6), -1, addDays(from, -1), allowed, dayText(from), null) ?? from;
  else return null;
  return nearestAllowed(target, direction, from, allowed, lowest, highest) ?? from;
}

export function MonthCalendar({value, onSelect, min, max, kept, autoFocus = false, today = dayText(new Date())}) {
  const chosen = parseDay(value);
  const allowed = (day) => day === kept || ((!min || day >= min) && (!max || day <= max));
  const opening = min && today < min ? min : max && today > max ? max : today;
  const [focus, setFocus] = useState(() => (chosen && allowed(dayText(chosen)) ? chosen : parseDay(opening) ?? new Date()));
  const grid = useRef(null);
  const moved = useRef(autoFocus);
  const weekStart = currentLanguage() === 'en' ? 0 : 1;
  const first = new Date(focus.getFullYear(), focus.getMonth(), 1);
  const start = addDays(first, -((first.getDay() - weekStart + 7) % 7));
  const days = Array.from({length: 42}, (_, i) => addDays(start, i));
  // The grid's one Tab stop: the focused day, else (a month or year menu,
  // a month button having shown a day that cannot be chosen) the nearest
  // day of the shown weeks that can be.
  const stopDay = allowed(dayText(focus)) ? focus : days.filter((day) => allowed(dayText(day)))
    .sort((a, b) => Math.abs(a - focus) - Math.abs(b - focus))[0] ?? focus;
  const stop = dayText(stopDay);
  useLayoutEffect(() => {  // the focus follows the keyboard at once, and moves into the grid as it opens
    if (!moved.current) return;
    moved.current = false;
    grid.current?.querySelector(`[data-day="${stop}"]`)?.focus({preventScroll: true});
  }, [focus]);
  const weeks = Array.from({length: 6}, (_, w) => days.slice(w * 7, w * 7 + 7));
  const locale = currentLocale();
  const monthTitle = new Intl.DateTimeFormat(locale, {year: 'numeric', month: 'long'}).format(first);
  const monthName = new Intl.DateTimeFormat(locale, {month: currentLanguage() === 'en' ? 'long' : 'numeric'});
  const yearName = new Intl.DateTimeFormat(locale, {year: 'numeric'});
  const year = focus.getFullYear();
  // The month and year menus are named with what they show.
  const shownMonth = monthName.format(new Date(2000, focus.getMonth(), 1));
  const shownYear = yearName.format(new Date(year, 0, 1));
  const keptYear = kept ? Number(kept.slice(0, 4)) : year;
  const lowest = Math.min(year, keptYear, min ? Number(min.slice(0, 4)) : year - 10);
  const highest = Math.max(year, keptYear, max ? Number(max.slice(0, 4)) : year + 10);
  const years = Array.from({length: highest - lowest + 1}, (_, i) => lowest + i);
  const jump = (toYear, toMonth) => setFocus(addMonths(focus, (toYear - year) * 12 + toMonth - focus.getMonth()));
  const weekday = new Intl.DateTimeFormat(locale, {weekday: 'narrow'});
  const fullDay = new Intl.DateTimeFormat(locale, {dateStyle: 'full'});
  // The earliest and latest day that may be chosen (null: no bound).
  const earliest = min ? [kept, min].filter(Boolean).sort()[0] : null;
  const latest = max ? [kept, max].filter(Boolean).sort().at(-1) : null;
  const onKeyDown = (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey || !event.target.matches?.('.calendar-day')) return;
    const next = keyedDay(event.key, stopDay, {allowed, weekStart, lowest: earliest, highest: latest});
    if (!next) return;
    event.preventDefault();
    moved.current = true;
    setFocus(next);
  };
  return html`<div class="month-calendar">
    <div class="calendar-header">
      <button type="button" class="calendar-previous" aria-label=${t('上个月')} onClick=${() => setFocus(addMonths(focus, -1))}>‹</button>
      <div class="calendar-title" aria-live="polite">
        <${Menu} class="calendar-month" value=${focus.getMonth()} onChange=${(month) => jump(year, month)}
          shown=${shownMonth} trigger=${{class: 'menu-trigger', 'aria-label': t('月份：{0}', [shownMonth])}}
          groups=${[{label: null, options: Array.from({length: 12}, (_, m) => ({value: m, label: monthName.format(new Date(2000, m, 1)),
            disabled: kept?.slice(0, 7) !== `${year}-${pad(m + 1)}`
              && Boolean((min && dayText(new Date(year, m + 1, 0)) < min) || (max && dayText(new Date(year, m, 1)) > max))}))}]} />
        <${Menu} class="calendar-year" value=${year} onChange=${(chosen) => jump(chosen, focus.getMonth())}
          shown=${shownYear} trigger=${{class: 'menu-trigger', 'aria-label': t('年份：{0}', [shownYear])}}
          groups=${[{label: null, options: years.map((y) => ({value: y, label: yearName.format(new Date(y, 0, 1))}))}]} />
      </div>
      <button type="button" class="calendar-next" aria-label=${t('下个月')} onClick=${() => setFocus(addMonths(focus, 1))}>›</button>
    </div>
    <table class="calendar-grid" role="grid" aria-label=${monthTitle} ref=${grid} onKeyDown=${onKeyDown}>
      <thead><tr>${days.slice(0, 7).map((day) => html`<th scope="col" abbr=${new Intl.DateTimeFormat(locale, {weekday: 'long'}).format(day)}>${weekday.format(day)}</th>`)}</tr></thead>
      <tbody>${weeks.map((week) => html`<tr>${week.map((day) => {
        const text = dayText(day);
        const outside = day.getMonth() !== focus.getMonth();
        const closed = !allowed(text);
        return html`<td role="gridcell" aria-selected=${chosen && text === dayText(chosen) ? 'true' : 'false'}
          aria-disabled=${closed ? 'true' : undefined}>
          <button type="button" class="calendar-day" data-day=${text} data-outside=${outside ? 'true' : undefined}
            aria-current=${text === today ? 'date' : undefined} aria-label=${fullDay.format(day)}
            tabindex=${text === stop ? 0 : -1} disabled=${closed}
            onClick=${() => onSelect?.(text)}>${day.getDate()}</button></td>`;
      })}</tr>`)}</tbody>
    </table>
  </div>`;
}
