// The text table and the text functions.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {TEXTS} from '../src/texts/table.js';
import {setLanguage, startLanguage, t} from '../src/texts/i18n.js';

const placeholders = (text) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort().join(',');
const forms = (english) => (typeof english === 'object' ? Object.values(english) : [english]);

function sources(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? sources(path) : path.endsWith('.js') ? [path] : [];
  });
}

test('every Chinese literal of the page is a row of the table', () => {
  const keys = new Set(TEXTS.map(([zh]) => zh));
  const missing = [];
  for (const file of sources(new URL('../src', import.meta.url).pathname)) {
    if (file.endsWith('table.js')) continue;
    const text = readFileSync(file, 'utf8').replace(/^\s*\/\/.*$/gm, '');
    for (const [, literal] of text.matchAll(/'([^'\n]*[\u4e00-\u9fff][^'\n]*)'/g)) {
      if (!keys.has(literal)) missing.push(`${file}: ${literal}`);
    }
  }
  assert.deepEqual(missing, []);
});

test('rows are unique, placeholders agree and plurals are well formed', () => {
  const seen = new Set();
  for (const [zh, english] of TEXTS) {
    assert.ok(!seen.has(zh), `duplicate row ${zh}`);
    seen.add(zh);
    if (typeof english === 'object') {
      assert.deepEqual(Object.keys(english).sort(), ['one', 'other'], zh);
      assert.ok(zh.includes('{0}'), `plural without a count: ${zh}`);
    }
    for (const form of forms(english)) {
      assert.equal(typeof form, 'string', zh);
      assert.equal(placeholders(form), placeholders(zh), zh);
    }
  }
});

test('the start language follows the first preferred language inside the shell', () => {
  const cases = [
    [['zh-CN'], true, 'zh'], [['en-US', 'zh-CN'], true, 'en'], [['zh_TW'], true, 'zh'], [['ZH'], true, 'zh'],
    [['zhx'], true, 'en'], [[], true, 'en'], [['en-US'], false, 'zh'],
  ];
  for (const [languages, inShell, expected] of cases) {
    assert.equal(startLanguage(languages, inShell), expected, JSON.stringify(languages));
  }
});

test('texts fill their placeholders and choose plural forms', () => {
  setLanguage('en');
  assert.equal(t('{0} 条消息等待播报', [1]), '1 message waiting');
  assert.equal(t('{0} 条消息等待播报', [3]), '3 messages waiting');
  assert.equal(t('已选择 {0} 个应用，可多选。', [1]), '1 app selected; you can select several.');
  assert.equal(t('已选择 {0} 个应用，可多选。', [2]), '2 apps selected; you can select several.');
  assert.equal(t('临时静音至 {0}', ['08:30']), 'Muted until 08:30');
  assert.equal(t('not in the table {0}', ['x']), 'not in the table x');
  assert.equal(t('{0} and {1}', ['x']), 'x and {1}');  // no second argument: kept
  assert.equal(t('{0} and {1}', [null, undefined]), ' and ');  // a missing value: empty
  setLanguage('zh');
  assert.equal(t('{0} 条消息等待播报', [3]), '3 条消息等待播报');
  assert.equal(t('正在播放', undefined, 'en'), 'Playing');
});

