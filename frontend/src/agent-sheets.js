// The agents view's sheets: the MCP setup sheet (install and remove per
// client, the manual configuration, the tools), the alert and MCP
// permission preferences, a hook client's configuration, the test sheet,
// and the copy instruction for a local AI assistant.
import {html, useEffect, useState} from '../vendor/htm/preact/standalone.mjs';
import {clientName, copyInstruction, deliveryLabel, mcpConfigText, mcpStateLine} from './agent-state.js';
import {desktopApi, inShell} from './bridge.js';
import {Button} from './kit/button.js';
import {InfoSheet} from './kit/dialogs.js';
import {PreferenceRow} from './kit/switch.js';
import {Tabs} from './kit/tabs.js';
import {errorText, t} from './texts/i18n.js';
import {absoluteTime} from './texts/labels.js';
import {useWorkspace} from './workspace.js';

export const MCP_CLIENTS = ['codex', 'claude', 'cursor'];
const LOCKED = '已设置历史密码，MCP 仅可使用 tovu_speak。解锁桌面应用不会向其他客户端授权。';
const TOOLS = [['tovu_speak', '直接播报或字幕提示一段话'], ['tovu_create_reminder', '创建定时提醒（支持 RFC3339 或时间戳）'],
  ['tovu_list_reminders', '查看待处理的提醒与提醒计划'], ['tovu_presence_status', '查询在场、静音、会议保护与待播数量'],
  ['tovu_playback_control', '执行检查播报、暂停、继续、跳过或静音'], ['tovu_reminder_action', '对单次提醒执行延后、已处理或取消']];

// "复制给 AI": the instruction for `client` and `kind` on the clipboard.
export function CopyForAi({client, kind, status}) {
  const [state, setState] = useState(null);  // null, 'done' or 'failed'
  const copy = () => navigator.clipboard.writeText(copyInstruction(client, kind, status))
    .then(() => setState('done'), () => setState('failed'));
  const shown = state === 'done' ? t('已复制') : state === 'failed' ? t('复制失败，重试') : t('复制给 AI');
  return html`<${Button} variant="outline" size="sm" aria-label=${t('{0}：{1} 的 AI 配置指令', [shown, clientName(client)])}
    onClick=${copy}>${shown}<//>`;
}

// The MCP setup status, read when asked: {loading, value, error}.
export function useSetupStatus(offered) {
  const [status, setStatus] = useState({loading: false, value: null, error: null});
  const read = () => {
    if (!offered || !inShell()) return Promise.resolve(null);
    setStatus((s) => ({...s, loading: true, error: null}));
    return desktopApi.manageMcp().then((value) => {
      setStatus({loading: false, value, error: null});
      return value;
    }, (error) => {
      setStatus((s) => ({loading: false, value: s.value, error: errorText(error)}));
      return null;
    });
  };
  return {status, setStatus, read};
}

function ManualSetup({status}) {
  const [format, setFormat] = useState('json');
  const [copied, setCopied] = useState(null);
  const text = (f) => mcpConfigText(f, status);
  const caption = (f) => (f === 'codex' ? t('配置预览 · {0}', [status?.codex_config || '~/.codex/config.toml']) : t('MCP 配置预览'));
  return html`<details class="agent-config"><summary>${t('手动配置')}</summary>
    <${Tabs} label=${t('配置格式')} value=${format} onChange=${(f) => { setFormat(f); setCopied(null); }} stacked tabs=${[
      {id: 'json', label: 'JSON', content: html`<p class="detail-label">${caption('json')}</p><pre class="code-block">${text('json')}</pre>`},
      {id: 'codex', label: 'Codex · TOML', content: html`<p class="detail-label">${caption('codex')}</p><pre class="code-block">${text('codex')}</pre>`},
    ]} />
    <${Button} variant="outline" size="sm" onClick=${() => navigator.clipboard.writeText(text(format)).then(() => setCopied(true),
      () => setCopied(false))}>${copied === true ? t('已复制') : t('复制配置')}<//>
    ${copied === false && html`<p class="hint" role="status">${t('复制失败，请选择代码手动复制。')}</p>`}
  </details>`;
}

