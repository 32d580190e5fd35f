// The Rules panel: the options the program ranks with (missing results,
// ties, best N, the points table, how categories are ranked, the
// tie-breaks, the title), given to the module as the
// command line's options; what the user sets is kept in this browser for
// the folder's name.

import { shownNumber, t } from './rovarank-i18n.js';

const KEYS = ['missing', 'ties', 'best', 'points', 'categories', 'tiebreak', 'title'];
const STORE = 'rovarank-rules:';
const DESIGN_POINTS = 'design';

/// The command line's options for rules, a map of the keys the user set
/// to their values.
export function ruleArguments(rules) {
  return KEYS.filter((key) => rules[key] !== undefined).map((key) => `--${key}=${rules[key]}`);
}

/// The rules kept for a folder's name, or none (also for loose files, of
/// no name, and where the browser keeps nothing).
export function rememberedRules(name) {
  if (name === null) return {};
  try {
    const kept = JSON.parse(localStorage.getItem(STORE + name) ?? '{}');
    return Object.fromEntries(KEYS.filter((key) => typeof kept[key] === 'string').map((key) => [key, kept[key]]));
  } catch {
    return {};
  }
}

/// Keeps rules for the folder's name in this browser, or forgets them when
/// there are none; it cannot fail (a browser that keeps nothing keeps
/// nothing).
export function rememberRules(name, rules) {
  if (name === null) return;
  try {
    if (Object.keys(rules).length === 0) localStorage.removeItem(STORE + name);
    else localStorage.setItem(STORE + name, JSON.stringify(rules));
  } catch {
    // a browser that keeps nothing for a page from disk: the rules hold for this visit
  }
}

const pointsText = (points) => (points === DESIGN_POINTS ? DESIGN_POINTS : points.join(','));

// The tie-breaks, in the order they apply, as the page names them.
const tiebreakNames = (tiebreak) => tiebreak.map((name) => t(`page.rules.tiebreak-${name}`))
  .reduce((first, second) => t('page.rules.then', { first, second }));

/// A sentence on the rules the results were ranked with (and one on the
/// tie-breaks, where there are any), from the module's JSON "rules", in
/// the language shown.
export function rulesSentence(rules) {
  const points = rules.points === DESIGN_POINTS ? t('page.rules.points-design')
    : t('page.rules.line-points', { points: rules.points.map(shownNumber).join('-') });
  const line = t('page.rules.line', {
    missing: t(rules.missing === 'dns' ? 'page.rules.line-dns' : 'page.rules.line-stop'),
    ties: t(rules.ties === 'share' ? 'page.rules.line-share' : 'page.rules.line-place'),
    points,
    best: rules.best === 8 ? t('page.rules.line-best-all') : t('page.rules.line-best', { count: rules.best }),
  });
  return (rules.tiebreak ?? []).length === 0 ? line
    : `${line} ${t('page.rules.line-tiebreak', { tiebreaks: tiebreakNames(rules.tiebreak) })}`;
}

// The season file's lines by their keys.
function seasonLines(text) {
  return new Map(text.split('\n').filter((line) => line.includes(' = '))
    .map((line) => [line.slice(0, line.indexOf(' = ')), line]));
}

/// Marks each control whose rule the page ranks by (pageText, the season
/// file the module writes for the page's rules) is not the folder's
/// (folderText, the one for its rovarank.ini alone), with the folder's
/// line, and unmarks the others; with folderText null, marks none.
/// Returns the keys marked.
export function markDiffering(folderText, pageText) {
  const folder = seasonLines(folderText ?? '');
  const page = seasonLines(pageText ?? '');
  const marked = KEYS.filter((key) => folderText !== null && folder.get(key) !== page.get(key));
  for (const key of KEYS) {
    const note = document.getElementById(`rule-${key}-folder`);
    const differs = marked.includes(key);
    note.hidden = !differs;
    note.textContent = !differs ? '' : folder.has(key) ? t('page.rules.folder-line', { line: folder.get(key) })
      : t('page.rules.folder-none', { key });
    note.parentElement.classList.toggle('differs', differs);
  }
  return marked;
}

/// Ties the panel's controls to the map of rules getRules() gives, which
/// each change sets a key of (reset empties it) before onChange() runs.
/// Returns show(jsonRules, title, categories), which sets the controls to
/// the rules the results were ranked with (categories "overall" or "own",
/// as the module settled them).
export function setupRules(onChange, getRules) {
  const control = (id) => document.getElementById(id);
  const missing = control('rule-missing');
  const ties = control('rule-ties');
  const best = control('rule-best');
  const points = control('rule-points');
  const custom = control('rule-custom-points');
  const title = control('rule-title');
  const categories = control('rule-categories');
  const tiebreak = control('rule-tiebreak');
  categories.addEventListener('change', () => set('categories', categories.value));
  tiebreak.addEventListener('change', () => set('tiebreak', tiebreak.value));
  const set = (key, value) => {
    getRules()[key] = value;
    onChange();
  };
  missing.addEventListener('change', () => set('missing', missing.value));
  ties.addEventListener('change', () => set('ties', ties.value));
  best.addEventListener('input', () => {
    if (best.checkValidity() && best.value !== '' && best.value !== getRules().best) set('best', best.value);
  });
  points.addEventListener('change', () => {
    custom.hidden = points.value !== 'custom';
    if (points.value === 'custom') custom.focus();
    else set('points', points.value);
  });
  // A text applies on Enter, or when the field is left.
  const onText = (field, apply) => {
    field.addEventListener('change', apply);
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') apply();
    });
  };
  onText(custom, () => {
    const value = custom.value.trim();
    if (value !== '' && value !== getRules().points) set('points', value);
  });
  // The season file drops the blanks around a title, so they count for nothing here too.
  onText(title, () => {
    const value = title.value.trim();
    if (value !== getRules().title) set('title', value);
  });
  control('rules-reset').addEventListener('click', () => {
    for (const key of KEYS) delete getRules()[key];
    onChange();
  });
  return (rules, seasonTitle, categoryRule) => {
    categories.value = categoryRule;
    tiebreak.value = (rules.tiebreak ?? []).length === 0 ? 'none' : rules.tiebreak.join(',');
    missing.value = rules.missing;
    ties.value = rules.ties;
    best.value = String(rules.best);
    const text = pointsText(rules.points);
    const preset = [...points.options].some((option) => option.value === text);
    points.value = preset ? text : 'custom';
    custom.hidden = preset;
    custom.value = preset ? '' : text;
    title.value = seasonTitle ?? '';
  };
}
