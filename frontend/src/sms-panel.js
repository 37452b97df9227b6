// The SMS tab of the connections view: whether the Messages store can be
// read, the one SMS source with its reception switch, the ignored topics
// (saved one change at a time on revisions), the counters, the missing
// summary AI and the overlap with a Messages notification source.
import {html, useEffect, useLayoutEffect, useRef, useState} from '../vendor/htm/preact/standalone.mjs';
import {desktopApi} from './bridge.js';
import {Button} from './kit/button.js';
import {InfoSheet} from './kit/dialogs.js';
import {PreferenceRow} from './kit/switch.js';
import {conflictingSources, countsLine, createTopicSaves, LINUX_STORE, savedTopics, smsReadState, smsSource, topicProblem}
  from './sms-state.js';
import {summaryReadiness} from './summary-readiness.js';
import {errorText, t, translateMessage} from './texts/i18n.js';
import {useWorkspace} from './workspace.js';

const LINUX_SOURCE = '短信来源仍可添加，但在这台电脑上只会显示尚未找到信息存储，不会收到任何短信。';

function GuideSheet({counts, linux, onClose}) {
  const line = countsLine(counts);
  return html`<${InfoSheet} open=${true} title=${t('短信接入说明')} description=${t('同步、筛选规则与兼容范围。')} onClose=${onClose}>
    ${linux
      ? html`<section><h3>${t('这台电脑上的短信')}</h3>
          <p>${t(LINUX_STORE)}</p><p>${t(LINUX_SOURCE)}</p></section>`
      : html`<section><h3>${t('连接 iPhone 短信')}</h3>
          <p>${t('在 iPhone 的“信息”设置中开启短信转发到这台 Mac，并在 Mac「信息」中登录同一账户。TOVU 只读取本机的信息存储。')}</p></section>`}
    <section><h3>${t('筛选与隐私')}</h3>
      <p>${t('服务短信由你配置的 AI 分类；忽略的主题不会播报。验证码只弹窗，不会朗读。')}</p></section>
    <section><h3>${t('读取范围与兼容性')}</h3>
      <p>${t('只接收开启后收到的新短信；读取短信与 RCS 服务字段和兼容的富文本正文。附件和未知富文本格式会跳过并计数。验证码自动复制只限最近 5 分钟；不读取私人 iMessage。')}</p>
      ${line && html`<p class="sms-counts">${line}</p>`}</section>
  <//>`;
}

// The ignored topics of `source`, saved in a chain under `sms-topics:<id>`.
// The list on screen and the revision it stands on change together, before
// a key can reach the editor: an edit is always made on the list it sends
// and sent on that list's revision.
function TopicEditor({source, onBusy}) {
  const {perform, refresh} = useWorkspace();
  const saved = savedTopics(source);
  const [shown, setShown] = useState(saved);
  const list = useRef(saved);
  const [typed, setTyped] = useState('');
  const [message, setMessage] = useState('');
  const [, setTick] = useState(0);
  const saves = useRef(null);
  if (!saves.current) {
    saves.current = createTopicSaves(async (topics, revision) => {
      let failure;
      let answer = null;
      const done = await perform(`sms-topics:${source.id}`, async () => {
        try {
          answer = await desktopApi.saveSmsTopics(source.id, topics, revision);
        } catch (error) {
          failure = error;
          throw error;
        }
      });
      if (!done) throw failure ?? null;
      return answer;
    }, () => setTick((n) => n + 1));
    saves.current.state.revision = source.revision ?? 0;
  }
  const state = saves.current.state;
  const busy = state.inFlight > 0;
  useEffect(() => onBusy?.(busy), [busy]);
  useEffect(() => () => onBusy?.(false), []);
  const showList = (topics) => {
    list.current = topics;
    setShown(topics);
  };
  // A newer saved list from the snapshot is taken while nothing is pending.
  const savedKey = JSON.stringify(saved);
  useLayoutEffect(() => {
    if (state.inFlight > 0 || state.failed) return;
    if (JSON.stringify(list.current) !== savedKey || state.revision !== (source.revision ?? 0)) {
      showList(saved);
      state.revision = source.revision ?? 0;
    }
  }, [savedKey, source.revision, busy, state.failed]);

  const saveList = (topics) => {
    showList(topics);
    saves.current.save(topics);
  };
  const add = () => {
    const problem = topicProblem(typed, list.current);
    if (problem === '') return;
    if (problem) {
      setMessage(problem);
      return;
    }
    setTyped('');
    setMessage('');
    saves.current.clearError();
    saveList([...list.current, typed.trim()]);
  };
  const remove = (topic) => {
    saves.current.clearError();
    saveList(list.current.filter((entry) => entry !== topic));
  };
  const reload = () => {
    showList(saved);
    saves.current.reset(source.revision ?? 0);
    refresh();  // the newer saved list, taken once it arrives
  };
  const failure = state.failed
    ? (state.error == null || String(state.error?.message ?? state.error).trim() === ''
      ? t('未能确认保存结果，请重试。') : t('忽略主题未保存：') + errorText(state.error))
    : '';
  return html`<div class="sms-topic-editor">
    <label class="field-label" for="sms-topic-input">${t('忽略这些主题的短信')}</label>
    <div class="field-input-action">
      <input id="sms-topic-input" class="sms-topic-input" value=${typed}
        onInput=${(e) => { setTyped(e.currentTarget.value); setMessage(''); }}
        onKeyDown=${(e) => { if (e.key === 'Enter' && !e.isComposing) { e.preventDefault(); add(); } }} />
      <${Button} variant="outline" onClick=${add}>${t('添加')}<//>
    </div>
    <p class="hint">${t('按含义过滤，例如“小额扣款”。')}</p>
    ${message && html`<p class="field-error" role="alert">${message}</p>`}
    <ul class="sms-topic-tags">${shown.map((topic, i) => html`<li key=${`${i}:${topic}`}><span class="sms-topic">${topic}</span>
      <${Button} variant="ghost" size="icon-xs" label=${t('移除主题 {0}', [topic])} onClick=${() => remove(topic)}>×<//></li>`)}</ul>
    ${busy && html`<p class="hint" role="status">${t('正在保存忽略主题…')}</p>`}
    ${failure && html`<div class="voice-save-error" role="alert"><span>${failure}</span>
      ${state.conflict
        ? html`<${Button} variant="outline" size="sm" disabled=${busy} onClick=${reload}>${t('重新载入已保存的主题')}<//>`
        : html`<${Button} variant="outline" size="sm" disabled=${busy} onClick=${() => saveList(list.current)}>${t('重试保存')}<//>`}
    </div>`}
  </div>`;
}

