// The checks of the AI summary form: the origin of an address, whether an
// address moved away from where a saved key is bound, whether the fallback
// can be tested, what a save must refuse, and the revision a save expects.
import {revisionFor} from '../settings-base.js';

const MANAGED = new Set(['env', 'process_env']);

// Scheme, host and port of an http(s) address, or null.
export function originOf(address) {
  try {
    const url = new URL(String(address ?? '').trim());
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.origin : null;
  } catch {
    return null;
  }
}

export const managedOutside = (origin) => MANAGED.has(origin);

const effectiveFallback = (summary) => String(summary?.fallback_base_url ?? '').trim() || String(summary?.base_url ?? '').trim();
const reusing = (summary) => summary?.fallback_reuse_key !== false;

// `saved` and `edited` are summary settings; `snapshot` gives the key
// states and origins.
export function summaryChecks(saved, edited, snapshot) {
  const origins = snapshot.secret_origins ?? {};
  const status = snapshot.secret_status ?? {};
  const mainManaged = managedOutside(origins.summary);
  const fallbackManaged = managedOutside(origins.summary_fallback);
  const savedMain = originOf(saved?.base_url);
  const editedMain = originOf(edited?.base_url);
  const mainChanged = Boolean(savedMain && editedMain && savedMain !== editedMain);
  const mainBoundElsewhere = !mainManaged && Boolean(saved?.credential_origin) && Boolean(savedMain)
    && saved.credential_origin !== savedMain;
  const fallbackOn = edited?.fallback_enabled === true;
  const savedFallback = originOf(effectiveFallback(saved));
  const editedFallback = originOf(effectiveFallback(edited));
  const fallbackChanged = fallbackOn && !reusing(edited) && Boolean(savedFallback && editedFallback)
    && savedFallback !== editedFallback;
  const fallbackBoundElsewhere = fallbackOn && !reusing(edited) && !fallbackManaged
    && Boolean(saved?.fallback_credential_origin) && Boolean(savedFallback)
    && saved.fallback_credential_origin !== savedFallback;
  const savedFallbackBound = Boolean(saved?.fallback_credential_origin) && Boolean(savedFallback)
    && saved.fallback_credential_origin !== savedFallback && !fallbackManaged;
  const fallbackTestable = saved?.fallback_enabled === true && String(saved?.fallback_model ?? '').trim() !== ''
    && (reusing(saved) ? Boolean(status.summary) && !mainBoundElsewhere
      : Boolean(status.summary_fallback) && !savedFallbackBound);
  return {mainManaged, fallbackManaged, mainChanged, mainBoundElsewhere, fallbackChanged, fallbackBoundElsewhere,
    fallbackTestable, warning: mainBoundElsewhere || fallbackBoundElsewhere};
}

// The text that stops a save, or null. `keys` are the typed keys.
export function saveRefusal(checks, edited, keys) {
  if (!checks.mainManaged && (checks.mainChanged || checks.mainBoundElsewhere) && !String(keys.main ?? '').trim()) {
    return '更换服务地址后，请填写新地址对应的 API Key 再保存。';
  }
  if (edited?.fallback_enabled === true && !reusing(edited) && !checks.fallbackManaged
    && (checks.fallbackChanged || checks.fallbackBoundElsewhere) && !String(keys.fallback ?? '').trim()) {
    return '更换回退服务地址后，请填写新地址对应的回退模型 API Key 再保存。';
  }
  return null;
}

// The revision a save expects: the larger of the form's base and the
// snapshot's when nobody else changed the summary settings since the last
// save, else the form's base (a change elsewhere then fails as a conflict).
export function expectedRevision(base, snapshot, lastSaved) {
  return revisionFor({revision: Number.isInteger(base) ? base : undefined, settings: {summary: lastSaved}}, snapshot,
    {summary: lastSaved});
}
