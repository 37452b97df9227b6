// The page's language and its texts: `t(zh, values)` gives the text in the
// current language with its placeholders filled; `translateMessage` turns a
// text from the service or an error, in either language, into the current
// one, and `translateComposed` one that the service made of its own
// sentences; `sourceName` the name of a source as the page shows it;
// `errorText` is the user's text of a failed operation;
// `sentence` ends a composed line as a sentence; `startLanguage` picks the
// language before the first snapshot.
import {TEXTS} from './table.js';

const english = new Map(TEXTS);
let language = 'zh';

export function setLanguage(next) {
  language = next === 'en' ? 'en' : 'zh';
  if (typeof document !== 'undefined') document.documentElement.lang = language === 'en' ? 'en-US' : 'zh-CN';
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
  return text.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? String(values[name] ?? '') : whole));
}

const plurals = new Map();
function pluralOf(count, lang) {
  if (!plurals.has(lang)) plurals.set(lang, new Intl.PluralRules(lang === 'en' ? 'en' : 'zh'));
  return plurals.get(lang).select(Number(count));
}

// `values` is an array ({0}, {1}, …) or an object of names.
export function t(zh, values, lang = language) {
  const named = Array.isArray(values) ? Object.fromEntries(values.map((v, i) => [String(i), v])) : values;
  if (lang !== 'en') return fill(zh, named);
  const row = english.get(zh);
  if (row === undefined) return fill(zh, named);
  if (typeof row === 'object') {
    const form = named && '0' in named ? pluralOf(named['0'], lang) : 'other';
    return fill(row[form] ?? row.other, named);
  }
  return fill(row, named);
}

// Texts whose arguments are themselves service texts (translated again);
// each is a row of the table, and the views add theirs with their rows.
const NESTED = new Map([
  ['无法读取本机状态：{0}', [0]], ['无法退出 TOVU，请重试：{0}', [0]], ['状态监听未连接：{0}', [0]],
  ['偏好未保存，已恢复原值：{0}', [0]], ['在场状态：{0}。{1}。打开在场检测设置', [0, 1]],
]);
// The service's own texts that carry service texts.
for (const [key, args] of [
  ['AI整理失败，未播报原文，等待重新整理：{0}', [0]], ['IMAP {0}：{1}，请重试；重复出现时请反馈此阶段信息', [0, 1]], ['IMAP {0}：{1}', [0, 1]],
  ['{0}；仅标题和发件人的分析也失败：{1}', [0, 1]], ['{0}；已停止后续AI调用，请修复后重试', [0]], ['回顾汇总保存失败：{0}', [0]],
  ['标题读取失败：{0}', [0]], ['旧正文编码不可读，重新读取失败：{0}', [0]], ['连接失败：{0}；{1} 秒后重试', [0]],
  ['检查失败：{0}', [0]], ['连接验证成功，但草稿未生效：{0}', [0]], ['你收到一条{0}短信，里面说：{1}', [0]],
  ['草稿已保存，未生效；原连接保持不变。{0}', [0]],
  ['无法监听 {0}：{1}', [1]], ['设置已保存，但监听尚未生效：{0}', [0]],
]) NESTED.set(key, args);

// The markers the service sets before a job's title: a replay, an original
// played by hand, a meeting's reminder.
const REPLAY = '重播 · ';
const ORIGINAL = '原文 · ';
const MEETING = '会前提醒 · ';

// `title`'s leading "重播 · " (a run folded to one), "原文 · " (an original
// played by hand) and "会前提醒 · " (a meeting's reminder) prefixes, each in
// the page's language (`lang` when given), and the rest: {head, rest}.
export function titlePrefixes(title, lang = language) {
  let rest = String(title ?? '');
  let head = '';
  for (let found = true; found;) {
    found = false;
    if (rest.startsWith(REPLAY)) {
      while (rest.startsWith(REPLAY)) rest = rest.slice(REPLAY.length);
      if (!head.endsWith(t(REPLAY, undefined, lang))) head += t(REPLAY, undefined, lang);
      found = true;
    }
    for (const prefix of [ORIGINAL, MEETING]) {
      if (!rest.startsWith(prefix)) continue;
      rest = rest.slice(prefix.length);
      head += t(prefix, undefined, lang);
      found = true;
    }
  }
  return {head, rest};
}

// The service's texts that carry the title of a job as it is stored: shown
// with its markers, and a title of the service's own ("本次邮件回顾"), in
// the page's language.
const TITLED = new Map([['“{0}”正在播放，请先暂停或结束。', [0]], ['“{0}”正在播放，请先结束。', [0]]]);

// The names the service gives the sources it makes itself, stored in
// Chinese, read in the page's language; names users gave stay as they are.
const SERVICE_SOURCE_NAMES = new Set(['手动播报', '外部应用（.env）', 'Codex 会话', '邮箱（.env）']);
export const sourceName = (name, lang = language) =>
  (SERVICE_SOURCE_NAMES.has(name) ? t(name, undefined, lang) : String(name ?? ''));
