// Whether the summary AI can be used: the service's own answer when the
// snapshot has one, else what the settings and the key store lack
// (`service`, `model`, `key`, in that order).
export function summaryReadiness(snapshot) {
  const given = snapshot?.summary_readiness;
  if (given && typeof given === 'object' && Array.isArray(given.missing)) {
    const ready = typeof given.ready === 'boolean' ? given.ready : given.missing.length === 0;
    return {ready, missing: given.missing};
  }
  const summary = snapshot?.settings?.summary ?? {};
  const missing = [];
  if (!httpUrlWithHost(summary.base_url)) missing.push('service');
  if (String(summary.model ?? '').trim() === '') missing.push('model');
  if (snapshot?.secret_status?.summary !== true) missing.push('key');
  return {ready: missing.length === 0, missing};
}

function httpUrlWithHost(text) {
  try {
    const url = new URL(String(text ?? ''));
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}