function McpSheet({onClose}) {
  const {snapshot} = useWorkspace();
  const offered = snapshot.capabilities?.mcp_setup !== false;
  const {status, setStatus, read} = useSetupStatus(offered);
  useEffect(() => { read(); }, []);
  const [confirming, setConfirming] = useState(null);
  const [changed, setChanged] = useState({});  // client -> 'installed' | 'removed'
  const [running, setRunning] = useState(null);  // {client, install}
  const [changeError, setChangeError] = useState(false);
  const locked = snapshot.history_lock?.enabled === true;
  const change = async (client, install) => {
    setConfirming(null);
    setChangeError(false);
    setRunning({client, install});
    try {
      const value = await desktopApi.manageMcp({client, install});
      setStatus({loading: false, value, error: null});
      setChanged((c) => ({...c, [client]: install ? 'installed' : 'removed'}));
    } catch {
      setChangeError(true);
      await read().catch(() => null);
    } finally {
      setRunning(null);
    }
  };
  const value = status.value;
  const manual = changeError || status.error || !offered || MCP_CLIENTS.some((c) => value && !['available', 'installed'].includes(value[c]));
  return html`<${InfoSheet} open=${true} title=${t('MCP 接入')} description=${t('安装后对所有项目生效。需要自动提醒时，请另外接入 Hook。')}
    onClose=${onClose}>
    <div class="info-sheet-body">
      ${!offered && html`<p class="hint">${t('复制指令给本机的 AI 助手，按对应客户端的文档完成接入。')}</p>`}
      <div class="agent-heading"><h3 class="settings-group-title">${t('本机客户端')}</h3>
        <${Button} variant="outline" size="sm" disabled=${status.loading || Boolean(running) || !inShell() || !offered}
          onClick=${() => { setChanged({}); read(); }}>${t('重新检测')}<//></div>
      ${changeError && html`<p role="alert">${t('未能确认配置变更。请重新检测，或复制指令给 AI。')}</p>`}
      ${status.error && !changeError && html`<p role="alert">${t('无法检测客户端。请在已安装的 TOVU 中重试。')}</p>`}
      <ul class="agent-lines">${MCP_CLIENTS.map((client) => {
        const state = value?.[client];
        const busy = running?.client === client;
        return html`<li class="agent-line" data-client=${client} key=${client}>
          <div class="agent-copy"><strong>${clientName(client)}</strong>
            <p>${mcpStateLine(client, {status: value, offered, readFailed: Boolean(status.error), confirming: confirming === client,
              changed: changed[client]})}${state === 'installed' && !changed[client] && confirming !== client ? ' ✓' : ''}</p></div>
          <div class="agent-actions">
            ${confirming === client
              ? html`<${Button} variant="outline" size="sm" onClick=${() => setConfirming(null)}>${t('取消')}<//>
                  <${Button} variant="destructive" size="sm" onClick=${() => change(client, false)}>${t('确认移除')}<//>`
              : offered && state === 'installed'
                ? html`<${Button} variant="outline" size="sm" disabled=${Boolean(running)} aria-label=${t('从 {0} 移除 TOVU', [clientName(client)])}
                    onClick=${() => setConfirming(client)}>${busy ? t('移除中…') : t('移除')}<//>`
                : offered && state === 'available'
                  ? html`<${Button} size="sm" disabled=${Boolean(running)} aria-label=${t('安装到 {0}', [clientName(client)])}
                      onClick=${() => change(client, true)}>${busy ? t('安装中…') : t('一键安装')}<//>`
                  : html`<${CopyForAi} client=${client} kind="mcp" status=${value} />`}
          </div>
        </li>`;
      })}</ul>
      ${manual && html`<${ManualSetup} status=${value} />`}
      <h3 class="settings-group-title">${t('工具与权限')}</h3>
      <p class="hint">${locked ? t(LOCKED) : t('默认仅开放播报。其他工具可在编程助手的权限设置中开启。')}</p>
      <ul class="agent-tools">${(locked ? TOOLS.slice(0, 1) : TOOLS).map(([name, text]) => html`<li key=${name}>
        <code>${name}</code> <span>${t(text)}</span></li>`)}</ul>
    </div>
  <//>`;
}

// The MCP setup entry: a button and its sheet.
export function McpEntry({onOpenChange, label}) {
  const [open, setOpen] = useState(false);
  const show = (next) => {
    setOpen(next);
    onOpenChange?.(next);
  };
  return html`<span>
    <${Button} variant="outline" onClick=${() => show(true)}>${label ?? t('MCP 接入')}<//>
    ${open && html`<${McpSheet} onClose=${() => show(false)} />`}
  </span>`;
}