export function SmsPanel({onConfigureAI, onBusy}) {
  const {snapshot, perform, pending, confirm} = useWorkspace();
  const [guide, setGuide] = useState(false);
  const [topicsBusy, setTopicsBusy] = useState(false);
  const source = smsSource(snapshot.sources);
  const sms = snapshot.diagnostics?.sms ?? {};
  const readiness = summaryReadiness(snapshot);
  const linux = snapshot.capabilities?.platform === 'linux';
  const state = smsReadState(sms, Boolean(source?.enabled) && readiness.ready, snapshot.capabilities?.platform);
  const conflicts = conflictingSources(snapshot.sources);
  useEffect(() => onBusy?.(topicsBusy), [topicsBusy]);
  const guideButton = html`<${Button} variant="outline" size="sm" class="connection-card-action"
    onClick=${() => setGuide(true)}>${t('接入说明与兼容性')}<//>`;
  const permissionButton = html`<${Button} variant="outline" size="sm" class="connection-card-action"
    disabled=${pending.has('sms-permission')}
    onClick=${() => perform('sms-permission', () => desktopApi.presence('open_full_disk_settings'))}>${t('打开系统设置')}<//>`;
  const create = () => desktopApi.createSource(t('短信'), 'sms');
  const added = t('短信来源已添加，尚未启用');
  // Where there is no Messages store the source is added only once the user
  // knows it will receive nothing.
  const add = () => (linux
    ? confirm({title: t('添加收不到短信的来源？'), description: t('短信读取自 macOS「信息」的存储，这台电脑上没有该存储；来源添加后不会收到任何短信。'),
      label: t('仍然添加'), onConfirm: create, success: added})
    : perform('sms-add', create, added));
  const enable = (enabled) => perform('sms-enable', () => desktopApi.saveSource({...source, enabled}));
  const stopConflicts = () => perform('sms-notification-conflict', async () => {
    for (const other of conflicts) await desktopApi.saveSource({...other, enabled: false});
  }, t('已停用信息系统通知来源'));
  const failed = sms.counts?.failed > 0;
  return html`<div class="sms-settings">
    <div class="connection-card" data-state=${sms.status ?? ''}>
      <h2>${t('短信读取设置')}</h2>
      <p><strong>${state.title}</strong> <span class="badge">${source?.enabled ? t('接收已开启') : t('接收已关闭')}</span></p>
      <p>${state.detail}</p>
      ${state.permission ? permissionButton : guideButton}
    </div>
    ${source
      ? html`<div>
          <${PreferenceRow} label=${t('接收新的服务短信')} checked=${Boolean(source.enabled)}
            description=${t('服务短信由你配置的 AI 分类。验证码只弹窗，重要事项会播报。')}
            disabled=${topicsBusy || pending.has('sms-enable')} onChange=${enable} />
          <${TopicEditor} key=${source.id} source=${source} onBusy=${setTopicsBusy} />
        </div>`
      : html`<div class="sms-source-actions">
          <${Button} busy=${pending.has('sms-add')} onClick=${add}>${t('添加短信来源')}<//>
          ${state.permission && guideButton}
        </div>`}
    ${failed && html`<div class="connection-card sms-failures">
      <h2>${t('短信识别记录')}</h2>
      <p>${t('累计')} ${sms.counts.failed} ${t('条短信未能识别，不会补播。')}</p>
      ${sms.counts.last_failure && html`<p class="hint">${translateMessage(String(sms.counts.last_failure))}</p>`}
    </div>`}
    ${!readiness.ready && html`<div class="connection-card sms-ai">
      <h2>${t('尚未配置分类 AI')}</h2>
      <p>${t('配置 AI 摘要后，才能按主题过滤、识别验证码和整理服务通知。')}</p>
      <${Button} variant="outline" size="sm" class="connection-card-action" onClick=${() => onConfigureAI?.()}>${t('配置 AI 摘要')}<//>
    </div>`}
    ${conflicts.length > 0 && html`<div class="connection-card sms-conflict" role="status">
      <h2>${t('「信息」系统通知也已选择')}</h2>
      <p>${t('若同时开启系统通知采集，两个来源不能可靠关联同一条消息，可能重复提醒。TOVU 不会按相似文本误删消息；建议只保留短信来源。')}</p>
      <${Button} variant="outline" size="sm" class="connection-card-action" busy=${pending.has('sms-notification-conflict')}
        onClick=${stopConflicts}>${t('停用信息系统通知来源')}<//>
    </div>`}
    ${guide && html`<${GuideSheet} counts=${sms.counts} linux=${linux} onClose=${() => setGuide(false)} />`}
  </div>`;
}
