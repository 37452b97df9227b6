// The pages and their routes: the storage keys that bring a reload back to
// the workbench or the guide, and the setup steps computed from a snapshot
// with the rule of when a started step counts as done.

export const PAGES = [
  {id: 'workbench', title: '工作台', description: '查看需要你处理的请求和最近的编程助手动态。'},
  {id: 'inbox', title: '待播消息', description: '让 TOVU 把新消息和离开期间的事情说给你听。'},
  {id: 'history', title: '播报记录', description: '每次提醒，都有迹可循。'},
  {id: 'connections', title: '接入', description: '把你关心的消息，汇集到同一个地方。'},
  {id: 'reminders', title: '提醒', description: '记下一件事，在合适的时候提醒你。'},
  {id: 'automations', title: '自动化', description: '消息到达之后，交给你熟悉的工具。'},
  {id: 'settings', title: '设置', description: '调整声音、在场感知与提醒习惯。'},
];

export const AGENT_HOME_KEY = 'tovu-agent-home';
export const GUIDE_OPEN_KEY = 'tovu-guide-open';
export const GUIDE_STEP_KEY = 'tovu-guide-step';

// Storage that fails reads as absent and ignores failed writes.
export function safeStore(store) {
  return {
    get(key) { try { return store().getItem(key); } catch { return null; } },
    set(key, value) { try { store().setItem(key, value); } catch { /* ignored */ } },
    remove(key) { try { store().removeItem(key); } catch { /* ignored */ } },
  };
}
const local = safeStore(() => localStorage);
const session = safeStore(() => sessionStorage);

export const defaultSection = (page) => (page === 'settings' ? 'general' : 'voice');

export function initialRoute(localStore = local, sessionStore = session) {
  let page = 'inbox';
  if (localStore.get(AGENT_HOME_KEY) === '1') page = 'workbench';
  if (sessionStore.get(GUIDE_OPEN_KEY) === '1') page = 'guide';
  return {page, section: 'voice', key: 0, setup: null};
}

// What a navigation to (page, section) writes and removes.
export function rememberRoute(page, section, localStore = local, sessionStore = session) {
  if (page === 'workbench' || (page === 'connections' && section === 'agents')) localStore.set(AGENT_HOME_KEY, '1');
  else if (page === 'inbox' && !String(section).startsWith('job:')) localStore.remove(AGENT_HOME_KEY);
  if (page === 'guide') {
    sessionStore.set(GUIDE_OPEN_KEY, '1');
  } else {
    sessionStore.remove(GUIDE_OPEN_KEY);
    sessionStore.remove(GUIDE_STEP_KEY);
  }
}

const OPENAI_API = 'https://api.openai.com/v1';
const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

// The origin of an address the speech credentials may be sent to: https,
// or http to this machine; never with a user, a password or a fragment.
export function credentialOrigin(address) {
  const text = String(address || OPENAI_API);
  if (text.includes('#')) return null;
  let url;
  try { url = new URL(text); } catch { return null; }
  if (url.username || url.password) return null;
  if (url.protocol === 'https:' || (url.protocol === 'http:' && LOCAL_HOSTS.has(url.hostname))) return url.origin;
  return null;
}

export function openAiSpeechReady(snapshot) {
  const settings = snapshot.settings ?? {};
  const openai = settings.speech?.openai ?? {};
  const reuse = Boolean(openai.reuse_summary_credentials);
  const credentials = (reuse ? settings.summary : openai) ?? {};
  const origin = credentialOrigin(credentials.base_url);
  const mismatch = Boolean(credentials.credential_origin) && credentials.credential_origin !== origin;
  const secret = reuse ? snapshot.secret_status?.summary : snapshot.secret_status?.tts_openai;
  return Boolean(secret) && origin !== null && !mismatch;
}

export function sourceUsable(source, snapshot) {
  if (!source?.enabled) return false;
  const settings = snapshot.settings ?? {};
  const diagnostics = snapshot.diagnostics ?? {};
  const config = source.config ?? {};
  switch (source.kind) {
    case 'notification':
      return Boolean(settings.notifications_enabled && diagnostics.notification_access?.available === true && config.bundle_id);
    case 'sms': return diagnostics.sms?.status === 'watching';
    case 'mail': return Boolean(config.password_configured && snapshot.onboarding?.mail_tested?.[source.id] === true);
    case 'webhook': return Boolean(source.token_hint && settings.server?.enabled && diagnostics.api_running);
    default: return false;
  }
}

