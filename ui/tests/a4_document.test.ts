import { describe, expect, it } from 'vitest';
import { readA4Document } from '../src/documents/a4_document';
import { a4Document } from './support/a4_documents';

// The members documentToJson always writes, plus every optional one.
function full(): Record<string, unknown> {
  return {
    ...a4Document({ lignes: [['DOS-1', 'Okemba', '1 000 FCFA']] }),
    sousTitre: 'Sous-titre',
    reference: 'DOS-1',
    mentionSommeEnLettres: 'Mille francs CFA',
    pairesFiche: [{ libelle: 'Client', valeur: 'Okemba', estMontant: false, pleineLargeur: true }],
    ligneTotaux: ['TOTAL (1)', '', '1 000 FCFA'],
    alignements: ['center', 'left', 'right'],
    alignementsEntetes: [{ h: 'center', v: 'middle', pad: 'normal' }],
    alignementsCellules: [null, [null, { h: 'right', v: 'top', pad: 'compact' }]],
    sections: [{ titre: 'Aide', encadre: 'simple', paragraphes: ['Texte'], points: ['Un'], tableau: { entetes: ['A'], lignes: [['1']] } }],
  };
}

describe('reading the host document', () => {
  it('reads every member of a well-formed document', () => {
    const json = full();
    const reading = readA4Document(JSON.parse(JSON.stringify(json)));
    expect(reading).toEqual({ ok: true, document: json });
  });

  it('reads the image data URLs of the identity when present', () => {
    const json = full();
    json['structure'] = { ...(json['structure'] as object), afficherLogo: true, logoDataUrl: 'data:image/png;base64,AA==' };
    const reading = readA4Document(json);
    expect(reading.ok && reading.document.structure.logoDataUrl).toBe('data:image/png;base64,AA==');
  });

  it.each([
    ['null', null, 'document'],
    ['a list', [], 'document'],
    ['a title that is a number', { titre: 7 }, 'titre'],
    ['an unknown orientation', { orientation: 'paysage' }, 'orientation'],
    ['an unknown kind', { typeDocument: 'contrat' }, 'typeDocument'],
    ['a row that is text', { lignes: ['DOS-1'] }, 'lignes[0]'],
    ['a cell that is a number', { lignes: [['DOS-1', 2, '']] }, 'lignes[0][1]'],
    ['an alignment word unknown', { alignements: ['justify'] }, 'alignements[0]'],
    ['a cell alignment without density', { alignementsCellules: [[{ h: 'left', v: 'top' }]] }, 'alignementsCellules[0][0].pad'],
    ['a pair flag as text', { pairesFiche: [{ libelle: 'A', valeur: 'B', estMontant: 'non', pleineLargeur: false }] }, 'pairesFiche[0].estMontant'],
    ['a section frame unknown', { sections: [{ titre: 'A', paragraphes: [], encadre: 'or' }] }, 'sections[0].encadre'],
    ['a missing organisation name', { structure: { niveaux: [] } }, 'structure.nomOrganisme'],
    ['too many columns', { entetes: Array.from({ length: 65 }, () => 'A') }, 'entetes'],
  ])('refuses %s', (_name, change, where) => {
    const json = change === null || Array.isArray(change) ? change : { ...full(), ...change };
    expect(readA4Document(json)).toEqual({ ok: false, erreur: `Document A4 illisible (${where}).` });
  });
});
