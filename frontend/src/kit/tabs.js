// Tabs: a tab list and its panels. Every panel stays mounted; the hidden
// ones are hidden. Arrow keys, Home and End move between the tabs.
// `stacked` lays the panels over one another in one box as tall as the
// tallest, the hidden ones keeping their room unseen, so that what stands
// around the tabs (a dialog's size, its buttons) does not move as the tab
// changes; the box scrolls when its container gives it less room. In a
// steady dialog, whose size is fixed already, the hidden ones keep none,
// so that the box scrolls only over the chosen tab.
import {html, useRef} from '../../vendor/htm/preact/standalone.mjs';

let lists = 0;

export function Tabs({label, tabs, value, onChange, stacked = false}) {
  const base = useRef(`tabs-${++lists}`).current;
  const index = Math.max(0, tabs.findIndex((tab) => tab.id === value));
  const list = useRef(null);
  const select = (next) => {
    const tab = tabs[(next + tabs.length) % tabs.length];
    onChange?.(tab.id);
    list.current?.querySelector(`#${base}-tab-${tab.id}`)?.focus();
  };
  const onKeyDown = (event) => {
    const moves = {ArrowRight: index + 1, ArrowLeft: index - 1, Home: 0, End: tabs.length - 1};
    if (!(event.key in moves)) return;
    event.preventDefault();
    select(moves[event.key]);
  };
  const panels = tabs.map((tab, i) => html`<div class="tab-panel" role="tabpanel" id=${`${base}-panel-${tab.id}`}
    aria-labelledby=${`${base}-tab-${tab.id}`} hidden=${i !== index}>${tab.content}</div>`);
  return html`<div class="tabs">
    <div class="tab-list" role="tablist" aria-label=${label} ref=${list} onKeyDown=${onKeyDown}>
      ${tabs.map((tab, i) => html`<button type="button" role="tab" class="tab" id=${`${base}-tab-${tab.id}`}
        aria-selected=${i === index ? 'true' : 'false'} aria-controls=${`${base}-panel-${tab.id}`}
        tabindex=${i === index ? 0 : -1} onClick=${() => onChange?.(tab.id)}>${tab.label}</button>`)}
    </div>
    ${stacked ? html`<div class="tab-panels" data-stacked="true">${panels}</div>` : panels}
  </div>`;
}