test('service texts and errors translate in either direction', async () => {
  const {errorText, translateMessage} = await import('../src/texts/i18n.js');
  setLanguage('en');
  const english = [
    ['', ''],
    ['正在播放', 'Playing'],
    ['无法读取本机状态：浏览器预览不连接本机服务',
      'Could not load local state: Browser preview is not connected to local services'],
    ['3 条消息等待播报', '3 messages waiting'],
    ['Service connection closed', 'Service connection closed'],
  ];
  for (const [text, expected] of english) assert.equal(translateMessage(text), expected, text);
  assert.equal(translateMessage('3 条消息等待播报'), '3 messages waiting');  // memoised, the same
  setLanguage('zh');
  assert.equal(translateMessage('Nothing is playing'), '没有正在播放的消息');
  assert.equal(translateMessage('Playing'), '播放中');  // two rows say "Playing": the later one wins
  assert.equal(translateMessage('Could not load local state: Nothing is playing'), '无法读取本机状态：没有正在播放的消息');
  assert.equal(errorText('history_locked: no'), '客户端已锁定，请解锁后重试。');
  // The service's refusal reads in the page's language.
  assert.equal(errorText('action_failed: Action failed; inspect redacted service diagnostics'),
    '操作未完成，请查看已脱敏的服务诊断。');
  assert.equal(errorText({}), '操作没有完成，请稍后重试。');
  assert.equal(errorText(new Error('outcome_unknown')), '操作已经开始，但结果暂未确认。请先查看当前状态，勿直接重复执行。');
  // A review plan's own words, in either language.
  const refused = 'mail_review_failed: 请选择不超过366天的有效日期范围';
  assert.equal(errorText(refused), '请选择不超过366天的有效日期范围');
  setLanguage('en');
  assert.equal(errorText(refused), 'Choose a valid date range of at most 366 days');
  assert.equal(errorText('mail_review_failed: 服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用'),
    'The server refused authentication. Check the account, the app-specific code and that IMAP is enabled');
  // So does a manual play's.
  const played = 'job_action_refused: 请从原消息中选择播放原文';
  assert.equal(errorText(played), 'Choose to play the original from the original message');
  setLanguage('zh');
  assert.equal(errorText(played), '请从原消息中选择播放原文');
  // A play while another job plays names that job by its title, in either
  // language; a play of the job that plays says so.
  const playing = 'job_action_refused: “构建已通过” is playing; pause or end it first.';
  assert.equal(errorText(playing), '“构建已通过”正在播放，请先暂停或结束。');
  assert.equal(errorText('job_action_refused: 这条消息正在播放'), '这条消息正在播放');
  setLanguage('en');
  assert.equal(errorText(playing), '“构建已通过” is playing; pause or end it first.');
  assert.equal(errorText('job_action_refused: 这条消息正在播放'), 'This message is already playing');
  // An enrolment refused because a profile exists says what to do instead.
  const enrolled = 'identity_already_enrolled: 已有身份档案，请使用立即核验';
  assert.equal(errorText(enrolled), 'An identity profile already exists. Use Verify now.');
  setLanguage('zh');
  assert.equal(errorText(enrolled), '已有身份档案，请使用立即核验');
  setLanguage('en');
  // The title as the service stores it, its markers and a title of its own,
  // in the page's language: an original played by hand, a review's summary.
  const original = 'job_action_refused: “原文 · 构建已通过” is playing; end it first.';
  const review = 'job_action_refused: “本次邮件回顾” is playing; pause or end it first.';
  assert.equal(errorText(original), '“Original · 构建已通过” is playing; end it first.');
  assert.equal(errorText(review), '“Mail review summary” is playing; pause or end it first.');
  setLanguage('zh');
  assert.equal(errorText(original), '“原文 · 构建已通过”正在播放，请先结束。');
  assert.equal(errorText(review), '“本次邮件回顾”正在播放，请先暂停或结束。');
});

// The GUI's service client says why it has no answer in words of its own;
// the page says it as a user would, in either language, also inside a text
// that carries it.
test('the service client\'s own failures read as a user would say them', async () => {
  const {translateMessage} = await import('../src/texts/i18n.js');
  const cases = [
    ['Service subscription unavailable; start the background service explicitly', '未能接收本机服务的状态更新，请先启动后台服务',
      'Can’t receive updates from the local service. Start the background service first.'],
    ['Service is stopped or unavailable; no automatic start was attempted', '本机服务未运行或不可用，未尝试自动启动',
      'The local service isn’t running or can’t be reached; TOVU didn’t try to start it.'],
  ];
  try {
    for (const [text, zh, en] of cases) {
      setLanguage('zh');
      assert.equal(translateMessage(text), zh, text);
      assert.equal(translateMessage(`Could not load local state: ${text}`), `无法读取本机状态：${zh}`);
      setLanguage('en');
      assert.equal(translateMessage(text), en, text);
      assert.equal(translateMessage(zh), en, zh);
      assert.equal(translateMessage(`无法读取本机状态：${text}`), `Could not load local state: ${en}`);
    }
  } finally {
    setLanguage('zh');
  }
});

