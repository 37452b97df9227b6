// Theme and salutation saves: each value shows at once through an overlay,
// the saves run strictly one after another, and a failed save puts the
// confirmed value back unless a later save already replaced it.
export const PREFERENCE_KEYS = ['theme', 'salutation'];

export const isPreferencePatch = (patch) => {
  const keys = patch && typeof patch === 'object' ? Object.keys(patch) : [];
  return keys.length > 0 && keys.every((key) => PREFERENCE_KEYS.includes(key));
};

// `hooks`: save(patch, base) → promise of the saved settings, `base` being
// what the edit was made on; refresh() → promise
// of a boolean; changed() after the overlay or the confirmed values moved;
// busy(on) when the first save starts and the last ends; succeeded(message)
// and failed(error) for the feedback, called only when it is still due.
export function createPreferenceSaves(hooks) {
  const overlay = new Map();     // key -> {value, version}
  const confirmed = new Map();   // key -> the value the service holds
  let version = 0;
  let running = 0;
  let queue = Promise.resolve();

  const dropOwn = (mine) => {
    let dropped = false;
    for (const [key, entry] of overlay) {
      if (entry.version === mine) {
        overlay.delete(key);
        dropped = true;
      }
    }
    return dropped;
  };

  async function run(patch, mine, success, stillDue, base) {
    try {
      const saved = await hooks.save(patch, base);
      for (const key of PREFERENCE_KEYS) {
        if (saved && saved[key] !== undefined) confirmed.set(key, String(saved[key]));
      }
      const dropped = dropOwn(mine);
      hooks.changed();
      const refreshed = await hooks.refresh();
      if (success && refreshed && dropped && mine === version && stillDue()) hooks.succeeded(success);
      return true;
    } catch (error) {
      const dropped = dropOwn(mine);
      hooks.changed();
      if (dropped && stillDue()) hooks.failed(error);
      return false;
    }
  }

  return {
    // The settings as the page shows them.
    apply(settings) {
      if (!settings || (overlay.size === 0 && confirmed.size === 0)) return settings;
      const shown = {...settings};
      for (const [key, value] of confirmed) shown[key] = value;
      for (const [key, entry] of overlay) shown[key] = entry.value;
      return shown;
    },
    // What the service reported in a snapshot.
    confirm(settings) {
      for (const key of PREFERENCE_KEYS) {
        if (settings && settings[key] !== undefined) confirmed.set(key, String(settings[key]));
      }
    },
    save(patch, success, stillDue = () => true, base = undefined) {
      const mine = ++version;
      for (const [key, value] of Object.entries(patch)) overlay.set(key, {value: String(value), version: mine});
      hooks.changed();
      if (running++ === 0) hooks.busy(true);
      const turn = queue.then(() => run(patch, mine, success, stillDue, base));
      queue = turn.finally(() => {
        if (--running === 0) hooks.busy(false);
      });
      return turn;
    },
  };
}
