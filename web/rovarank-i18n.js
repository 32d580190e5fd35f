// The page's words in the language it shows: the message catalog compiled
// from lang/*.json (the same the module's results page is written from),
// the language picked from the browser's or the user's choice, and each
// message with its values put in.
import { CATALOGS, PSEUDO_LANGUAGE } from './rovarank-messages.js';

const DEFAULT_LANGUAGE = 'en';
let current = DEFAULT_LANGUAGE;

/// The languages the page offers, { code, name } each, in the catalog's
/// order (English first); the pseudo-language is not among them.
export const LANGUAGES = Object.keys(CATALOGS).filter((code) => code !== PSEUDO_LANGUAGE)
  .map((code) => ({ code, name: CATALOGS[code]['@name'] }));

/// The catalog's language for the first of wanted (such as
/// navigator.languages) that it holds, by its primary subtag ("de-AT" is
/// "de"), else English; the pseudo-language only by its own code.
export function matchLanguage(wanted) {
  for (const tag of wanted ?? []) {
    const code = String(tag).toLowerCase();
    if (code === PSEUDO_LANGUAGE) return code;
    const primary = code.split('-')[0];
    if (primary !== PSEUDO_LANGUAGE && Object.hasOwn(CATALOGS, primary)) return primary;
  }
  return DEFAULT_LANGUAGE;
}

/// Makes code (a language of the catalog) the one the messages below are
/// in; returns false, changing nothing, for a code the catalog lacks.
export function setLanguage(code) {
  if (!Object.hasOwn(CATALOGS, code)) return false;
  current = code;
  return true;
}

/// The code of the language the messages are in.
export const language = () => current;

/// The text direction of the language the messages are in: "ltr" or "rtl".
export const direction = () => CATALOGS[current]['@dir'];

// CLDR's cardinal rules for whole numbers, by the catalog's @plural.
function formOf(count) {
  const n = Math.abs(count);
  switch (CATALOGS[current]['@plural']) {
    case 'fr': return n <= 1 ? 'one' : 'other';
    case 'one-few-other': return n === 1 ? 'one' : n >= 2 && n <= 4 ? 'few' : 'other';
    default: return n === 1 ? 'one' : 'other';
  }
}

// The text of key (for a count, its form for count); a key the catalog
// lacks is a fault of the page, shown as the key itself.
function textOf(key, count) {
  const message = CATALOGS[current][key];
  if (message === undefined) return key;
  return typeof message === 'string' ? message : message[formOf(count)];
}

/// The pieces of key's text with each {name} replaced by values[name] as
/// it stands (a string, or a DOM node such as a name's <bdi>), a number
/// given as values.count in the language's short form; a count's form
/// follows values.count.  Returns an array for Element.append().
export function pieces(key, values = {}) {
  const text = textOf(key, values.count ?? 0);
  const made = [];
  let at = 0;
  for (const match of text.matchAll(/\{([a-z][a-z0-9_]*)\}/g)) {
    if (!Object.hasOwn(values, match[1])) continue;
    if (match.index > at) made.push(text.slice(at, match.index));
    const value = values[match[1]];
    made.push(match[1] === 'count' && typeof value === 'number' ? shownNumber(value) : value);
    at = match.index + match[0].length;
  }
  if (at < text.length) made.push(text.slice(at));
  return made;
}

/// Key's text with each {name} replaced by String(values[name]); a
/// count's form follows values.count.
export const t = (key, values = {}) => pieces(key, values).map(String).join('');

// The module's formatter (makeFormatter in rovarank-module.js), and what it
// gave in the language it was last set to.
let formatter = null;
let formatted = new Map();

/// Has formatter, the module's, write the page's numbers and dates from
/// now on; until it is given they show as the module's data give them.
export function useFormatter(given) {
  formatter = given;
  formatted = new Map();
}

// The formatter's text for key, asked once per language.
function formattedBy(key, make) {
  if (formatter === null) return null;
  const at = `${current}\u0000${key}`;
  if (!formatted.has(at)) {
    formatter.setLanguage(current);
    formatted.set(at, make());
  }
  return formatted.get(at);
}