test('the service\'s own texts read in English, their service-text arguments translated again', async () => {
  const {translateMessage} = await import('../src/texts/i18n.js');
  setLanguage('en');
  const cases = [
    ['短信读取未完成', 'Reading texts did not finish'],
    ['检查失败：任务不存在', 'Check failed: Job does not exist'],
    ['IMAP 收取邮件：网络超时，请检查网络或代理，请重试；重复出现时请反馈此阶段信息',
      'IMAP Fetching mail: Network timed out. Check the network or proxy. Try again; if it keeps happening, report this stage'],
    ['AI整理失败，未播报原文，等待重新整理：AI服务请求超时，原文已保留',
      'AI summary failed. The original was not spoken; waiting to summarize again: The AI service request timed out; the original was kept'],
    ['OpenAI TTS 认证失败（HTTP 401）', 'OpenAI TTS authentication failed (HTTP 401)'],
    ['你收到一条发送号码为10086的短信，里面说：话费余额不足', 'You received a text from number 10086. It says: 话费余额不足'],
    ['还有 1 条新提醒', '1 more new reminder'],
    ['还有 3 条新提醒', '3 more new reminders'],
    // A mailbox saved by "保存并测试" whose check failed: the draft's state and the check's failure.
    ['草稿已保存，未生效；原连接保持不变。IMAP TCP 连接失败，请检查网络、代理和 TLS 端口',
      'The draft was saved but not applied; the connection is unchanged. IMAP TCP connection failed. Check the network, proxy and TLS port'],
    ['摄像头正在被其他应用使用，会议保护中', 'Another app is using the camera; meeting protection is on'],
  ];
  for (const [text, expected] of cases) assert.equal(translateMessage(text), expected, text);
  // The English the service may send reads in Chinese too.
  setLanguage('zh');
  assert.equal(translateMessage('Check failed: Job does not exist'), '检查失败：任务不存在');
  assert.equal(translateMessage('Reading texts did not finish'), '短信读取未完成');
});

test('a composed service text reads sentence by sentence in the page language, each sentence ended once', async () => {
  const {translateComposed} = await import('../src/texts/i18n.js');
  const cases = [
    ['en', '回顾了2026-03-01至2026-03-07的3封邮件。其中另有1封暂未能分析。\n在此前的历史邮件中，收到账单。其余事项请查看本次回顾结果。',
      'Reviewed 3 historical emails from 2026-03-01 to 2026-03-07. Another 1 could not be analyzed.\n' +
      'In a historical email, 收到账单。 See the review for the remaining items.'],
    ['en', '回顾了2026-03-01至2026-03-07的13封邮件。其中4封为推广或验证码邮件，不播报。其中另有1封暂未能分析。',
      'Reviewed 13 historical emails from 2026-03-01 to 2026-03-07. Promotions and verification codes, not read out: 4. ' +
      'Another 1 could not be analyzed.'],
    ['zh', 'Reviewed 13 historical emails from 2026-03-01 to 2026-03-07. Promotions and verification codes, not read out: 4.',
      '回顾了2026-03-01至2026-03-07的13封邮件。其中4封为推广或验证码邮件，不播报。'],
    ['zh', 'Reviewed 3 historical emails from 2026-03-01 to 2026-03-07. Only the subject and sender were available.',
      '回顾了2026-03-01至2026-03-07的3封邮件。仅有标题和发件人，正文暂不可用。'],
    // A text of the table that holds a sentence end is found as a run.
    ['en', '本条语音保留首次汇总版本，不会自动重复播报。以下为最新回顾结果：\n\n依据：Pay now.。来源 UID 7。',
      'This speech keeps the first summary and is not repeated automatically. The latest review results follow:\n\n' +
      'Basis: Pay now. Source UID 7.'],
    // A mail without a subject reads under the label of the review page.
    ['en', '历史记录《无主题》，发件人 Alice Chen：Lunch on Friday。依据邮件片段。',
      'Past email “No subject” from Alice Chen: Lunch on Friday. Based on email excerpts.'],
    ['zh', '历史记录《无主题》，发件人 Alice Chen：Lunch on Friday。', '历史记录《无主题》，发件人 Alice Chen：Lunch on Friday。'],
    // What the table does not hold stays; two sentence ends become one.
    ['zh', '发件人说明天到。。Nothing known here. 3.5 stays', '发件人说明天到。Nothing known here. 3.5 stays'],
  ];
  for (const [lang, text, expected] of cases) {
    setLanguage(lang);
    assert.equal(translateComposed(text), expected, text);
  }
  setLanguage('zh');
});

