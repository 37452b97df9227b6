// The coding agents' tab of the connections view: one row per hook client
// with what it reports, its setup state, when it last reported, and its
// setup actions (install, remove, the configuration it merges, or the
// instruction to copy); the alert preferences, the agents' own reports
// through MCP, and the line saying when any agent message last arrived
// with the test sheet.
import {html, useEffect, useState} from '../vendor/htm/preact/standalone.mjs';
import {clientName} from './agent-state.js';
import {CopyForAi, HookConfigSheet, McpEntry, PreferencesSheet, TestSheet, useSetupStatus} from './agent-sheets.js';
import {desktopApi, inShell} from './bridge.js';
import {Button} from './kit/button.js';
import {absoluteTime} from './texts/labels.js';
import {errorText, t} from './texts/i18n.js';
import {useWorkspace} from './workspace.js';

const HOOK_CLIENTS = [['claude', '授权、补充输入和会话进度'], ['codex', '授权和会话进度'], ['cursor', '结束、中止或出错']];
const STATES = new Map([['installed', '已配置'], ['available', '未接入'], ['custom', '已有自定义配置'], ['invalid', '配置不可读']]);

const latest = (events) => events.reduce((max, event) => Math.max(max, event.occurred_at ?? 0), 0) || null;

export function AgentsPanel({onSheet, navigate}) {
  const {snapshot, perform, confirm} = useWorkspace();
  const offered = snapshot.capabilities?.mcp_setup !== false;
  const {status, setStatus, read} = useSetupStatus(offered);
  const [first, setFirst] = useState(offered && inShell());
  const [notes, setNotes] = useState({});  // client -> the line after a change
  const [sheet, setSheet] = useState(null);  // 'preferences', 'test' or {client}
  const [failed, setFailed] = useState(false);
  useEffect(() => { read().finally(() => setFirst(false)); }, []);
  const open = (next) => {
    setSheet(next);
    onSheet?.(next != null);
  };
  const changeHook = async (client, install) => {
    setFailed(false);
    const done = await perform(`agent-hook:${client}`, async () => {
      try {
        const value = await desktopApi.manageHook({client, install});
        setStatus({loading: false, value, error: null});
        setNotes((n) => ({...n, [client]: install ? t('已接入。请重启客户端，按提示确认信任。') : t('已移除自动提醒。重启客户端后生效。')}));
      } catch (error) {
        setStatus({loading: false, value: null, error: errorText(error)});
        setFailed(true);
      }
    });
    return done;
  };
  const events = (snapshot.agent_checks ?? snapshot.agents ?? []).filter((event) => event.kind !== 'test');
  const clientEvents = events.filter((event) => event.kind !== 'report');
  const last = latest(events);
  const value = status.value;
  return html`<section class="agent-panel agent-connections">
    <div class="agent-heading"><h2>${t('自动提醒')}</h2>
      <${Button} variant="outline" size="sm" onClick=${() => open('preferences')}>${t('提醒与权限')}<//></div>
    <p class="source-description">${offered ? t('只接收事件和项目标识。接入前会备份已有配置，授权仍在原客户端完成。')
      : t('复制指令给本机的 AI 助手，按对应客户端的文档完成接入。')}</p>
    ${(status.error || failed) && html`<p role="alert">${t('无法更新配置。请重新检测，或复制指令给 AI。')}</p>`}
    <ul class="agent-lines">${HOOK_CLIENTS.map(([client, reports]) => {
      const seen = latest(clientEvents.filter((event) => event.client === client));
      const hook = value?.hooks?.[client];
      const state = hook?.status;
      let stateText = t('需手动接入');
      if (offered) stateText = (status.loading || first) && !value ? t('检测中…') : t(STATES.get(state) ?? '尚未检测');
      const name = clientName(client);
      const remove = () => confirm({title: t('移除 {0} 的自动提醒？', [name]), description: t('保留 MCP 和其他客户端的配置。'),
        label: t('移除'), destructive: true, onConfirm: () => changeHook(client, false)});
      return html`<li class="agent-row" data-client=${client} key=${client}>
        <div class="agent-copy"><strong>${name}</strong><p>${t(reports)}</p>
          ${notes[client] && html`<p class="hint" role="status">${notes[client]}</p>`}</div>
        <div class="agent-meta"><span>${stateText}</span>
          ${seen && html`<small>${t('最近收到 {0}', [absoluteTime(seen)])}</small>`}</div>
        <div class="agent-actions">
          ${hook && (hook.path || hook.preview) && html`<${Button} variant="ghost" size="sm" onClick=${() => open({client})}>
            ${t('查看 {0} 的配置', [name])}<//>`}
          ${offered && state === 'installed' ? html`<${Button} variant="outline" size="sm" onClick=${remove}>${t('移除')}<//>`
            : offered && state === 'available' ? html`<${Button} size="sm" onClick=${() => changeHook(client, true)}>${t('一键接入')}<//>`
              : !status.loading && !first && html`<${CopyForAi} client=${client} kind="hook" status=${value} />`}
        </div>
      </li>`;
    })}</ul>
    ${offered && html`<${Button} variant="outline" size="sm" disabled=${status.loading || !inShell()} onClick=${read}>${t('重新检测')}<//>`}
    <div class="agent-heading"><h2>${t('主动汇报')}</h2><${McpEntry} onOpenChange=${onSheet} /></div>
    <p class="source-description">${t('让助手通过 MCP 播报指定内容。')}</p>
    <div class="agent-heading"><h2>${t('接入状态')}</h2>
      <${Button} variant="outline" size="sm" onClick=${() => open('test')}>${t('测试与诊断')}<//></div>
    <p class="agent-status">${last ? t('最近收到 {0}', [absoluteTime(last)]) : t('尚未收到助手消息')}</p>
    ${sheet === 'preferences' && html`<${PreferencesSheet} reading=${status.loading} onClose=${() => open(null)} />`}
    ${sheet === 'test' && html`<${TestSheet} navigate=${navigate} onClose=${() => open(null)} />`}
    ${sheet?.client && html`<${HookConfigSheet} client=${sheet.client} hook=${value?.hooks?.[sheet.client]} onClose=${() => open(null)} />`}
  </section>`;
}