// The service's texts that carry the name of a source.
const NAMED = new Map([['本次邮件回顾：{0}，{1}至{2}。', [0]]]);

// The GUI's service client fails in fixed English words of its own (the
// command-line tool's too); the page says each as the row of the table
// that stands for it.
const CLIENT_FAILURES = new Map([
  ['Service is stopped or unavailable; no automatic start was attempted', '本机服务未运行或不可用，未尝试自动启动'],
  ['Service subscription unavailable; start the background service explicitly', '未能接收本机服务的状态更新，请先启动后台服务'],
]);

const chineseOf = new Map(TEXTS.flatMap(([zh, en]) => (typeof en === 'object' ? Object.values(en) : [en]).map((form) => [form, zh])));

// Each pattern once: the whole text, each {n} the shortest run of anything.
const compiled = new Map();
function compile(pattern) {
  let entry = compiled.get(pattern);
  if (!entry) {
    const order = [];
    const parts = pattern.split(/(\{\d+\})/);
    const source = parts.map((part) => {
      const placeholder = /^\{(\d+)\}$/.exec(part);
      if (placeholder) {
        order.push(Number(placeholder[1]));
        return '([\\s\\S]*?)';
      }
      return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    }).join('');
    entry = {regex: new RegExp(`^${source}$`), order, parts};
    compiled.set(pattern, entry);
  }
  return entry;
}

// Every way `text` fills the pattern's placeholders, the earlier ones
// shortest first, as the captured runs in placeholder order. A placeholder
// is always followed by a literal part, empty when another placeholder or
// the end follows.
function* fillings(parts, text, index = 1, at = parts[0].length, runs = []) {
  if (index >= parts.length) {
    if (at === text.length) yield runs;
    return;
  }
  const literal = parts[index + 1];
  const last = index + 2 >= parts.length;
  let end = literal ? text.indexOf(literal, at) : last ? text.length : at;
  while (end >= 0 && end <= text.length) {
    if (!last || end + literal.length === text.length) {
      yield* fillings(parts, text, index + 2, end + literal.length, [...runs, text.slice(at, end)]);
    }
    end = literal ? text.indexOf(literal, end + 1) : last ? -1 : end + 1;
  }
}

const FILLINGS_TRIED = 64;

const patterns = TEXTS.filter(([zh]) => zh.includes('{'));
const remembered = new Map();  // language + text -> translation, or null when no row knows it

// The translation of `text` by the table, or null when no row and no
// pattern knows it. A pattern whose arguments are service texts takes the
// first way of filling it in which each such argument is one the table
// knows (a service text may hold the literal that ends the argument, as
// "；" in "连接失败：{0}；{1} 秒后重试"), else its shortest filling.
function lookup(text, depth, lang) {
  const memo = `${lang}\u0000${depth}\u0000${text}`;
  if (remembered.has(memo)) return remembered.get(memo);
  let result = null;
  if (CLIENT_FAILURES.has(text)) {
    result = t(CLIENT_FAILURES.get(text), undefined, lang);
  } else if (english.has(text)) {
    result = t(text, undefined, lang);
  } else if (lang === 'zh' && chineseOf.has(text)) {
    result = chineseOf.get(text);
  } else {
    outer: for (const [zh, en] of patterns) {
      const others = forms(en);
      for (const pattern of lang === 'en' ? [zh, ...others] : [...others, zh]) {
        const {regex, order, parts} = compile(pattern);
        const match = regex.exec(text);
        if (!match) continue;
        const nested = depth < 4 ? NESTED.get(zh) ?? [] : [];
        const argsOf = (runs) => {
          const args = [];
          order.forEach((n, i) => { args[n] = runs[i]; });
          return args;
        };
        let args = argsOf(match.slice(1));
        if (nested.some((n) => args[n] !== undefined && lookup(args[n], depth + 1, lang) === null)) {
          let tried = 0;
          for (const runs of fillings(parts, text)) {
            if (++tried > FILLINGS_TRIED) break;
            const candidate = argsOf(runs);
            if (nested.every((n) => candidate[n] === undefined || lookup(candidate[n], depth + 1, lang) !== null)) {
              args = candidate;
              break;
            }
          }
        }
        for (const n of nested) if (args[n] !== undefined) args[n] = lookup(args[n], depth + 1, lang) ?? args[n];
        for (const n of NAMED.get(zh) ?? []) if (args[n] !== undefined) args[n] = sourceName(args[n], lang);
        for (const n of TITLED.get(zh) ?? []) {
          if (args[n] === undefined) continue;
          const {head, rest} = titlePrefixes(args[n], lang);
          args[n] = head + (depth < 4 ? lookup(rest, depth + 1, lang) ?? rest : rest);
        }
        result = t(zh, args, lang);
        break outer;
      }
    }
  }
  if (remembered.size > 2000) remembered.clear();
  remembered.set(memo, result);
  return result;
}

// `lang`: the language to translate into, the page's unless given.
export function translateMessage(text, depth = 0, lang = language) {
  if (!text) return '';
  return lookup(text, depth, lang) ?? text;
}