function voiceDescription(snapshot, tested) {
  const settings = snapshot.settings ?? {};
  const provider = settings.speech?.provider;
  if (settings.caption_mode === 'only') return '仅显示字幕，不合成语音';
  if (tested) return '当前声音配置已通过连接测试';
  if (provider === 'system') return '使用系统声音，无需 API Key';
  if (provider === 'openai') return openAiSpeechReady(snapshot) ? '已填写密钥，请测试已保存的声音配置' : '请配置 OpenAI 兼容语音服务';
  if (snapshot.secret_origins?.minimax === 'unavailable') return '已保存的密钥暂不可读，请恢复凭据访问';
  if (snapshot.secret_status?.minimax) return '已填写密钥，请测试已保存的声音配置';
  return '填写 MiniMax 密钥，保存并测试连接';
}

// The four steps, from the snapshot as it stands (texts are table keys).
export function setupSteps(snapshot) {
  const settings = snapshot.settings ?? {};
  const presence = snapshot.presence ?? {};
  const onboarding = snapshot.onboarding ?? {};
  const agents = Array.isArray(snapshot.agents) ? snapshot.agents : [];
  const presenceOn = Boolean(settings.presence_enabled);
  const cameraOn = Boolean(settings.camera_assist_enabled);
  const modeReady = !presenceOn || !cameraOn || Boolean(presence.enrolled && !presence.identity_storage_error);
  let modeText = '手动播报：由你决定播放时间';
  if (presenceOn) {
    if (!cameraOn) modeText = '默认根据键鼠活动自动播报，无需摄像头';
    else modeText = modeReady ? '摄像头辅助：识别主人后保持在场' : '摄像头辅助需要先录入本人身份';
  }
  const captionsOnly = settings.caption_mode === 'only';
  const voiceDone = captionsOnly || Boolean(onboarding.voice_tested);
  const sampleDone = Boolean(onboarding.sample_completed) || agents.some((a) => a.status === 'completed');
  const sourcesDone = agents.some((a) => a.kind !== 'test') ||
    (snapshot.sources ?? []).some((source) => sourceUsable(source, snapshot));
  let sampleText;
  if (captionsOnly) sampleText = sampleDone ? '已显示字幕' : '在接入页发送一条本地测试';
  else sampleText = sampleDone ? '试听任务已完整播放，请确认实际听感' : '播放一段试听；等待原因会显示在声音设置中';
  return [
    {id: 'mode', title: '选择何时开口', description: modeText, completed: modeReady, page: 'settings', section: 'presence'},
    {id: 'voice', title: '让 TOVU 拥有声音', description: voiceDescription(snapshot, voiceDone), completed: voiceDone,
      page: 'settings', section: 'voice'},
    {id: 'sample', title: captionsOnly ? '测试桌面字幕' : '听听第一句问候', description: sampleText, completed: sampleDone,
      page: captionsOnly ? 'connections' : 'settings', section: captionsOnly ? 'agents' : 'voice'},
    {id: 'sources', title: '接入消息来源（可选）', completed: sourcesDone, page: 'connections', section: 'choose',
      description: sourcesDone ? '已有可用来源；可继续添加其他应用或邮箱' : '使用个人提醒可以跳过。要接收其他应用的消息，再添加来源。'},
  ];
}

const FITTING_KEYS = {
  mode: (key) => key === 'settings' || key.startsWith('presence:'),
  voice: (key) => key === 'test-minimax',
  sources: (key) => key === 'source-save' || key.startsWith('source:'),
};

// Whether the step of `setup` counts as done now.
export function setupStepDone(step, setup, snapshot, actionCompletion) {
  if (!step.completed) return false;
  if (!setup.initiallyComplete) return true;
  if (step.id === 'sample') {
    const id = snapshot.onboarding?.sample_job_id;
    return Boolean(id) && id !== setup.sampleJobId &&
      (snapshot.jobs ?? []).some((job) => job.id === id && job.status === 'completed');
  }
  const fits = FITTING_KEYS[step.id];
  return Boolean(fits && actionCompletion && actionCompletion.sequence > setup.sequence && fits(actionCompletion.key));
}
