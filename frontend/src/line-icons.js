// Small line icons of the message and agent views, 24 units square, drawn in
// the current colour like the navigation's: a message source by its kind,
// a coding-agent client, an agent event by its kind, and a list's tick.
import {html} from '../vendor/htm/preact/standalone.mjs';

const SOURCE_PATHS = {
  sms: 'M5 5h14v10H9l-4 4zM9 10h6',
  mail: 'M4 6h16v12H4zM4 7l8 6 8-6',
  notification: 'M6 16V11a6 6 0 0 1 12 0v5l2 2H4zM10 20h4',
  request: 'M8 8l-4 4 4 4M16 8l4 4-4 4M13 6l-2 12',
};

const CLIENT_PATHS = {
  cursor: 'M6 4l12 7-5 1.5L10.5 18z',
  gemini: 'M12 3c.8 4.6 4.4 8.2 9 9-4.6.8-8.2 4.4-9 9-.8-4.6-4.4-8.2-9-9 4.6-.8 8.2-4.4 9-9z',
};

const KIND_PATHS = {
  permission: 'M12 3l7 3v5c0 4.4-3 8-7 10-4-2-7-5.6-7-10V6zM9.5 12l2 2 3.5-4',
  input: 'M9.5 9a2.5 2.5 0 1 1 3.5 2.3c-.7.4-1 1-1 1.7M12 17h.01',
  answered: 'M5 12l4 4 10-10',
  started: 'M8 5l11 7-11 7z',
  finished: 'M5 12l4 4 10-10',
  cancelled: 'M6 6l12 12M18 6L6 18',
  failed: 'M12 4l9 16H3zM12 10v4M12 17h.01',
  ended: 'M6 6h12v12H6z',
  report: 'M6 4h9l3 3v13H6zM9 11h6M9 15h6',
};

const svg = (path, label) => html`<svg class="icon" width="16" height="16" viewBox="0 0 24 24" fill="none"
  stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"
  data-icon=${label}><path d=${path} /></svg>`;

// The source kinds with an icon of their own; any other kind shows the
// request icon.
export const sourceIconKind = (kind) => (Object.hasOwn(SOURCE_PATHS, kind) ? kind : 'request');
export const SourceIcon = ({kind}) => svg(SOURCE_PATHS[sourceIconKind(kind)], sourceIconKind(kind));

// Only some clients have an icon; null for the others.
export const hasClientIcon = (client) => Object.hasOwn(CLIENT_PATHS, client);
export const ClientIcon = ({client}) => (hasClientIcon(client) ? svg(CLIENT_PATHS[client], client) : null);

export const KindIcon = ({kind}) => (Object.hasOwn(KIND_PATHS, kind) ? svg(KIND_PATHS[kind], kind) : null);

// The tick of a chosen entry of a list.
export const CheckIcon = () => svg(KIND_PATHS.finished, 'check');
