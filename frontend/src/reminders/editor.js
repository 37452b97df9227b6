// The reminder editor sheet: the form (or one sentence for the summary AI),
// then the preview of what the service computed, then the creation (or the
// edit of one plan). One batch id per opening, for every preview and the
// creation.
import {html, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {desktopApi} from '../bridge.js';
import {Button} from '../kit/button.js';
import {dayText} from '../kit/calendar.js';
import {DateTimeField, TimeInput} from '../kit/datetime.js';
import {DiscardDialog, InfoSheet} from '../kit/dialogs.js';
import {TextField} from '../kit/fields.js';
import {MenuField} from '../kit/menu.js';
import {errorText, t} from '../texts/i18n.js';
import {absoluteTime} from '../texts/labels.js';
import {useWorkspace} from '../workspace.js';
import {buildBatch, MAX_TIMES, previewEnd, scheduleLabel, startingForm, systemZone} from './plans.js';

const newBatchId = () => (crypto.randomUUID ? crypto.randomUUID()
  : '10000000-1000-4000-8000-100000000000'.replace(/[018]/g, (c) => (c ^ (crypto.getRandomValues(new Uint8Array(1))[0] & (15 >> (c / 4)))).toString(16)));

const OPERATIONS = ['reminder-draft', 'reminder-preview', 'reminder-create'];

export function ReminderEditor({mode, plan, onClose, onSaved}) {
  const {pending, snapshot} = useWorkspace();
  const [batchId] = useState(newBatchId);
  const [form, setForm] = useState(() => startingForm(plan));
  const initial = useRef(form);
  const [description, setDescription] = useState('');
  const [clarification, setClarification] = useState('');
  const [questions, setQuestions] = useState([]);
  const [preview, setPreview] = useState(null);  // {batch, preview}
  const [error, setError] = useState('');
  const [running, setRunning] = useState(null);
  const [discarding, setDiscarding] = useState(false);
  const ai = mode === 'ai';
  const editing = plan ?? null;
  const set = (key) => (value) => setForm((f) => ({...f, [key]: value}));
  const busy = running !== null || OPERATIONS.some((key) => pending.has(key));
  const changed = ai ? Boolean(description || clarification) : JSON.stringify(form) !== JSON.stringify(initial.current);

  const run = async (key, action) => {
    setRunning(key);
    setError('');
    try {
      return await action();
    } catch (failure) {
      setError(errorText(failure));
      return null;
    } finally {
      setRunning(null);
    }
  };

  const stepOne = async () => {
    if (ai) {
      const answer = await run('reminder-draft', () => desktopApi.draftReminders(description.trim(), clarification.trim(),
        systemZone(), batchId));
      if (!answer) return;
      setQuestions(Array.isArray(answer.questions) ? answer.questions : []);
      if (answer.batch && answer.preview) setPreview(answer);
      return;
    }
    const built = buildBatch(form, batchId, editing);
    if (built.error) {
      setError(t(built.error));
      return;
    }
    const answer = await run('reminder-preview', () => desktopApi.previewReminderBatch(built.batch));
    if (answer) setPreview(answer);
  };

  const confirm = async () => {
    const done = await run('reminder-create', () => (editing
      ? desktopApi.updateReminderPlan(editing.id, preview.batch.plans[0], editing.revision ?? 0)
      : desktopApi.createReminderBatch(preview.batch)));
    if (done === null) return;
    await onSaved();
    onClose();
  };

  const close = () => {
    if (busy) return;
    if (changed) setDiscarding(true);
    else onClose();
  };

  let title;
  let intro;
  if (preview) {
    title = editing ? t('确认修改') : t('确认提醒计划');
    intro = t('确认时间和次数后，整批创建。不会立即播报。');
  } else if (ai) {
    title = t('一句话创建');
    intro = t('写下提醒内容、时间和重复频率。');
  } else {
    title = editing ? t('编辑提醒') : t('新建提醒');
    intro = editing ? t('修改后续的时间、内容或结束条件，保留已产生的提醒和历史记录。') : t('填写内容和时间，下一步预览。');
  }

  let mainLabel = ai ? t('生成提醒计划') : t('预览计划');
  if (running === 'reminder-draft') mainLabel = t('正在整理…');
  else if (ai && questions.length > 0) mainLabel = t('补充并重新生成');
  const mainDisabled = busy || (ai ? !description.trim() || (questions.length > 0 && !clarification.trim()) : !form.title.trim());
  // The calendars offer no day that has passed, but an edited plan's own
  // day, passed already, stays there to be seen and kept: that one day, not
  // the days between it and today.
  const today = dayText(new Date());
  const ownPassed = (own) => (editing && own && own < today ? own : undefined);
  const entries = preview?.preview ?? [];
  const plans = preview?.batch?.plans ?? [];

  return html`<${InfoSheet} open title=${title} description=${intro} onClose=${onClose} onRequestClose=${close}>
    <div class="reminder-editor"><div class="reminder-editor-body">
    ${preview ? html`<ul class="reminder-preview-list">
        ${entries.map((entry, i) => {
          const p = plans[i] ?? entry.plan ?? {};
          return html`<li><strong>${p.title}</strong><p>${scheduleLabel(p.schedule)}</p>
            <p>${t('首次提醒：{0}', [entry.next_at == null ? '—' : absoluteTime(entry.next_at)])}</p>
            <p>${previewEnd(p)}</p><p class="reminder-preview-text">${p.text}</p></li>`;
        })}
      </ul>
      <p class="hint">${t('次数表示安排提醒的次数；播报或完成提醒不代表已经服药。')}</p>`
    : ai ? html`<div class="reminder-fields">
        <label class="field-label" for="reminder-description">${t('告诉 TOVU 你的安排')}</label>
        <textarea id="reminder-description" class="reminder-description" maxlength="6000" rows="4" disabled=${busy}
          placeholder=${t('例如：每天早上9点提醒整理资料，到月底结束。另外每隔4小时提醒休息，共7次。')} value=${description}
          onInput=${(e) => {
            const next = e.currentTarget.value;
            setDescription(next);
            setQuestions([]);
            setError('');
            if (!next.trim()) setClarification('');
          }}></textarea>
        <p class="hint">${t('使用已配置的 AI：{0}', [snapshot.settings?.summary?.model || t('尚未配置')])}</p>
        ${questions.length > 0 && html`<div class="reminder-questions"><h3>${t('还需要确认')}</h3>
          <ul>${questions.map((q) => html`<li>${q}</li>`)}</ul></div>`}
        ${(questions.length > 0 || clarification) && html`<label class="field-label" for="reminder-clarification">${t('补充信息')}</label>
          <textarea id="reminder-clarification" maxlength="6000" rows="3" disabled=${busy}
            placeholder=${t('例如：早餐后通常是8点半，从明天开始。')} value=${clarification}
            onInput=${(e) => setClarification(e.currentTarget.value)}></textarea>`}
        <p class="hint">${t('只向 AI 发送描述、补充信息和当前时间。确认后才会创建提醒。')}</p>
        ${running === 'reminder-draft' && html`<p class="hint" role="status">${t('AI 正在整理安排，尚未创建任何提醒。')}</p>`}
      </div>`
    : html`<div class="reminder-fields">
        ${editing && html`<p class="hint">${t('修改只影响后续提醒，已产生或已延后的当次提醒保持不变。已安排 {0} 次，总次数包含这些次数。',
          [editing.emitted ?? 0])}</p>`}
        <${TextField} label=${t('提醒什么')} value=${form.title} onInput=${set('title')} maxLength=${100}
          placeholder=${t('例如：整理明天要带的资料')} disabled=${busy} />
        <${MenuField} label=${t('重复')} value=${form.kind} onChange=${set('kind')} disabled=${busy}
          options=${[{value: 'once', label: t('不重复')}, {value: 'daily', label: t('每天固定时刻')},
            {value: 'interval', label: t('每隔一段时间')}]} />
        ${form.kind === 'daily'
          ? html`<${DateTimeField} label=${t('开始日期')} dateOnly value=${form.start.slice(0, 10)} disabled=${busy}
              min=${today} kept=${ownPassed(initial.current.start.slice(0, 10))} onChange=${(day) => set('start')(`${day}T09:00`)} />`
          : html`<${DateTimeField} label=${t('开始时间')} value=${form.start} onChange=${set('start')} disabled=${busy}
              min=${today} kept=${ownPassed(initial.current.start.slice(0, 10))} />`}
        ${form.kind === 'daily' && html`<div class="reminder-times"><div class="field-label">${t('每天的提醒时刻')}</div>
          ${form.times.map((time, i) => html`<div class="reminder-time">
            <${TimeInput} label=${t('时刻 {0}', [i + 1])} value=${time} disabled=${busy}
              onChange=${(chosen) => { const times = [...form.times]; times[i] = chosen; set('times')(times); }} />
            ${form.times.length > 1 && html`<${Button} variant="ghost" size="sm" disabled=${busy}
              onClick=${() => set('times')(form.times.filter((_, j) => j !== i))}>${t('移除此时刻')}<//>`}
          </div>`)}
          <${Button} variant="outline" size="sm" disabled=${busy || form.times.length >= MAX_TIMES}
            onClick=${() => set('times')([...form.times, '20:00'])}>${t('添加时刻')}<//>
        </div>`}
        ${form.kind === 'interval' && html`<div class="reminder-interval">
          <${TextField} label=${t('每隔')} type="number" value=${form.every} onInput=${set('every')} disabled=${busy} />
          <${MenuField} label=${t('单位')} value=${String(form.unit)} onChange=${(v) => set('unit')(Number(v))} disabled=${busy}
            options=${[{value: '1', label: t('分钟')}, {value: '60', label: t('小时')}, {value: '1440', label: t('天')}]} />
        </div>`}
        ${form.kind !== 'once' && html`<${MenuField} label=${t('重复到')} value=${form.endMode} onChange=${set('endMode')}
            disabled=${busy} options=${[{value: 'never', label: t('一直重复')}, {value: 'count', label: t('指定次数')},
              {value: 'until', label: t('指定日期和时间')}, {value: 'both', label: t('次数或截止时间，先到为止')}]} />
          ${(form.endMode === 'count' || form.endMode === 'both') && html`<${TextField} label=${t('共提醒几次')} type="number"
            value=${form.count} onInput=${set('count')} disabled=${busy} hint=${t('每天多次时，每个时刻各算一次。')} />`}
          ${(form.endMode === 'until' || form.endMode === 'both') && html`<${DateTimeField} label=${t('截止日期和时间')}
            value=${form.until} onChange=${set('until')} disabled=${busy} min=${today}
            kept=${ownPassed(initial.current.until.slice(0, 10))} />`}`}
        <${TextField} label=${t('播报内容（可选）')} value=${form.text} onInput=${set('text')} maxLength=${1000}
          placeholder=${t('留空时播报提醒标题')} disabled=${busy} />
      </div>`}
    ${error && html`<p class="form-error" role="alert">${error}</p>`}
    </div>
    <div class="reminder-editor-footer form-footer">
      ${preview
        ? html`<${Button} variant="outline" disabled=${busy} onClick=${() => setPreview(null)}>${t('返回修改')}<//>
          <${Button} busy=${running === 'reminder-create'} disabled=${busy} onClick=${confirm}>
            ${editing ? t('保存修改') : t('创建 {0} 项计划', [entries.length])}<//>`
        : html`<${Button} busy=${running !== null} disabled=${mainDisabled} onClick=${stepOne}>${mainLabel}<//>`}
    </div></div>
    <${DiscardDialog} open=${discarding} onKeep=${() => setDiscarding(false)} onDiscard=${() => { setDiscarding(false); onClose(); }} />
  <//>`;
}
