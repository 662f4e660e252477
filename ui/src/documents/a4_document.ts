// The A4 document as the host composes it (src/documents/a4_document.cpp,
// documentToJson). The viewer and the print rendition draw this object; the
// reader checks every member of the host's answer before anything draws it.
import type { ColumnAlignment, Structure } from '../host/types';
import type { CertificateView } from '../host/training_commands';
import type { CellAlignment, Density, VerticalAlignment } from '../lib/table_alignment';
import type { Orientation } from './orientation';

export type DocumentKind = 'fiche' | 'liste' | 'vierge';
export type SectionFrame = 'simple' | 'juridique';

// The organisation settings the header and the signature block print.
export type DocumentIdentity = Omit<Structure, 'paysCode'>;

export interface DocumentPair {
  libelle: string;
  valeur: string;
  estMontant: boolean;
  pleineLargeur: boolean;
}

export interface SectionTable {
  entetes: string[];
  lignes: string[][];
}

export interface DocumentSection {
  titre: string;
  encadre?: SectionFrame;
  paragraphes: string[];
  points?: string[];
  tableau?: SectionTable;
}

export interface A4Document {
  titre: string;
  sousTitre?: string;
  reference?: string;
  dateDocument: string;
  structure: DocumentIdentity;
  orientation: Orientation;
  typeDocument: DocumentKind;
  pairesFiche?: DocumentPair[];
  mentionSommeEnLettres?: string;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: ColumnAlignment[];
  alignementsEntetes?: CellAlignment[];
  // null: the cell (or the whole row) aligns as its column.
  alignementsCellules?: ((CellAlignment | null)[] | null)[];
  densiteTableau: Density;
  sections?: DocumentSection[];
  signable: boolean;
  // A certificate or diploma: the sheet and the print take its own layout.
  certificat?: CertificateView;
}

export type DocumentReading = { ok: true; document: A4Document } | { ok: false; erreur: string };

// A list of module records is at most a few tens of thousands of rows; more
// only comes from a damaged answer.
const MAX_ROWS = 200_000;
const MAX_COLUMNS = 64;
const MAX_ITEMS = 2_000;

class Unreadable extends Error {}

type Json = Record<string, unknown>;

function object(value: unknown, where: string): Json {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new Unreadable(where);
  return value as Json;
}

function text(value: unknown, where: string): string {
  if (typeof value !== 'string') throw new Unreadable(where);
  return value;
}

function flag(value: unknown, where: string): boolean {
  if (typeof value !== 'boolean') throw new Unreadable(where);
  return value;
}

function list<T>(value: unknown, where: string, limit: number, item: (entry: unknown, at: string) => T): T[] {
  if (!Array.isArray(value) || value.length > limit) throw new Unreadable(where);
  return value.map((entry, index) => item(entry, `${where}[${index}]`));
}

function texts(value: unknown, where: string, limit = MAX_ITEMS): string[] {
  return list(value, where, limit, text);
}

function rows(value: unknown, where: string): string[][] {
  return list(value, where, MAX_ROWS, (row, at) => texts(row, at, MAX_COLUMNS));
}

function word<T extends string>(value: unknown, allowed: readonly T[], where: string): T {
  const found = allowed.find((candidate) => candidate === value);
  if (found === undefined) throw new Unreadable(where);
  return found;
}

function optional<T>(source: Json, member: string, read: (value: unknown, where: string) => T): T | undefined {
  return source[member] === undefined ? undefined : read(source[member], member);
}

const HORIZONTALS: readonly ColumnAlignment[] = ['left', 'center', 'right'];
const VERTICALS: readonly VerticalAlignment[] = ['top', 'middle', 'bottom'];
const DENSITIES: readonly Density[] = ['compact', 'normal', 'confort'];

function cellAlignment(value: unknown, where: string): CellAlignment {
  const cell = object(value, where);
  return {
    h: word(cell['h'], HORIZONTALS, `${where}.h`),
    v: word(cell['v'], VERTICALS, `${where}.v`),
    pad: word(cell['pad'], DENSITIES, `${where}.pad`),
  };
}

function identity(value: unknown): DocumentIdentity {
  const source = object(value, 'structure');
  const member = (name: string) => text(source[name], `structure.${name}`);
  const image = (name: string) => optional(source, name, (entry) => text(entry, `structure.${name}`));
  const read: DocumentIdentity = {
    nomOrganisme: member('nomOrganisme'),
    niveaux: texts(source['niveaux'], 'structure.niveaux', 32),
    mentionsDroite: member('mentionsDroite'),
    afficherLogo: flag(source['afficherLogo'], 'structure.afficherLogo'),
    apposerSignature: flag(source['apposerSignature'], 'structure.apposerSignature'),
    apposerCachet: flag(source['apposerCachet'], 'structure.apposerCachet'),
    villeSignature: member('villeSignature'),
    signataireFonction: member('signataireFonction'),
    signataireTitre: member('signataireTitre'),
    signataireNom: member('signataireNom'),
    devise: member('devise'),
  };
  const logo = image('logoDataUrl');
  const signature = image('signatureDataUrl');
  const stamp = image('cachetDataUrl');
  if (logo !== undefined) read.logoDataUrl = logo;
  if (signature !== undefined) read.signatureDataUrl = signature;
  if (stamp !== undefined) read.cachetDataUrl = stamp;
  return read;
}

