// The settings page: the list of sections beside the content region. A
// section may hold the page against leaving (its unsaved input); the page
// then asks before it switches section or lets the frame go elsewhere.
import {html, useCallback, useEffect, useRef, useState} from '../../vendor/htm/preact/standalone.mjs';
import {ConfirmationDialog} from '../kit/dialogs.js';
import {AgentProjects} from '../agent-projects.js';
import {PresenceSection} from '../presence/section.js';
import {t} from '../texts/i18n.js';
import {GeneralSection} from './general.js';
import {PrivacySection} from './privacy.js';
import {ShortcutsSection} from './shortcuts.js';
import {QuietSection} from './quiet.js';
import {SummarySection} from './summary.js';
import {VoiceSection} from './voice.js';

export const SECTIONS = [
  {id: 'general', label: '通用'},
  {id: 'voice', label: '声音与字幕'},
  {id: 'summary', label: 'AI 摘要'},
  {id: 'presence', label: '在场感知'},
  {id: 'quiet', label: '打扰规则'},
  {id: 'shortcuts', label: '快捷键'},
  {id: 'privacy', label: '访问与数据'},
  {id: 'projects', label: '项目提醒'},
];

const VIEWS = {general: GeneralSection, privacy: PrivacySection, shortcuts: ShortcutsSection, quiet: QuietSection, summary: SummarySection};
VIEWS.voice = VoiceSection;

// The section a route opens: the connection step lands on the general
// section, the mail review's way here on the summary.
export function openingSection(requested) {
  if (requested === 'connection') return 'general';
  if (requested === 'summary-review') return 'summary';
  return SECTIONS.some((s) => s.id === requested) ? requested : 'general';
}

// `guard` is the frame's leave-guard slot; a section registers through
// `hold` a {holds(), message, discard()} or null.
export function useSectionGuard(guard) {
  const held = useRef(null);
  const [asking, setAsking] = useState(null);  // {message, continuation}
  const request = useCallback((continuation) => {
    const current = held.current;
    if (current && current.holds()) setAsking({message: current.message, continuation});
    else continuation();
  }, []);
  useEffect(() => {
    if (!guard) return undefined;
    guard.current = request;
    return () => { if (guard.current === request) guard.current = null; };
  }, [guard, request]);
  const hold = useCallback((entry) => { held.current = entry; }, []);
  const keep = () => setAsking(null);
  const discard = () => {
    const {continuation} = asking;
    held.current?.discard();
    held.current = null;
    setAsking(null);
    continuation();
  };
  const dialog = html`<${ConfirmationDialog} open=${Boolean(asking)} title=${'放弃未保存的更改？'}
    description=${asking?.message} label=${'放弃更改'} cancelLabel=${'继续编辑'} destructive
    onConfirm=${discard} onCancel=${keep} />`;
  return {request, hold, dialog};
}

export function SettingsPage({navigation, onReturnToReview}) {
  const {route, leaveGuard, navigate, cancelSetup} = navigation;
  const [section, setSection] = useState(() => openingSection(route.section));
  const {request, hold, dialog} = useSectionGuard(leaveGuard);
  const choose = (id) => {
    if (id === section) return;
    request(() => {
      hold(null);
      setSection(id);
      cancelSetup?.();
    });
  };
  const View = VIEWS[section];
  const props = {hold, onOpenGuide: () => navigate('guide'), guideStep: route.setup?.stepId ?? null,
    reviewArrival: route.section === 'summary-review', onReturnToReview};
  return html`<div class="settings-layout">
    <nav class="settings-nav" aria-label=${t('设置分类')}>
      ${SECTIONS.map((s) => html`<button type="button" class="settings-nav-entry" data-section=${s.id}
        aria-current=${s.id === section ? 'page' : undefined} onClick=${() => choose(s.id)}>${t(s.label)}</button>`)}
    </nav>
    <div class="settings-content" key=${section} role="region" aria-label=${t('设置内容')} tabindex="-1"
      data-section=${section}>
      ${View ? html`<${View} ...${props} />` : html`<p class="hint">${t('这一页即将开放。')}</p>`}
    </div>
    ${dialog}
  </div>`;
}

VIEWS.presence = PresenceSection;
VIEWS.projects = AgentProjects;
