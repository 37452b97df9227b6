// Automation runs as the view shows them, and the editor's argument lines.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {argumentLines, byRunOrder, newRule, runDetailText, runState, triggerLabel}
  from '../../src/automations/runs.js';
import {setLanguage} from '../../src/texts/i18n.js';

test('a run\'s state is the first matching row', () => {
  const cases = [
    [{state: 'accepted', success: true, finished_at: 1}, '等待执行', 'secondary', true],
    [{state: 'outcome_unknown', finished_at: null}, '结果未知', 'secondary', true],
    [{state: 'cancelled', success: false, finished_at: 2}, '已取消', 'outline', false],
    [{state: 'running', success: true, finished_at: 2}, '运行中', 'secondary', false],
    [{finished_at: null, success: false}, '运行中', 'secondary', false],
    [{state: 'finished', finished_at: null, success: true}, '完成', 'outline', false],
    [{finished_at: 5, success: true}, '完成', 'outline', false],
    [{finished_at: 5, success: false}, '失败', 'destructive', false],
  ];
  for (const [run, label, badge, described] of cases) {
    const state = runState(run);
    assert.deepEqual([state.label, state.badge, Boolean(state.description)], [label, badge, described], JSON.stringify(run));
  }
});

test('runs go newest first, then the greater id', () => {
  const runs = [{id: 2, started_at: 10}, {id: 10, started_at: 10}, {id: 3, started_at: 20}, {id: 9, started_at: 5}];
  assert.deepEqual(runs.sort(byRunOrder).map((r) => r.id), [3, 10, 2, 9]);
});

test('the detail text puts the description or error before the output', () => {
  setLanguage('zh');
  const cases = [
    [{state: 'outcome_unknown', error: 'boom', output: 'half', finished_at: 1},
      '执行已开始，但未能确认外部结果。请先核对结果，勿重复运行。\n\nhalf'],
    [{error: 'exit 2', output: 'partial', finished_at: 1, success: false}, 'exit 2\n\npartial'],
    [{error: '', output: 'only output', finished_at: 1, success: true}, 'only output'],
    [{error: 'exit 1', output: '', finished_at: 1, success: false}, 'exit 1'],
    [{finished_at: null}, '执行中，尚无输出。'],
    [{finished_at: 3, success: true}, '程序没有输出文本。'],
  ];
  for (const [run, text] of cases) assert.equal(runDetailText(run), text, JSON.stringify(run));
});

test('argument lines are kept as typed, empty lines dropped', () => {
  const cases = [
    ['--flag\n\n  spaced value \n   \n', ['--flag', '  spaced value ', '   ']],
    ['', []],
    ['a\nb', ['a', 'b']],
  ];
  for (const [text, lines] of cases) assert.deepEqual(argumentLines(text), lines);
});

test('a new rule and the trigger labels', () => {
  assert.deepEqual(newRule(), {id: '', name: '', trigger: 'speech.completed', source_id: null, enabled: false,
    executable: '', args: [], timeout_seconds: 30});
  assert.equal(triggerLabel('presence.returned'), '本人回到电脑前');
  assert.equal(triggerLabel('custom.event'), 'custom.event');
});
