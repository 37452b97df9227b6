// Automation rules and runs as the view shows them: the triggers, a new
// rule, the state of a run with its badge and description, the run order,
// the text of a run's detail and the argument lines of the editor.
import {t, translateMessage} from '../texts/i18n.js';

export const TRIGGERS = [
  {id: 'message.received', label: '收到新消息'},
  {id: 'summary.ready', label: '摘要已准备好'},
  {id: 'speech.completed', label: '播报完成'},
  {id: 'presence.returned', label: '本人回到电脑前'},
];

export const newRule = () => ({id: '', name: '', trigger: 'speech.completed', source_id: null, enabled: false,
  executable: '', args: [], timeout_seconds: 30});

export const triggerLabel = (trigger) => {
  const found = TRIGGERS.find((entry) => entry.id === trigger);
  return found ? t(found.label) : String(trigger ?? '');
};

// {label, badge, description}: the first matching row.
export function runState(run) {
  if (run.state === 'accepted') return {label: '等待执行', badge: 'secondary', description: '任务已保存，等待执行。'};
  if (run.state === 'outcome_unknown') {
    return {label: '结果未知', badge: 'secondary',
      description: '执行已开始，但未能确认外部结果。请先核对结果，勿重复运行。'};
  }
  if (run.state === 'cancelled') return {label: '已取消', badge: 'outline', description: null};
  if (run.state === 'running' || (!run.state && run.finished_at == null)) {
    return {label: '运行中', badge: 'secondary', description: null};
  }
  if (run.success) return {label: '完成', badge: 'outline', description: null};
  return {label: '失败', badge: 'destructive', description: null};
}

// Newest start first, then the greater id first (numerically when both
// are numbers).
export function byRunOrder(a, b) {
  const started = Number(b.started_at ?? 0) - Number(a.started_at ?? 0);
  if (started !== 0) return started;
  const [x, y] = [Number(a.id), Number(b.id)];
  if (Number.isFinite(x) && Number.isFinite(y)) return y - x;
  return String(b.id).localeCompare(String(a.id));
}

// The description of its state or else its translated error, a blank
// line, its output; empty parts left out.
export function runDetailText(run) {
  const {description} = runState(run);
  const head = description ? t(description) : run.error ? translateMessage(String(run.error)) : '';
  const parts = [head, run.output ?? ''].filter((part) => part !== '');
  if (parts.length > 0) return parts.join('\n\n');
  return run.finished_at == null ? t('执行中，尚无输出。') : t('程序没有输出文本。');
}

// One argument per line, each exactly as typed; empty lines are dropped.
export const argumentLines = (text) => String(text ?? '').split('\n').filter((line) => line !== '');
