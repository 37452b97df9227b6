// The brand mark, drawn in the sidebar, the first-run guide and the
// workbench; its cells also lead the guide's opening animation.
import {html} from '../vendor/htm/preact/standalone.mjs';

// The brand mark: a 17 × 17 grid of pixels that pulses while TOVU speaks or
// checks.
export const MARK = (() => {
  const cells = [];
  for (let row = 0; row < 17; row += 1) {
    for (let column = 0; column < 17; column += 1) {
      const distance = Math.hypot(row - 8, column - 8);
      if (distance > 8.2 || (distance > 3.2 && distance < 5.2 && (row + column) % 3 === 0)) continue;
      cells.push({row, column, intensity: Math.max(2, Math.min(9, Math.round(9 - distance)))});
    }
  }
  return cells;
})();

export function PixelCore({state}) {
  return html`<svg class="pixel-core" data-state=${state} viewBox="0 0 68 68" width="28" height="28" aria-hidden="true">
    ${MARK.map(({row, column, intensity}) => html`<rect x=${column * 4} y=${row * 4} width="3" height="3"
      style=${{opacity: 0.22 + 0.085 * intensity, animationDelay: `${-0.14 * ((column + 3 * row) % 17)}s`,
        fill: `color-mix(in srgb, var(--pixel-core-highlight) ${((intensity - 1) / 8) * 70}%, var(--pixel-core-color))`}} />`)}
  </svg>`;
}
