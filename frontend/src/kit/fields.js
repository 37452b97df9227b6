// The labelled fields of the kit: a text field with actions inside it
// (`input-with-action`) or beside it (`field-input-action`), a time of day,
// a choice list (`wrapped-choice` when its options wrap) and the number
// stepper, which commits every numeric value as it is typed, rounds to its
// precision when left, and steps within its bounds. A choice from a list
// that opens is the menu field of kit/menu.js.
import {html, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {t} from '../texts/i18n.js';
import {PlainButton} from './button.js';
import {TimeInput} from './datetime.js';
import {useFieldId} from './field-id.js';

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

// A group of radio buttons that is one Tab stop, the chosen one (else the
// first); the arrow keys choose the one before or after it, round the
// ends, and take the focus there. `values` in the buttons' order. Gives
// {groupProps (for the element holding the buttons), tabIndex(i)}.
export function useRadioKeys(values, value, onChange) {
  const index = Math.max(0, values.indexOf(value));
  const group = useRef(null);
  const onKeyDown = (event) => {
    const moves = {ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1};
    if (!(event.key in moves) || values.length === 0) return;
    event.preventDefault();
    const next = (index + moves[event.key] + values.length) % values.length;
    onChange?.(values[next]);
    group.current?.querySelectorAll('[role="radio"]')[next]?.focus();
  };
  return {groupProps: {ref: group, onKeyDown}, tabIndex: (i) => (i === index ? 0 : -1)};
}

// `options` [{value, label}]: one is chosen, arrows move the choice.
export function ChoiceList({label, options, value, onChange, wrap = false, disabled = false}) {
  const id = useFieldId('choice');
  const radios = useRadioKeys(options.map((option) => option.value), value, onChange);
  return html`<div class="choice-field">
    <div class="field-label" id=${`${id}-label`}>${label}</div>
    <div role="radiogroup" aria-labelledby=${`${id}-label`} ...${radios.groupProps}
      class=${'choice-list' + (wrap ? ' wrapped-choice' : '')}>
      ${options.map((option, i) => html`<${PlainButton} role="radio" class="choice"
        aria-checked=${option.value === value ? 'true' : 'false'} tabindex=${radios.tabIndex(i)}
        disabled=${disabled} onClick=${() => onChange?.(option.value)}>${option.label}<//>`)}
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
      <${PlainButton} class="stepper-decrease" aria-label=${t('减少{0}', [label])}
        disabled=${disabled || number <= min} onClick=${() => stepBy(-1)}>−<//>
      <input id=${id} type="text" role="spinbutton" inputmode="decimal" value=${draft ?? String(value ?? '')} disabled=${disabled}
        aria-valuenow=${Number.isFinite(number) ? number : undefined} aria-valuemin=${Number.isFinite(min) ? min : undefined} aria-valuemax=${Number.isFinite(max) ? max : undefined}
        onInput=${onInput} onBlur=${onBlur} />
      <${PlainButton} class="stepper-increase" aria-label=${t('增加{0}', [label])}
        disabled=${disabled || number >= max} onClick=${() => stepBy(1)}>+<//>
    </div>
  </div>`;
}