// The alert preferences and MCP permissions, each saved at once.
export function PreferencesSheet({onClose, reading}) {
  const {snapshot, saveSettings, pending} = useWorkspace();
  const agents = snapshot.settings?.agents ?? {};
  const locked = snapshot.history_lock?.enabled === true;
  const off = !inShell() || pending.has('settings') || reading;
  const row = (key, label, description, lockable = false) => html`<${PreferenceRow} label=${t(label)} description=${t(description)}
    checked=${lockable && locked ? false : Boolean(agents[key])} disabled=${off || (lockable && locked)}
    onChange=${(on) => saveSettings({agents: {[key]: on}})} />`;
  return html`<${InfoSheet} open=${true} title=${t('提示方式与 MCP 权限')} description=${t('选择哪些动态需要播报，以及助手可以执行的操作。')}
    onClose=${onClose}>
    <div class="info-sheet-body">
      ${row('announce_completion', '播报轮次结束', '助手完成本轮回复时提醒你。')}
      ${row('include_project', '播报项目短名', '使用云语音时，项目名或别名会发送给语音服务。')}
      <p class="hint">${locked ? t(LOCKED) : t('以下权限对所有已接入的 MCP 客户端生效。变更后请刷新客户端工具列表。')}</p>
      ${row('mcp_presence', '查询在场和播放状态', '允许助手查询你是否在场、是否静音和待播数量。', true)}
      ${row('mcp_reminders', '读取、创建和取消个人提醒', '允许助手管理你的个人提醒。', true)}
      ${row('mcp_playback', '控制播放和解除静音', '允许助手暂停、继续、跳过播报或解除静音。', true)}
    </div>
  <//>`;
}

// A hook client's file and the entries that setup would merge.
export function HookConfigSheet({client, hook, onClose}) {
  return html`<${InfoSheet} open=${true} title=${t('{0} 自动提醒', [clientName(client)])}
    description=${t('接入时只合并以下 Hook，其他配置保持不变。')} onClose=${onClose}>
    <div class="info-sheet-body"><p><code>${hook?.path ?? ''}</code></p>
      <pre class="code-block">${JSON.stringify(hook?.preview ?? {}, null, 2)}</pre></div>
  <//>`;
}

// The test sheet: the prompt to copy, the local caption test and the last
// events of each kind.
export function TestSheet({onClose, navigate}) {
  const {snapshot, perform, pending} = useWorkspace();
  const events = (snapshot.agent_checks ?? snapshot.agents ?? []).slice().sort((a, b) => (b.occurred_at ?? 0) - (a.occurred_at ?? 0));
  const captionsOff = snapshot.settings?.caption_mode === 'off';
  const test = events.find((e) => e.kind === 'test');
  const client = events.find((e) => e.kind !== 'test' && e.kind !== 'report');
  const report = events.find((e) => e.kind === 'report');
  const prompt = t('请调用 tovu_speak，内容为「已收到编程助手的测试」。');
  return html`<${InfoSheet} open=${true} title=${t('测试与诊断')} description=${t('复制测试指令，或单独检查本机字幕。')} onClose=${onClose}>
    <div class="info-sheet-body">
      <pre class="agent-prompt code-block">${prompt}</pre>
      <div class="agent-actions">
        <${Button} variant="outline" size="sm" onClick=${() => perform('agent-copy', () => navigator.clipboard.writeText(prompt), t('已复制'))}>
          ${t('复制指令')}<//>
        <${Button} size="sm" busy=${pending.has('agent-test')} disabled=${captionsOff}
          onClick=${() => perform('agent-test', () => desktopApi.agent({action: 'test'}))}>${t('测试桌面字幕')}<//>
      </div>
      <p class="hint">${t('字幕测试不发声。要测试 MCP，请把上面的指令发给助手。')}</p>
      <dl class="agent-diagnostics">
        <dt>${t('本地字幕测试')}</dt><dd>${captionsOff ? t('字幕已关闭') : test ? deliveryLabel(test) : t('尚未测试')}</dd>
        <dt>${t('客户端事件')}</dt><dd>${client ? `${clientName(client.client)} · ${absoluteTime(client.occurred_at)} · ${deliveryLabel(client)}`
          : t('尚未收到事件')}</dd>
        <dt>${t('MCP 汇报')}</dt><dd>${report ? deliveryLabel(report) : t('尚未收到请求')}</dd>
      </dl>
      <div class="agent-link-row">
        <${Button} variant="outline" size="sm" onClick=${() => navigate?.('workbench')}>${t('查看工作台')}<//>
        <${Button} variant="outline" size="sm" onClick=${() => navigate?.('settings', 'voice')}>${t('声音与字幕')}<//>
      </div>
    </div>
  <//>`;
}