function pair(value: unknown, where: string): DocumentPair {
  const source = object(value, where);
  return {
    libelle: text(source['libelle'], `${where}.libelle`),
    valeur: text(source['valeur'], `${where}.valeur`),
    estMontant: flag(source['estMontant'], `${where}.estMontant`),
    pleineLargeur: flag(source['pleineLargeur'], `${where}.pleineLargeur`),
  };
}

function section(value: unknown, where: string): DocumentSection {
  const source = object(value, where);
  const read: DocumentSection = {
    titre: text(source['titre'], `${where}.titre`),
    paragraphes: texts(source['paragraphes'], `${where}.paragraphes`),
  };
  const frame = optional(source, 'encadre', (entry) => word(entry, ['simple', 'juridique'] as const, `${where}.encadre`));
  const points = optional(source, 'points', (entry) => texts(entry, `${where}.points`));
  const table = optional(source, 'tableau', (entry) => {
    const tableau = object(entry, `${where}.tableau`);
    return {
      entetes: texts(tableau['entetes'], `${where}.tableau.entetes`, MAX_COLUMNS),
      lignes: rows(tableau['lignes'], `${where}.tableau.lignes`),
    };
  });
  if (frame !== undefined) read.encadre = frame;
  if (points !== undefined) read.points = points;
  if (table !== undefined) read.tableau = table;
  return read;
}

function document(value: unknown): A4Document {
  const source = object(value, 'document');
  const read: A4Document = {
    titre: text(source['titre'], 'titre'),
    dateDocument: text(source['dateDocument'], 'dateDocument'),
    structure: identity(source['structure']),
    orientation: word(source['orientation'], ['portrait', 'landscape'] as const, 'orientation'),
    typeDocument: word(source['typeDocument'], ['fiche', 'liste', 'vierge'] as const, 'typeDocument'),
    entetes: texts(source['entetes'], 'entetes', MAX_COLUMNS),
    lignes: rows(source['lignes'], 'lignes'),
    densiteTableau: word(source['densiteTableau'], DENSITIES, 'densiteTableau'),
    signable: flag(source['signable'], 'signable'),
  };
  const sousTitre = optional(source, 'sousTitre', text);
  const reference = optional(source, 'reference', text);
  const words = optional(source, 'mentionSommeEnLettres', text);
  const pairs = optional(source, 'pairesFiche', (entry, where) => list(entry, where, MAX_ITEMS, pair));
  const totals = optional(source, 'ligneTotaux', (entry, where) => texts(entry, where, MAX_COLUMNS));
  const alignments = optional(source, 'alignements', (entry, where) =>
    list(entry, where, MAX_COLUMNS, (h, at) => word(h, HORIZONTALS, at)),
  );
  const headings = optional(source, 'alignementsEntetes', (entry, where) => list(entry, where, MAX_COLUMNS, cellAlignment));
  const cells = optional(source, 'alignementsCellules', (entry, where) =>
    list(entry, where, MAX_ROWS, (row, at) =>
      row === null ? null : list(row, at, MAX_COLUMNS, (cell, place) => (cell === null ? null : cellAlignment(cell, place))),
    ),
  );
  const sections = optional(source, 'sections', (entry, where) => list(entry, where, MAX_ITEMS, section));
  if (sousTitre !== undefined) read.sousTitre = sousTitre;
  if (reference !== undefined) read.reference = reference;
  if (words !== undefined) read.mentionSommeEnLettres = words;
  if (pairs !== undefined) read.pairesFiche = pairs;
  if (totals !== undefined) read.ligneTotaux = totals;
  if (alignments !== undefined) read.alignements = alignments;
  if (headings !== undefined) read.alignementsEntetes = headings;
  if (cells !== undefined) read.alignementsCellules = cells;
  if (sections !== undefined) read.sections = sections;
  return read;
}

// The host's answer as a document, or the French message naming the first
// member that is not what the document needs.
export function readA4Document(value: unknown): DocumentReading {
  try {
    return { ok: true, document: document(value) };
  } catch (error) {
    if (error instanceof Unreadable) {
      return { ok: false, erreur: `Document A4 illisible (${error.message}).` };
    }
    throw error;
  }
}
