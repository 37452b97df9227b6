// The smoke test's page: it reads the snapshot at start and again on each
// change event from the service, and asks twice when an inline script ran.
(() => {
  const shell = window.__TOVU_SHELL__;
  const status = () => document.getElementById('status');
  const show = (text) => { if (status()) status().textContent = text; };
  const snapshot = (why) => shell.invoke('get_snapshot').then(
      (value) => show(why + ': revision ' + value.settings_revision),
      (error) => show(why + ' failed: ' + error));
  if (!shell) return;
  // The test's way to hear what the page got: a text the service records.
  const tell = (text) => shell.invoke('submit_speech', {text});
  shell.listen('tovu:changed', ({payload}) => {
    if (!payload || typeof payload.resource !== 'string') return;
    // "choose": the script chooser; its answer goes back to the service.
    if (payload.resource === 'choose') {
      shell.invoke('choose_script').then((value) => tell('chosen ' + JSON.stringify(value)),
                                         (error) => tell('chooser failed ' + error));
      return;
    }
    // "ping": a round trip that needs the page's reply (a snapshot) first.
    if (payload.resource === 'ping') {
      shell.invoke('get_snapshot').then((value) => tell('pong ' + value.settings_revision));
      return;
    }
    snapshot('changed ' + payload.resource);
    // The test's "dark" and "light" changes stand for the page's theme, as
    // the real page reports it to the window.
    if (payload.resource === 'dark' || payload.resource === 'light') shell.set_window_theme(payload.resource === 'dark');
  });
  shell.invoke('no_such_command').catch((error) => {
    if (typeof error === 'string' && error === 'Command not found: no_such_command') snapshot('not found');
  });
  if (window.inlineScriptRan) snapshot('inline');
})();
