// The way back to an unfinished mail review: the connections view hands
// its draft over when the user leaves to configure the AI summary; the
// frame keeps it, opens the summary settings on `summary-review`, and
// `back` returns to the connections view's `mail-review`, where the draft
// is picked up again (`draft`) and let go (`release`).
import {useCallback, useState} from '../vendor/htm/preact/standalone.mjs';

export function useReviewReturn(navigate) {
  const [draft, setDraft] = useState(null);
  const configure = useCallback((kept) => {
    setDraft(kept ?? {});
    navigate('settings', 'summary-review');
  }, [navigate]);
  const back = useCallback(() => navigate('connections', 'mail-review'), [navigate]);
  const release = useCallback(() => setDraft(null), []);
  return {draft, configure, back, release};
}
