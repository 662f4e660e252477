// Status badges: the short label phones show and the colour of every badge.
// They mirror the native rules case for case (tests/vectors/display.json).
import { characterCount, foldText, trimText } from './text';

const MISSING = '—';
const LONGEST_SHORT_LABEL = 12;
const SHORTEST_FIRST_WORD = 4;

// A status of at most 12 characters stays; a longer one gives its first word
// when that word has a reasonable length, else stays whole.
function shortened(text: string): string {
  if (characterCount(text) <= LONGEST_SHORT_LABEL) return text;
  const word = text.split(STATUS_WORD_SEPARATORS)[0] ?? text;
  const length = characterCount(word);
  return length >= SHORTEST_FIRST_WORD && length <= LONGEST_SHORT_LABEL ? word : text;
}

interface LabelRule {
  patterns: string[];
  label: string;
}

const STATUS_RULES: LabelRule[] = [
  { patterns: ['conforme', 'en règle'], label: 'Conforme' },
  { patterns: ['acquisition'], label: 'Acquisition' },
  { patterns: ['partiel'], label: 'Partiel' },
  { patterns: ['réparation', 'garage', 'immobilis', 'maintenance'], label: 'Réparation' },
  { patterns: ['déclaré', 'signalé'], label: 'Déclaré' },
  { patterns: ['versée', 'contribution vers'], label: 'Versée' },
  { patterns: ['versé', 'encaissé', 'soldé'], label: 'Versé' },
  { patterns: ['clos', 'clôturé', 'archivé', 'résolu', 'terminé'], label: 'Clos' },
  { patterns: ['en service', 'actif', 'active', 'exploitation'], label: 'Actif' },
  { patterns: ['attente', 'à valider', 'à prévoir'], label: 'En attente' },
  { patterns: ['en cours', 'suivi'], label: 'En cours' },
  { patterns: ['retard', 'impayé', 'arriéré', 'échu'], label: 'Retard' },
  { patterns: ['annulé', 'rejeté', 'suspendu', 'résilié'], label: 'Annulé' },
  { patterns: ['payé', 'réglé'], label: 'Payé' },
  { patterns: ['validé', 'confirmé', 'approuvé'], label: 'Validé' },
];

const STATUS_WORD_SEPARATORS = /[ \t\u00a0\-\u2013\u2014/]/;

// The text of a status badge on phones; the badge's tooltip gives the full status.
export function shortStatusLabel(status: string): string {
  const trimmed = trimText(status);
  if (trimmed === '') return MISSING;
  const key = foldText(trimmed);
  const rule = STATUS_RULES.find((candidate) => candidate.patterns.some((pattern) => key.includes(foldText(pattern))));
  return rule?.label ?? shortened(trimmed);
}

export type StatusColour = 'green' | 'orange' | 'red' | 'grey' | 'blue';

const COLOUR_RULES: { words: string[]; colour: StatusColour }[] = [
  { words: ['pay', 'valid', 'term', 'actif', 'service', 'confirm', 'conform', 'vers'], colour: 'green' },
  {
    words: ['attent', 'cours', 'bas', 'planif', 'garage', 'répar', 'repar', 'partiel', 'acquis', 'déclar', 'declar', 'suivi'],
    colour: 'orange',
  },
  { words: ['annul', 'rejet', 'retard', 'suspend', 'impay'], colour: 'red' },
  { words: ['archiv', 'clos', 'clôtur'], colour: 'grey' },
];

export function statusColour(status: string): StatusColour {
  const lower = status.toLowerCase();
  return COLOUR_RULES.find((rule) => rule.words.some((word) => lower.includes(word)))?.colour ?? 'blue';
}
