// The switch (`tovu-switch`, a button with the role "switch") and the
// preference row: label and description left, the switch right. A busy
// switch (its change is being saved) takes no press but keeps the focus,
// which a disabled one would drop, and so does one disabled while it has
// the focus, until the focus leaves it (kit/focus-rule.js).
import {html, useRef} from '../../vendor/htm/preact/standalone.mjs';
import {PlainButton} from './button.js';

export function Switch({checked, onChange, disabled = false, busy = false, label, labelledBy, describedBy, id}) {
  return html`<${PlainButton} role="switch" class="tovu-switch" id=${id} aria-checked=${checked ? 'true' : 'false'}
    aria-label=${label} aria-labelledby=${labelledBy} aria-describedby=${describedBy} disabled=${disabled}
    inactive=${busy} aria-busy=${busy ? 'true' : undefined}
    onClick=${() => onChange?.(!checked)}><span class="tovu-switch-thumb" aria-hidden="true"></span><//>`;
}

let rows = 0;

export function PreferenceRow({label, description, checked, onChange, disabled = false, busy = false}) {
  const id = useRef(`preference-${++rows}`).current;
  return html`<div class="preference-row">
    <div class="preference-text">
      <div class="preference-label" id=${`${id}-label`}>${label}</div>
      ${description && html`<p class="preference-description" id=${`${id}-description`}>${description}</p>`}
    </div>
    <${Switch} checked=${checked} onChange=${onChange} disabled=${disabled} busy=${busy} labelledBy=${`${id}-label`}
      describedBy=${description ? `${id}-description` : undefined} />
  </div>`;
}