/// The whole number n in the language's short form (grouped digits).
export const shownNumber = (n) => formattedBy(`n${n}`, () => formatter.number(n)) ?? String(n);

/// The date of iso (YYYY-MM-DD, as the module's JSON gives it) in the
/// language's short form; anything else as it stands.
export function shownDate(iso) {
  const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso ?? '');
  if (parts === null) return iso;
  return formattedBy(`d${iso}`, () => formatter.date(Number(parts[1]), Number(parts[2]), Number(parts[3]))) ?? iso;
}

/// The local time of day of moment (a Date) in the language's short form.
export function shownTime(moment) {
  const [hour, minute] = [moment.getHours(), moment.getMinutes()];
  return formattedBy(`t${hour}:${minute}`, () => formatter.time(hour, minute)) ??
    `${String(hour).padStart(2, '0')}:${String(minute).padStart(2, '0')}`;
}

// Where the user's choice of language is kept in this browser.
const CHOICE = 'rovarank-language';

/// The language the page starts in: the one chosen here before (the
/// pseudo-language too), else the first of the browser's it holds, else
/// English.
export function startingLanguage() {
  let chosen = null;
  try {
    chosen = localStorage.getItem(CHOICE);
  } catch {
    // a browser that keeps nothing for a page from disk
  }
  return chosen !== null && Object.hasOwn(CATALOGS, chosen) ? chosen : matchLanguage(navigator.languages);
}

/// Keeps code as the user's choice of language in this browser; it cannot
/// fail (a browser that keeps nothing keeps nothing).
export function rememberLanguage(code) {
  try {
    localStorage.setItem(CHOICE, code);
  } catch {
    // the choice holds for this visit
  }
}

const ATTRIBUTE_MARK = 'data-i18n-';
const PART_MARK = 'data-i18n-part';

// An element's own text from the catalog: its children marked as parts
// stand where the text puts them, by their names.
function translateText(made) {
  const parts = Object.fromEntries([...made.children].filter((child) => child.hasAttribute(PART_MARK))
    .map((child) => [child.getAttribute(PART_MARK), child]));
  made.replaceChildren(...pieces(made.dataset.i18n, parts));
}

/// Puts the language's words into the document: the text of each element
/// marked data-i18n="KEY" (but one that shows a text of say()'s), each
/// attribute ATTR of one marked data-i18n-ATTR="KEY", and lang and dir on
/// the root.
export function translateDocument(page) {
  page.documentElement.lang = language();
  page.documentElement.dir = direction();
  for (const made of page.querySelectorAll('*')) {
    if (made.hasAttribute('data-i18n') && !shownBy.has(made)) translateText(made);
    for (const { name, value } of [...made.attributes]) {
      if (name.startsWith(ATTRIBUTE_MARK) && name !== PART_MARK)
        made.setAttribute(name.slice(ATTRIBUTE_MARK.length), t(value));
    }
  }
}

// The makers of the texts the page shows, by the element showing each, and
// the text each made, for a change of language.
const shownBy = new Map();

/// Shows in shown the pieces make() gives (an array for append(), or a
/// string), now and anew in each language set later, for as long as shown
/// keeps the text it made; make null empties shown.
export function say(shown, make) {
  if (make === null) {
    shownBy.delete(shown);
    shown.textContent = '';
    return;
  }
  shown.replaceChildren(...[make()].flat());
  shownBy.set(shown, { make, text: shown.textContent });
}

/// Says anew, in the language now set, each text say() shows that its
/// element still holds.
export function sayAgain() {
  for (const [shown, { make, text }] of [...shownBy]) {
    if (shown.textContent === text) say(shown, make);
    else shownBy.delete(shown);
  }
}

/// An Error of the page's own, its message key's text, said anew in each
/// language by errorText().
export const pageError = (key) => Object.assign(new Error(t(key)), { messageKey: key });

/// The text of error in the language now set: the page's own errors in
/// it, any other (the browser's) as it gave it.
export const errorText = (error) => (error?.messageKey ? t(error.messageKey) : String(error?.message ?? error));
