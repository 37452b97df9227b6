// The theme: "dark", "light" or "system", kept in `tovu-theme`; the root
// element carries the class `dark` for "dark", and for "system" while the
// system prefers a dark scheme; the desktop window is told each change.
import {html, createContext, useContext, useEffect, useMemo, useState} from '../vendor/htm/preact/standalone.mjs';

const ThemeContext = createContext(null);
const THEMES = new Set(['dark', 'light', 'system']);

export function useTheme() {
  const value = useContext(ThemeContext);
  if (!value) throw new Error('ThemeProvider is missing');
  return value;
}

function stored() {
  try {
    const value = localStorage.getItem('tovu-theme');
    return THEMES.has(value) ? value : 'system';
  } catch {
    return 'system';
  }
}

export function ThemeProvider({children}) {
  const [theme, setThemeState] = useState(stored);
  useEffect(() => {
    const query = window.matchMedia('(prefers-color-scheme: dark)');
    const apply = () => {
      const dark = theme === 'dark' || (theme === 'system' && query.matches);
      document.documentElement.classList.toggle('dark', dark);
      window.__TOVU_SHELL__?.set_window_theme?.(dark);  // the window's own strip follows
    };
    apply();
    query.addEventListener('change', apply);
    return () => query.removeEventListener('change', apply);
  }, [theme]);
  const value = useMemo(() => ({
    theme,
    setTheme(next) {
      const chosen = THEMES.has(next) ? next : 'system';
      setThemeState(chosen);
      try { localStorage.setItem('tovu-theme', chosen); } catch { /* storage unavailable */ }
    },
  }), [theme]);
  return html`<${ThemeContext.Provider} value=${value}>${children}<//>`;
}
