// A module that imports a .mjs and a .js module; checks.js waits for what it sets.
import { word } from './lib/words.mjs';
import { answer } from './lib/answer.js';

window.moduleResult = `${word} ${answer()}`;
window.dispatchEvent(new Event('modules-ran'));
