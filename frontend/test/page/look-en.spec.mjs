// Every view of the page in English, light and dark, at 1100 × 760 and 1440 × 900:
// screenshots under the build tree (page-screenshots/), nothing leaving
// its box, no faint text and nothing serious for axe-core.
import {test} from 'node:test';
import {livePage} from './harness.mjs';
import {everyView, seedViews, useLive} from './look.mjs';

useLive(livePage());
test('the views have things to show', seedViews);
everyView('en');