// A service text that carries another may hold the literal that ends its
// argument ("；" in the mail worker's state line): the argument is the
// text the table knows, and the rest reads whole around it.
test('a service text carrying another that holds its separator reads whole, in either language', async () => {
  const {translateMessage} = await import('../src/texts/i18n.js');
  const line = '连接失败：邮箱引用的环境变量尚未配置；请检查 .env 或启动环境；300 秒后重试';
  const cases = [
    [line, line,
      'Connection failed: The mailbox’s environment variable is not set. Check .env or the launch environment; retrying in 300 s'],
    // An argument no row knows keeps the shortest split.
    ['连接失败：某个原因；另一段；5 秒后重试', '连接失败：某个原因；另一段；5 秒后重试', 'Connection failed: 某个原因; retrying in 另一段；5 s'],
    ['检查失败：连接失败：任务不存在；5 秒后重试', '检查失败：连接失败：任务不存在；5 秒后重试',
      'Check failed: Connection failed: Job does not exist; retrying in 5 s'],
  ];
  try {
    for (const [text, zh, en] of cases) {
      setLanguage('en');
      assert.equal(translateMessage(text), en, text);
      assert.equal(translateMessage(en), en, en);
      setLanguage('zh');
      assert.equal(translateMessage(text), zh, text);
      assert.equal(translateMessage(en), zh, en);
    }
  } finally {
    setLanguage('zh');
  }
});

// A review's detail text names its mailbox: a name the service gave reads
// in the language the text is shown in; one a user gave stays as written,
// even when it is a word of the table.
test('a composed text reads in the language asked for, the service\'s own source names with it', async () => {
  const {translateComposed} = await import('../src/texts/i18n.js');
  const header = (name) => `本次邮件回顾：${name}，2026-03-01至2026-03-07。`;
  setLanguage('zh');
  assert.equal(translateComposed(header('邮箱（.env）'), 'en'), 'Mail review: Mailbox (.env), 2026-03-01 to 2026-03-07.');
  assert.equal(translateComposed(header('邮箱'), 'en'), 'Mail review: 邮箱, 2026-03-01 to 2026-03-07.');
  assert.equal(translateComposed(header('邮箱（.env）')), header('邮箱（.env）'));
  setLanguage('en');
  assert.equal(translateComposed('Reviewed 3 historical emails from 2026-03-01 to 2026-03-07.', 'zh'),
    '回顾了2026-03-01至2026-03-07的3封邮件。');
  setLanguage('zh');
});

// A line whose end is a service text ends as a sentence, once, with the
// full stop of the script it ends in.
test('a composed line ends as a sentence, whatever the text that ends it', async () => {
  const {sentence} = await import('../src/texts/i18n.js');
  const cases = [
    [['上次失败：{0}', ['AI结果格式无效，可重试'], 'zh'], '上次失败：AI结果格式无效，可重试。'],
    [['上次失败：{0}', ['The AI result was malformed. You can retry'], 'en'], 'Last failure: The AI result was malformed. You can retry.'],
    [['上次失败：{0}', ['客户端已锁定，请解锁后重试。'], 'zh'], '上次失败：客户端已锁定，请解锁后重试。'],
    [['上次失败：{0}', ['The client is locked. Unlock it and try again.'], 'en'], 'Last failure: The client is locked. Unlock it and try again.'],
    [['无法读取本机状态：{0}', ['connection refused'], 'zh'], '无法读取本机状态：connection refused.'],
    [['操作未完成，当前连接未切换。{0}', ['认证失败 (535)'], 'zh'], '操作未完成，当前连接未切换。认证失败 (535)。'],
    [['语言未保存：{0}', ['Is it saved?'], 'en'], 'Language not saved: Is it saved?'],
    [['语言未保存：{0}', ['稍后再试…'], 'zh'], '语言未保存：稍后再试…'],
  ];
  for (const [[key, values, lang], shown] of cases) assert.equal(sentence(t(key, values, lang)), shown, `${lang}: ${values[0]}`);
  assert.equal(sentence(''), '');
  assert.equal(sentence('可重试  '), '可重试。');
});
