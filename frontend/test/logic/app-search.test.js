// The application picker's search: normalising, terms and ranking.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {normalise, rankApps, searchTerms} from '../../src/app-search.js';

// A transcriber for the names below, standing in for the pinyin library.
const PINYIN = new Map([['微信', ['weixin', 'wx']], ['企业微信', ['qiyeweixin', 'qywx']], ['钉钉', ['dingding', 'dd']]]);
const pinyin = (text) => {
  const [full, initials] = PINYIN.get(text) ?? ['', ''];
  return {full, initials};
};

const APPS = [
  {bundle_id: 'com.tencent.xinWeChat', name: '微信', aliases: ['WeChat']},
  {bundle_id: 'com.tencent.WeWorkMac', name: '企业微信'},
  {bundle_id: 'com.alibaba.DingTalkMac', name: '钉钉', aliases: ['DingTalk']},
  {bundle_id: 'com.apple.mail', name: 'Mail'},
];
const names = (list) => list.map((app) => app.name);

test('normalising drops marks, case, spaces, punctuation and symbols', () => {
  const cases = [['Café Déjà-Vu!', 'cafedejavu'], ['Ｗｅ Ｃｈａｔ', 'wechat'], ['com.apple.mail', 'comapplemail'], ['微 信®', '微信'], ['Ⅻ™', 'xiitm'], ['', '']];
  for (const [text, expected] of cases) assert.equal(normalise(text), expected, text);
});

test('the terms of an application include pinyin for Han names only', () => {
  assert.deepEqual(searchTerms(APPS[0], pinyin), ['comtencentxinwechat', '微信', 'weixin', 'wx', 'wechat']);
  assert.deepEqual(searchTerms(APPS[3], pinyin), ['comapplemail', 'mail']);
});

test('ranking: equal, then prefix, then contained; ties by name', () => {
  const cases = [
    ['wx', ['微信', '企业微信']],         // initials: equal, then contained
    ['weixin', ['微信', '企业微信']],
    ['com.tencent', ['企业微信', '微信']], // a bundle id prefix, by name in the collation
    ['Ding', ['钉钉']],
    ['MAIL', ['Mail']],
    ['nothing', []],
  ];
  for (const [query, expected] of cases) assert.deepEqual(names(rankApps(APPS, query, pinyin, 'zh-CN')), expected, query);
  assert.equal(rankApps(APPS, '  ', pinyin, 'en-US').length, 4);
});

test('the picker searches Chinese names through pinyin-pro', async () => {
  const {pinyin} = await import('pinyin-pro');
  const {pinyinTranscriber} = await import('../../src/app-search.js');
  const real = pinyinTranscriber(pinyin);
  const apps = [...APPS, {bundle_id: 'com.netease.163music', name: '网易云音乐'}];
  assert.deepEqual(names(rankApps(apps, 'wx', real, 'zh-CN')), ['微信', '企业微信']);
  assert.deepEqual(names(rankApps(apps, 'weixin', real, 'zh-CN')), ['微信', '企业微信']);
  assert.deepEqual(names(rankApps(apps, 'wyy', real, 'zh-CN')), ['网易云音乐']);
  assert.deepEqual(names(rankApps(apps, 'com.netease', real, 'zh-CN')), ['网易云音乐']);
  assert.deepEqual(names(rankApps(apps, '钉', real, 'zh-CN')), ['钉钉']);
});
