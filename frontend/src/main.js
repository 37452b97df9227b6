// The page's start: language, then the theme, the workspace and the frame
// in `root`.
import {html, render} from '../vendor/htm/preact/standalone.mjs';
import {AppFrame} from './app.js';
import {inShell, shellPlatform} from './bridge.js';
import {installCompositionGuard, installSelectAllGuard} from './composition.js';
import {installFocusCycle} from './focus-cycle.js';
import {setLanguage, startLanguage} from './texts/i18n.js';
import {ThemeProvider} from './theme.js';
import {WorkspaceProvider} from './workspace.js';
import {PermissionsProvider} from './presence/permissions.js';

setLanguage(startLanguage(navigator.languages?.length ? navigator.languages : [navigator.language], inShell()));
installCompositionGuard();
installSelectAllGuard();
installFocusCycle();
document.body.classList.toggle('with-titlebar', shellPlatform() === 'macos');
render(html`
  ${shellPlatform() === 'macos' && html`<div class="mac-titlebar" data-drag-region></div>`}
  <${ThemeProvider}><${WorkspaceProvider}><${PermissionsProvider}><${AppFrame} /><//><//><//>`, document.getElementById('root'));