const CLOSES = '。！？';
const LATIN_CLOSES = '.!?';

// A composed line whose end is a text of its own (a reason, a service
// error) ends as a sentence: with the full stop of the script of its last
// letter, unless it ends in a sentence's mark already.
export function sentence(text) {
  const line = String(text ?? '').trimEnd();
  if (!line || `${CLOSES}${LATIN_CLOSES}…`.includes(line.at(-1))) return line;
  const letter = line.match(/\p{L}(?=[^\p{L}]*$)/u)?.[0] ?? '';
  return line + (/[\u2e80-\u9fff\uf900-\ufaff]/u.test(letter) ? '。' : '.');
}


// Where the sentences of `line` end: after 。！？, and after . ! ? that stand
// before a space, a non-Latin character or the end; a run of marks ends once.
function sentenceEnds(line) {
  const ends = [];
  for (let i = 0; i < line.length; i += 1) {
    const next = line[i + 1];
    if (next !== undefined && (CLOSES + LATIN_CLOSES).includes(next)) continue;
    if (CLOSES.includes(line[i]) ||
        (LATIN_CLOSES.includes(line[i]) && (next === undefined || /\s/.test(next) || next > '\u007f'))) ends.push(i + 1);
  }
  if (ends.at(-1) !== line.length) ends.push(line.length);
  return ends;
}

// Sentences sit apart by a space in English, and in Chinese only between
// two Latin sentences.
const gap = (before, after, lang) => (lang === 'en' ? ' '
  : LATIN_CLOSES.includes(before.at(-1)) && /^[\x21-\x7e]/.test(after) ? ' ' : '');

// A text the service composed of its own sentences in either language (a
// mail review's spoken summary and detail text), in `lang` (the page's
// language unless given): line by line, each sentence, or the shortest run
// of up to four sentences that is one text of the table, through
// translateMessage; others stay as they are. A full stop right after
// another sentence end is dropped.
export function translateComposed(text, lang = language) {
  const source = String(text ?? '').replace(/([。！？.!?…])。/g, '$1');
  return source.split('\n').map((line) => {
    const ends = sentenceEnds(line);
    const parts = [];
    let from = 0;
    for (let at = 0; at < ends.length;) {
      let next = at + 1;
      let shown = line.slice(from, ends[at]).trim();
      for (let last = at; last < Math.min(ends.length, at + 4); last += 1) {
        const run = line.slice(from, ends[last]).trim();
        const translated = translateMessage(run, 0, lang);
        if (translated !== run) {
          shown = translated;
          next = last + 1;
          break;
        }
      }
      if (shown) parts.push(shown);
      from = ends[next - 1];
      at = next;
    }
    const joined = parts.reduce((out, part) => (out ? out + gap(out, part, lang) + part : part), '');
    // In English a Chinese full stop after Latin text reads as a full stop.
    return lang === 'en' ? joined.replace(/([\x21-\x7e])。/g, '$1.') : joined;
  }).join('\n');
}

function forms(en) {
  return typeof en === 'object' ? Object.values(en) : [en];
}

const ERROR_CODES = new Map([
  ['Check iTerm2 session and Automation access', '无法返回会话。请检查原终端是否仍在运行，以及 TOVU 是否有自动化权限。'],
  ['configuration_file_changed', '配置文件已被外部修改。请重启后台服务后重新载入，当前草稿仍保留。'],
  ['configuration_conflict', '配置已在其他窗口或命令中更新。请重新打开编辑项后核对再保存，当前草稿仍保留。'],
  ['reminder_revision_conflict', '计划已更新，请关闭编辑后重新打开'],
  ['invalid_reminder_time', '请选择未来一年内的提醒时间'],
  ['invalid_reminder_text', '请输入 1 到 1000 字的提醒内容'],
  ['history_locked', '客户端已锁定，请解锁后重试。'],
  ['revision_required', '请先重新载入要编辑的配置，再保存更改。'],
  ['outcome_unknown', '操作已经开始，但结果暂未确认。请先查看当前状态，勿直接重复执行。'],
  ['content_changed', '原文已更新，请重新打开这条记录后继续阅读。'],
]);

const OWN_TEXT_CODES = new Set(['connection_test_failed', 'mail_review_failed', 'job_action_refused', 'identity_already_enrolled',
  'calendar_refused', 'listener_not_ready']);

export function errorText(error) {
  const message = typeof error === 'string' ? error : error && error.message ? String(error.message) : '操作没有完成，请稍后重试。';
  const colon = message.indexOf(':');
  const code = colon < 0 ? message : message.slice(0, colon);
  const known = ERROR_CODES.get(code);
  if (known) return t(known);
  // A connection test's, a review's, a manual play's, an enrolment's, a refused calendar link's or a
  // listener's own text, under a code of its own.
  if (OWN_TEXT_CODES.has(code) && colon >= 0) return translateMessage(message.slice(colon + 1).trim());
  return translateMessage(message);
}
