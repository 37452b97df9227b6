// The reading panes' text rules, free of the page: the sender line of a
// mail body, whether a text already reads in the output language, the mail
// date as shown, and the translation indicator's text.
import {absoluteTime, currentLocale} from './texts/labels.js';
import {t} from './texts/i18n.js';

// The label of a mail body's first line, which names the sender.
export const SENDER_LABEL = '发件人：';

// The body without its first line when that line names the sender.
export function sourceText(body) {
  const text = String(body ?? '');
  if (!text.startsWith(SENDER_LABEL)) return text;
  const end = text.indexOf('\n');
  return end < 0 ? '' : text.slice(end + 1);
}

// A text as a list shows it: a leading sender line's label in the UI language.
export function withSenderLabel(text) {
  const value = String(text ?? '');
  return value.startsWith(SENDER_LABEL) ? t(SENDER_LABEL) + value.slice(SENDER_LABEL.length) : value;
}

const LINK_TOKENS = /\[([^\]]*)\]\([^)]*\)|<?(?:https?:|mailto:)[^\s>]+>?/gi;
const ENGLISH_WORDS = new Set(['the', 'and', 'your', 'please', 'review', 'this', 'with', 'from', 'unless', 'not', 'will', 'have',
  'you', 'confirm', 'deadline']);

// Whether `text` already reads in `language` ('zh' or 'en'), so that no
// translation is offered.
export function alreadyInLanguage(text, language) {
  const plain = sourceText(text).replace(LINK_TOKENS, ' ');
  if (/[\u3040-\u30ff\u31f0-\u31ff\uac00-\ud7af\u1100-\u11ff]/u.test(plain)) return false;
  const han = (plain.match(/[\u3400-\u9fff]/gu) ?? []).length;
  const latin = (plain.match(/[A-Za-z]/g) ?? []).length;
  if (language === 'zh') return han > 5 && latin < 0.6 * han;
  if (language === 'en') {
    if (han > 0 || latin <= 10 || /[\u00c0-\u017e]/u.test(plain)) return false;
    const words = new Set((plain.toLowerCase().match(/[a-z]+/g) ?? []).filter((word) => ENGLISH_WORDS.has(word)));
    return words.size >= 3;
  }
  return false;
}

// An offset (±hh:mm or ±hhmm), GMT, UTC or a final Z.
const ZONE = /[\d\sT][+-]\d{2}:?\d{2}(?!\d)|\b(?:GMT|UTC)\b|Z$/i;

// A mail's date as the reader shows it: as the detail writes its other
// times, with the local time zone after it.
export function mailDate(value) {
  const text = String(value ?? '').trim();
  if (!text) return t('时间未提供');
  const at = Date.parse(text);
  if (Number.isNaN(at)) return t('{0}（时间格式待核对）', [text]);
  if (!ZONE.test(text)) return t('{0}（时区未提供）', [text]);
  const zone = new Intl.DateTimeFormat(currentLocale(), {timeZoneName: 'short'}).formatToParts(new Date(at))
    .find((part) => part.type === 'timeZoneName')?.value;
  return zone ? `${absoluteTime(at)} ${zone}` : absoluteTime(at);
}

const BUSY = new Set(['pending', 'running', 'retry']);

// The translation tab's indicator: null when plain, else {kind ('spinner',
// 'progress' with `fraction`, 'warning'), text}.
export function translationIndicator(content) {
  const state = content?.translation_state ?? '';
  if (!state || state === 'completed' || state === 'not_needed') return null;
  const total = Number(content.translation_total ?? 0);
  const done = Number(content.translation_done ?? 0);
  if (BUSY.has(state) && total <= 1) return {kind: 'spinner', text: t('正在翻译正文')};
  if (BUSY.has(state)) {
    return {kind: 'progress', fraction: Math.min(1, Math.max(0, done / total)),
      text: t('已完成 {0}/{1} 段；表示完成段落比例，不是剩余时间。', [done, total])};
  }
  return {kind: 'warning', text: t('全文翻译尚未完成')};
}

const ABSENT = /^(?:(?:原文)?(?:未提供|未提供明确|未提供截止时间|未提供明确截止日期)|未说明|暂无|无|不适用|none|unknown|not specified|n\/a)[.。]?$/i;
const DATE_MARKS = [
  /\d{4}[-/]\d{1,2}[-/]\d{1,2}/,
  /\d\s*(?:年|月|日|号|点|时|小时|分钟|天|周)/,
  /\d\s*(?:hours?|days?|weeks?)\b/i,
  /今天|明天|后天|月底/,
  /(?:周|星期)[一二三四五六日天]/,
  /\b(?:today|tomorrow|monday|tuesday|wednesday|thursday|friday|saturday|sunday)\b/i,
  /\b(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\.?\s*\d/i,
  /(?:^|\D)\d{1,2}:\d{2}(?!\d)/,
];

// Whether a deadline an analysis gives says something: not blank, not a
// phrase of absence, and naming a date or a time.
export function meaningfulDeadline(value) {
  const text = String(value ?? '').trim();
  if (!text || ABSENT.test(text)) return false;
  return DATE_MARKS.some((mark) => mark.test(text));
}
