// The workbench: the coding-agent requests waiting for the user and the
// recent session activity, with the client filter, the away summary, and
// per entry its message, its terminal session and dismissing it. Event
// labels age on the view's own clock, renewed every 30 s.
import {html, useEffect, useState} from '../vendor/htm/preact/standalone.mjs';
import {agentCode, awaySummary, clientName, deliveryLabel, eventLabel, projectList, projectName, workbenchLists} from './agent-state.js';
import {ProjectSheet} from './agent-projects.js';
import {desktopApi} from './bridge.js';
import {Button} from './kit/button.js';
import {PixelCore} from './brand-mark.js';
import {ClientIcon, hasClientIcon, KindIcon} from './line-icons.js';
import {absoluteTime, relativeTime} from './texts/labels.js';
import {t} from './texts/i18n.js';
import {useWorkspace} from './workspace.js';

export const CLOCK_MS = 30000;

function useClock() {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}

function Row({entry, now, navigate}) {
  const {snapshot, perform, preview} = useWorkspace();
  const [alerts, setAlerts] = useState(false);  // the project sheet of the entry's project
  const name = projectName(entry, snapshot.settings);
  const client = clientName(entry.client);
  // Clients without an icon of their own leave no empty slot.
  const icon = entry.client === 'tovu' || hasClientIcon(entry.client);
  return html`<li class="work-row" data-kind=${entry.kind} data-agent=${entry.id}>
    <div class=${`work-identity${icon ? '' : ' work-identity-plain'}`}>
      ${icon && html`<span class="work-client" data-client=${entry.client} aria-hidden="true">${entry.client === 'tovu'
        ? html`<${PixelCore} state="idle" />` : html`<${ClientIcon} client=${entry.client} />`}</span>`}
      <strong title=${name}>${name}</strong>
      <small>${client !== name ? `${client} ` : ''}<span class="agent-code"
        title=${entry.kind !== 'report' && entry.session ? entry.session : undefined}>${agentCode(entry)}</span></small>
    </div>
    <div class="work-state">
      <span class="work-label"><${KindIcon} kind=${entry.kind} />${eventLabel(entry, now)}</span>
      ${entry.job_id && entry.status && html`<small class="work-delivery">${deliveryLabel(entry, snapshot.playback)}</small>`}
    </div>
    <time title=${absoluteTime(entry.occurred_at)}>${relativeTime(entry.occurred_at, now)}</time>
    <div class="work-actions">
      ${entry.job_id && html`<${Button} variant="ghost" size="sm" label=${t('查看消息：{0}', [name])}
        onClick=${() => navigate('history', `job:${entry.job_id}`)}>${t('查看消息')}<//>`}
      ${entry.kind !== 'report' && entry.project_id && html`<${Button} variant="ghost" size="sm"
        label=${t('设置 {0} 的项目提醒', [name])} onClick=${() => setAlerts(true)}>${t('项目提醒')}<//>`}
      ${entry.can_focus && html`<${Button} variant="outline" size="sm" disabled=${preview}
        onClick=${() => perform('agent-focus', () => desktopApi.agent({action: 'focus', id: entry.id}))}>iTerm2<//>`}
      ${entry.pending && html`<${Button} variant="outline" size="sm"
        onClick=${() => perform(`dismiss:${entry.id}`, () => desktopApi.agent({action: 'dismiss', id: entry.id}),
          t('已从工作台收起，原会话不受影响'))}>${t('收起提醒')}<//>`}
    </div>
    ${alerts && html`<${ProjectSheet} project=${projectList([entry], snapshot.settings?.agents?.rules ?? [])[0]}
      onClose=${() => setAlerts(false)} />`}
  </li>`;
}

// The quiet attention section's decorative wave: 37 columns of pixels, each
// 1 to 6 pixels high.
export const WAVE = Array.from({length: 37}, (_, column) =>
  1 + Math.round(3 * (1 + Math.sin(column / 36 * 2 * Math.PI * 1.5)) * (0.55 + 0.45 * Math.cos(column / 36 * Math.PI - Math.PI / 2))));

function Wave() {
  return html`<div class="work-wave" aria-hidden="true">${WAVE.map((height) => html`<i style=${{height: `${height * 3}px`}}></i>`)}</div>`;
}

export function WorkbenchView({navigate}) {
  const {snapshot} = useWorkspace();
  const now = useClock();
  const [chosen, setChosen] = useState(null);
  const lists = workbenchLists(snapshot.agents, chosen);
  const toAgents = () => navigate('connections', 'agents');
  if (lists.pending.length === 0 && lists.recent.length === 0) {
    return html`<section class="workbench-view work-empty">
      <div class="work-brand"><${PixelCore} state="idle" /></div>
      <h2>${t('暂无助手动态')}</h2>
      <p>${t('接入后，可在这里查看授权请求和会话进度。')}</p>
      <${Button} onClick=${toAgents}>${t('连接编程助手')}<//>
    </section>`;
  }
  const away = awaySummary(snapshot.agent_return, now);
  const count = snapshot.counts?.agent_pending ?? lists.pending.length;
  return html`<section class="workbench-view">
    <section class="work-attention" data-pending=${lists.pending.length > 0 ? 'true' : 'false'}>
      <h2>${lists.pending.length ? html`${t('需要我处理')} <span class="work-count">${count}</span>` : t('暂无待处理请求')}</h2>
      ${away && away.total > 0
        ? html`<p>${t('离开期间有 {0} 条会话动态，其中还有 {1} 条待确认。', [away.total, away.pending ?? 0])}</p>`
        : lists.pending.length > 0 && html`<p>${t('请回到对应会话处理。收起提醒不会改变会话状态。')}</p>`}
      ${lists.pending.length === 0 && html`<${Wave} />`}
      ${lists.pending.length === 0 && html`<${Button} variant="outline" onClick=${toAgents}>${t('管理接入')}<//>`}
      <ul class="work-rows">${lists.pending.map((entry) => html`<${Row} key=${entry.id} entry=${entry} now=${now} navigate=${navigate} />`)}</ul>
    </section>
    ${lists.recent.length > 0 && html`<section class="work-recent-section">
      <h2>${t('最近的会话')} <small>${t('近 24 小时')}</small></h2>
      ${lists.clients.length > 1 && html`<div role="group" aria-label=${t('筛选客户端')}>
        <${Button} variant="ghost" size="sm" aria-pressed=${lists.client ? 'false' : 'true'} onClick=${() => setChosen(null)}>${t('全部')}<//>
        ${lists.clients.map((client) => html`<${Button} variant="ghost" size="sm" aria-pressed=${lists.client === client ? 'true' : 'false'}
          onClick=${() => setChosen(client)}>${clientName(client)}<//>`)}
      </div>`}
      <ul class="work-rows work-recent">${lists.shown.map((entry) => html`<${Row} key=${entry.id} entry=${entry} now=${now} navigate=${navigate} />`)}</ul>
    </section>`}
    <footer>
      <${Button} variant="link" onClick=${() => navigate('settings', 'projects')}>${t('管理项目提醒')}<//>
      ${(snapshot.agents ?? []).length >= 100 && html`<p class="hint">${t('仅显示最近 100 条，待处理请求优先')}</p>`}
    </footer>
  </section>`;
}
