// The reading panes' text rules: sender line, already-in-language test,
// mail date and translation indicator.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {alreadyInLanguage, mailDate, meaningfulDeadline, sourceText, translationIndicator} from '../../src/reading-text.js';
import {absoluteTime} from '../../src/texts/labels.js';

test('the sender line is dropped from the source text', () => {
  assert.equal(sourceText('发件人：Ann <a@example.com>\n正文'), '正文');
  assert.equal(sourceText('发件人：Ann'), '');
  assert.equal(sourceText('正文\n发件人：Ann'), '正文\n发件人：Ann');
});

test('whether a text already reads in the output language', () => {
  const english = 'Please review this invoice and confirm the deadline with your team.';
  const cases = [
    ['今天下午三点开会，请准时参加。', 'zh', true],
    ['会议通知', 'zh', false],                                       // five Han characters are not enough
    ['发件人：会议系统通知中心\nHello', 'zh', false],                   // the sender line does not count
    ['请查看 the quarterly review document attached here 附件', 'zh', false],
    ['今天下午开会。こんにちは', 'zh', false],                          // kana: not the language
    [english, 'en', true],
    ['Please review the [very long link text here](https://example.com/a)', 'en', true],
    ['Hello there, lunch tomorrow at noon maybe?', 'en', false],    // fewer than three of the words
    [`${english} 谢谢`, 'en', false],
    ['Please review this café menu with your friends', 'en', false], // an accented letter
    ['안녕하세요 please review this with you', 'en', false],
    [english, 'fr', false],
  ];
  for (const [text, language, expected] of cases) assert.equal(alreadyInLanguage(text, language), expected, `${language}: ${text}`);
});

test('the mail date', () => {
  process.env.TZ = 'UTC';
  const cases = [
    ['', '时间未提供'], [null, '时间未提供'],
    ['not a date', 'not a date（时间格式待核对）'],
    ['2026-05-01 10:00', '2026-05-01 10:00（时区未提供）'],
    ['2026-05-01T10:00:00', '2026-05-01T10:00:00（时区未提供）'],
  ];
  for (const [value, shown] of cases) assert.equal(mailDate(value), shown, String(value));
  for (const zoned of ['Fri, 01 May 2026 10:00:00 +0800', '2026-05-01T02:00:00Z', 'Fri, 01 May 2026 02:00:00 GMT',
    '2026-05-01T10:00:00+08:00']) {
    const shown = mailDate(zoned);
    for (const part of ['2026/05/01', '02:00', 'UTC']) assert.ok(shown.includes(part), `${zoned}: ${shown}`);
    // Written as the detail's other times, its zone after it.
    assert.equal(shown, `${absoluteTime(Date.parse(zoned))} UTC`, zoned);
  }
});

test('the translation indicator', () => {
  const cases = [
    [{}, null], [{translation_state: 'completed'}, null], [{translation_state: 'not_needed'}, null],
    [{translation_state: 'running', translation_total: 1}, ['spinner', '正在翻译正文']],
    [{translation_state: 'retry', translation_done: 2, translation_total: 5}, ['progress', '已完成 2/5 段；表示完成段落比例，不是剩余时间。']],
    [{translation_state: 'failed', translation_total: 5}, ['warning', '全文翻译尚未完成']],
    [{translation_state: 'partial'}, ['warning', '全文翻译尚未完成']],
  ];
  for (const [content, expected] of cases) {
    const got = translationIndicator(content);
    assert.deepEqual(got && [got.kind, got.text], expected, JSON.stringify(content));
  }
  assert.equal(translationIndicator({translation_state: 'pending', translation_done: 9, translation_total: 4}).fraction, 1);
});

test('a deadline is meaningful only when it names a date or a time', () => {
  const cases = [
    ['', false], ['  ', false], ['未提供', false], ['原文未提供明确截止日期', false], ['原文未提供截止时间', false],
    ['暂无', false], ['无', false], ['不适用', false], ['None', false], ['N/A', false], ['not specified', false],
    ['尽快处理', false], ['as soon as possible', false], ['下周', false],
    ['2026-03-01', true], ['2026/3/1 前', true], ['3月5日', true], ['15号之前', true], ['48 小时内', true],
    ['明天中午', true], ['月底前', true], ['周五下班前', true], ['星期天', true], ['within 3 days', true],
    ['by Friday', true], ['today', true], ['Mar 3', true], ['March 15, 2026', true], ['18:30 前', true],
    ['无 2026-03-01', true],
  ];
  for (const [text, expected] of cases) assert.equal(meaningfulDeadline(text), expected, text);
});
