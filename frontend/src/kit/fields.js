// The labelled fields of the kit: a text field with actions inside it
// (`input-with-action`) or beside it (`field-input-action`), a labelled
// <select>, a time of day, a choice list (`wrapped-choice` when its options wrap) and the
// number stepper, which
// commits every numeric value as it is typed, rounds to its precision when
// left, and steps within its bounds.
import {html, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {t} from '../texts/i18n.js';
import {TimeInput} from './datetime.js';

let fields = 0;
// A page-unique id for a field's control, kept across its drawings.
export const useFieldId = (prefix) => useRef(`${prefix}-${++fields}`).current;

export function TextField({label, value, onInput, type = 'text', placeholder, hint, actions, actionsBeside = false,
  disabled = false, required = false, autoComplete, maxLength, pattern}) {
  const id = useFieldId('field');
  const input = html`<input id=${id} type=${type} value=${value ?? ''} placeholder=${placeholder} disabled=${disabled}
    required=${required} autocomplete=${autoComplete} maxlength=${maxLength} pattern=${pattern} aria-describedby=${hint ? `${id}-hint` : undefined}
    onInput=${(event) => onInput?.(event.currentTarget.value)} />`;
  return html`<div class="text-field">
    <label class="field-label" for=${id}>${label}</label>
    ${actions
      ? html`<div class=${actionsBeside ? 'field-input-action' : 'input-with-action'}>${input}<span class="field-actions">${actions}</span></div>`
      : input}
    ${hint && html`<p class="hint" id=${`${id}-hint`}>${hint}</p>`}
  </div>`;
}

// A labelled time of day "HH:mm", written as the page's language writes it.
export function TimeField({label, value, onChange, disabled = false}) {
  const id = useFieldId('time');
  return html`<div class="text-field">
    <label class="field-label" for=${id}>${label}</label>
    <${TimeInput} id=${id} label=${label} value=${value} onChange=${onChange} disabled=${disabled} />
  </div>`;
}

// `options` [{value, label}], over the platform's <select>.
export function SelectField({label, options, value, onChange, disabled = false}) {
  const id = useFieldId('select');
  return html`<div class="select-field">
    <label class="field-label" for=${id}>${label}</label>
    <select id=${id} value=${value} disabled=${disabled} onChange=${(event) => onChange?.(event.currentTarget.value)}>
      ${options.map((option) => html`<option value=${option.value}>${option.label}</option>`)}
    </select>
  </div>`;
}

// `options` [{value, label}]: one is chosen, arrows move the choice.
export function ChoiceList({label, options, value, onChange, wrap = false, disabled = false}) {
  const id = useFieldId('choice');
  const index = options.findIndex((option) => option.value === value);
  const group = useRef(null);
  const choose = (i) => {
    const option = options[(i + options.length) % options.length];
    onChange?.(option.value);
    group.current?.querySelectorAll('[role="radio"]')[(i + options.length) % options.length]?.focus();
  };
  const onKeyDown = (event) => {
    const moves = {ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1};
    if (!(event.key in moves)) return;
    event.preventDefault();
    choose(Math.max(0, index) + moves[event.key]);
  };
  return html`<div class="choice-field">
    <div class="field-label" id=${`${id}-label`}>${label}</div>
    <div role="radiogroup" aria-labelledby=${`${id}-label`} ref=${group} onKeyDown=${onKeyDown}
      class=${'choice-list' + (wrap ? ' wrapped-choice' : '')}>
      ${options.map((option, i) => html`<button type="button" role="radio" class="choice"
        aria-checked=${option.value === value ? 'true' : 'false'} tabindex=${i === Math.max(0, index) ? 0 : -1}
        disabled=${disabled} onClick=${() => onChange?.(option.value)}>${option.label}</button>`)}
    </div>
  </div>`;
}

export const roundTo = (value, precision) => {
  const factor = 10 ** precision;
  return Math.round(value * factor) / factor;
};

export function NumberStepper({label, value, onChange, min = -Infinity, max = Infinity, step = 1, precision = 0,
  disabled = false}) {
  const id = useFieldId('number');
  const [draft, setDraft] = useState(null);  // the text while it is typed
  const commit = (next) => onChange?.(Math.min(max, Math.max(min, next)));
  const onInput = (event) => {
    const text = event.currentTarget.value;
    setDraft(text);
    const number = Number(text);
    if (text.trim() !== '' && Number.isFinite(number)) onChange?.(number);
  };
  const onBlur = () => {
    if (draft === null) return;
    const number = Number(draft);
    setDraft(null);
    if (draft.trim() !== '' && Number.isFinite(number)) commit(roundTo(number, precision));
  };
  const stepBy = (direction) => {
    setDraft(null);
    commit(roundTo((Number.isFinite(Number(value)) ? Number(value) : 0) + direction * step, precision));
  };
  const number = Number(value);
  return html`<div class="number-field">
    <label class="field-label" for=${id}>${label}</label>
    <div class="number-stepper">
      <button type="button" class="stepper-decrease" aria-label=${t('减少{0}', [label])}
        disabled=${disabled || number <= min} onClick=${() => stepBy(-1)}>−</button>
      <input id=${id} type="text" role="spinbutton" inputmode="decimal" value=${draft ?? String(value ?? '')} disabled=${disabled}
        aria-valuenow=${Number.isFinite(number) ? number : undefined} aria-valuemin=${Number.isFinite(min) ? min : undefined} aria-valuemax=${Number.isFinite(max) ? max : undefined}
        onInput=${onInput} onBlur=${onBlur} />
      <button type="button" class="stepper-increase" aria-label=${t('增加{0}', [label])}
        disabled=${disabled || number >= max} onClick=${() => stepBy(1)}>+</button>
    </div>
  </div>`;
}
