// The guide's intro: the brand mark gathering its pixels at the centre and
// moving to its place in the side column, over a glow of wave lines.
import {html, useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {MARK} from '../brand-mark.js';
import {pixelFlight} from './steps.js';

const LIGHT = ['#467de1', '#6751c6', '#9153c3', '#ca548f', '#e5884c'];
const DARK = ['#75aefa', '#968aff', '#c9a4ff', '#f5b4d8', '#f8bd92'];
const LINES = 27;
const MARK_SIZE = 176;
const LIFT = 52;  // the centre sits this far above the window's middle

// Where the side column's mark is, relative to the intro mark's centre.
function target() {
  const mark = document.querySelector('.setup-brand .pixel-core');
  if (!mark) return {x: 0, y: 0, scale: 1};
  const box = mark.getBoundingClientRect();
  const centre = {x: window.innerWidth / 2, y: window.innerHeight / 2 - LIFT};
  return {x: box.left + box.width / 2 - centre.x, y: box.top + box.height / 2 - centre.y, scale: box.width / MARK_SIZE};
}

export function IntroMark({duration}) {
  const [to, setTo] = useState(null);
  useEffect(() => setTo(target()), []);
  return html`<svg class="setup-intro-mark" viewBox="0 0 68 68" width=${MARK_SIZE} height=${MARK_SIZE} aria-hidden="true"
    style=${{'--to-x': `${to?.x ?? 0}px`, '--to-y': `${to?.y ?? 0}px`, '--to-scale': to?.scale ?? 1,
      animationDuration: `${duration}ms`}}>
    ${MARK.map(({row, column, intensity}, i) => {
      const flight = pixelFlight(i, column);
      return html`<rect x=${column * 4} y=${row * 4} width="3" height="3" style=${{
        '--from-x': `${flight.dx}px`, '--from-y': `${flight.dy}px`, '--pixel-opacity': 0.22 + 0.085 * intensity,
        animationDelay: `${flight.delay}ms`, animationDuration: `${flight.duration}ms`}} />`;
    })}
  </svg>`;
}

// The glow: a band of wave lines (every fourth as dots) in a horizontal
// gradient, at most twice the pixel density; it grows in during the first
// third, fades out between 59 % and 84 % and stops there.
export function GlowSurface({duration}) {
  const canvas = useRef(null);
  useEffect(() => {
    const surface = canvas.current;
    const context = surface?.getContext('2d');
    if (!context) return undefined;
    const dark = window.matchMedia('(prefers-color-scheme: dark)').matches ||
      document.documentElement.dataset.theme === 'dark';
    const colours = dark ? DARK : LIGHT;
    const started = performance.now();
    let frame = 0;
    const draw = (now) => {
      const progress = (now - started) / duration;
      if (progress >= 0.84) {
        context.clearRect(0, 0, surface.width, surface.height);
        return;
      }
      const ratio = Math.min(2, window.devicePixelRatio || 1);
      const width = window.innerWidth;
      const height = window.innerHeight;
      if (surface.width !== Math.round(width * ratio)) {
        surface.width = Math.round(width * ratio);
        surface.height = Math.round(height * ratio);
      }
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      context.clearRect(0, 0, width, height);
      const grow = Math.min(1, progress * 3);
      const fade = progress < 0.59 ? 1 : 1 - (progress - 0.59) / 0.25;
      context.globalAlpha = 0.55 * grow * fade;
      const gradient = context.createLinearGradient(0, 0, width, 0);
      colours.forEach((colour, i) => gradient.addColorStop(i / (colours.length - 1), colour));
      context.strokeStyle = gradient;
      context.fillStyle = gradient;
      const middle = height / 2 - LIFT;
      const phase = (now - started) / 900;
      for (let line = 0; line < LINES; line += 1) {
        const offset = (line - (LINES - 1) / 2) * 3 * grow;
        const dotted = line % 4 === 3;
        context.beginPath();
        for (let x = 0; x <= width; x += dotted ? 10 : 6) {
          const y = middle + offset + Math.sin(x / 140 + phase + line * 0.21) * 28 * grow;
          if (dotted) context.fillRect(x, y, 1.4, 1.4);
          else if (x === 0) context.moveTo(x, y);
          else context.lineTo(x, y);
        }
        if (!dotted) context.stroke();
      }
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [duration]);
  return html`<canvas ref=${canvas} class="setup-glow-surface" aria-hidden="true"></canvas>`;
}
