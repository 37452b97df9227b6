// The page's language and its texts: `t(zh, values)` gives the text in the
// current language with its placeholders filled; `startLanguage` picks the
// language before the first snapshot.
import {TEXTS} from './table.js';

const english = new Map(TEXTS);
let language = 'zh';

export function setLanguage(next) {
  language = next === 'en' ? 'en' : 'zh';
  if (typeof document !== 'undefined') document.documentElement.lang = language === 'en' ? 'en' : 'zh-CN';
}
export const currentLanguage = () => language;

// "zh" for a first preferred language "zh", "zh-…" or "zh_…" (any case),
// else "en"; outside the shell always "zh".
export function startLanguage(languages, inShell) {
  if (!inShell) return 'zh';
  const first = String((languages && languages[0]) || '').toLowerCase();
  return /^zh([-_]|$)/.test(first) ? 'zh' : 'en';
}

function fill(text, values) {
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? String(values[name]) : whole));
}

const plurals = new Map();
function pluralOf(count) {
  if (!plurals.has(language)) plurals.set(language, new Intl.PluralRules(language === 'en' ? 'en' : 'zh'));
  return plurals.get(language).select(Number(count));
}

// `values` is an array ({0}, {1}, …) or an object of names.
export function t(zh, values, lang = language) {
  const named = Array.isArray(values) ? Object.fromEntries(values.map((v, i) => [String(i), v])) : values;
  if (lang !== 'en') return fill(zh, named);
  const row = english.get(zh);
  if (row === undefined) return fill(zh, named);
  if (typeof row === 'object') {
    const form = named && '0' in named ? pluralOf(named['0']) : 'other';
    return fill(row[form] ?? row.other, named);
  }
  return fill(row, named);
}
