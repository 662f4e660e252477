// The peer of bench/pdf_list.cpp: the same list document, read from the JSON
// the interface would get (written by `pdf_list <rows> --json <file>`), laid
// out with pdfmake 0.2 and its own Roboto fonts at the measures lexora's PDFs
// follow. Times each run from the document definition to the PDF bytes.
// Usage: node bench/pdfmake/list.mjs <document.json> <runs> [--pdf <file>]
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { performance } from "node:perf_hooks";

const require = createRequire(import.meta.url);
const PdfPrinter = require("pdfmake");
const vfs = require("pdfmake/build/vfs_fonts.js");

const [file, runsText, pdfFlag, pdfFile] = process.argv.slice(2);
const runs = Number.parseInt(runsText ?? "", 10);
if (!file || !(runs > 0) || (pdfFlag !== undefined && (pdfFlag !== "--pdf" || !pdfFile))) {
  console.error("usage: node list.mjs <document.json> <runs> [--pdf <file>]");
  process.exit(2);
}

const font = (name) => Buffer.from(vfs[name], "base64");
const printer = new PdfPrinter({
  Roboto: {
    normal: font("Roboto-Regular.ttf"),
    bold: font("Roboto-Medium.ttf"),
    italics: font("Roboto-Italic.ttf"),
    bolditalics: font("Roboto-MediumItalic.ttf"),
  },
});

const BLUE = "#1D3F91";
const GOLD = "#E8A808";
const MARGIN = 28;
const GEOMETRY = {
  portrait: { usable: 539, fontSize: 9, footer: "A4 Portrait", tableFont: (n) => (n >= 6 ? 8.2 : 9) },
  landscape: { usable: 786, fontSize: 8.5, footer: "A4 Paysage", tableFont: (n) => (n >= 8 ? 8 : 8.5) },
};
const DENSITY = {
  compact: { h: 3.5, v: 3, unit: 1.5 },
  normal: { h: 5, v: 4.8, unit: 2.5 },
  confort: { h: 7.5, v: 7.2, unit: 4 },
};

// A cell's own vertical alignment and density become space above or below its text.
function cellMargin(alignment) {
  if (!alignment) return undefined;
  const unit = DENSITY[alignment.pad]?.unit ?? DENSITY.normal.unit;
  if (alignment.v === "top") return [0, 0, 0, 2 * unit];
  if (alignment.v === "bottom") return [0, 2 * unit, 0, 0];
  return alignment.pad === "confort" ? [0, unit, 0, unit] : undefined;
}

function cell(text, alignment, fallback) {
  const out = { text, alignment: alignment?.h ?? fallback ?? "left" };
  const margin = cellMargin(alignment);
  if (margin) out.margin = margin;
  return out;
}

function definition(document) {
  const geometry = GEOMETRY[document.orientation] ?? GEOMETRY.portrait;
  const width = geometry.usable;
  const structure = document.structure;
  const columns = document.entetes.length;
  const density = DENSITY[document.densiteTableau] ?? DENSITY.normal;
  const paddingH = document.orientation === "portrait" ? Math.max(3.5, density.h - 0.5) : density.h;
  const stripe = Math.round(0.74 * width);
  const lastRow = document.lignes.length + (document.ligneTotaux ? 1 : 0);

  const body = [
    document.entetes.map((heading, c) => ({
      ...cell(heading, document.alignementsEntetes?.[c], document.alignements?.[c]),
      bold: true,
      color: "#FFFFFF",
      fillColor: BLUE,
    })),
    ...document.lignes.map((line, r) =>
      line.map((text, c) => cell(text, document.alignementsCellules?.[r]?.[c], document.alignements?.[c])),
    ),
  ];
  if (document.ligneTotaux) {
    body.push(
      document.ligneTotaux.map((text, c) => ({
        text,
        bold: true,
        fillColor: "#E4E7EC",
        alignment: document.alignements?.[c] ?? "left",
      })),
    );
  }

  const outer = (i, count) => i === 0 || i === count;
  const content = [
    {
      canvas: [
        { type: "rect", x: 0, y: 0, w: stripe, h: 5, color: BLUE },
        { type: "rect", x: stripe, y: 0, w: width - stripe, h: 5, color: GOLD },
      ],
      margin: [0, 0, 0, 10],
    },
    {
      columns: [
        {
          width: "*",
          stack: [structure.nomOrganisme, ...structure.niveaux].filter((line) => line),
          fontSize: 9.5,
          bold: true,
          color: BLUE,
        },
        { width: 108, text: "" },
        {
          width: "*",
          stack: [
            structure.mentionsDroite,
            document.reference ? `Réf. : ${document.reference}` : "",
            `Date : ${document.dateDocument}`,
          ].filter((line) => line),
          alignment: "right",
          fontSize: 8.5,
          color: "#334155",
        },
      ],
      columnGap: 10,
      margin: [0, 0, 0, 10],
    },
    {
      canvas: [
        { type: "line", x1: 0, y1: 0.75, x2: width, y2: 0.75, lineWidth: 1.5, lineColor: BLUE },
        { type: "line", x1: 0, y1: 4.9, x2: width, y2: 4.9, lineWidth: 0.8, lineColor: GOLD },
      ],
      margin: [0, 0, 0, 14],
    },
    {
      text: document.titre.toUpperCase(),
      style: "title",
      alignment: "center",
      margin: [0, 0, 0, document.sousTitre ? 4 : 12],
    },
  ];
  if (document.sousTitre) {
    content.push({ text: document.sousTitre, alignment: "center", fontSize: 8.5, color: "#475569", margin: [0, 0, 0, 12] });
  }
  if (columns > 0) {
    content.push({
      table: { headerRows: 1, dontBreakRows: true, widths: Array(columns).fill("*"), body },
      layout: {
        hLineWidth: (i) => (i === 0 || i === 1 || i === lastRow + 1 ? 0.9 : 0.65),
        vLineWidth: (i) => (outer(i, columns) ? 0.9 : 0.65),
        hLineColor: (i) => (i === 0 || i === lastRow + 1 ? "#64748B" : "#94A3B8"),
        vLineColor: (i) => (outer(i, columns) ? "#64748B" : "#94A3B8"),
        paddingLeft: () => paddingH,
        paddingRight: () => paddingH,
        paddingTop: () => density.v,
        paddingBottom: () => density.v,
        fillColor: (row) => (row > 0 && row <= document.lignes.length && row % 2 === 0 ? "#F8FAFC" : null),
      },
      fontSize: geometry.tableFont(columns),
      margin: [0, 0, 0, 8],
    });
  }
  if (document.signable) {
    const name = [structure.signataireTitre, structure.signataireNom].filter((part) => part).join(" ");
    content.push({
      unbreakable: true,
      margin: [0, 18, 0, 0],
      columns: [
        { width: "*", text: "" },
        {
          width: 240,
          alignment: "center",
          stack: [
            {
              text: `Fait à ${structure.villeSignature || "________"}, le ${document.dateDocument}`,
              fontSize: 8.5,
              color: "#475569",
              margin: [0, 0, 0, 5],
            },
            { text: structure.signataireFonction || "Le Responsable", fontSize: 10, bold: true, margin: [0, 0, 0, 8] },
            { text: "Signature et cachet", fontSize: 8, color: "#5A6070", margin: [0, 18, 0, 32] },
            ...(name ? [{ text: name, fontSize: 10, bold: true, color: BLUE }] : []),
          ],
        },
      ],
    });
  }

  return {
    pageSize: "A4",
    pageOrientation: document.orientation === "landscape" ? "landscape" : "portrait",
    pageMargins: [MARGIN, MARGIN, MARGIN, 42],
    defaultStyle: { font: "Roboto", fontSize: geometry.fontSize, color: "#111318" },
    styles: { title: { fontSize: 13.5, bold: true, color: "#111318" } },
    footer: (page, pages) => ({
      columns: [
        { text: "" },
        { text: `${geometry.footer} · Page ${page} sur ${pages}`, alignment: "right", fontSize: 7.5, color: "#5A6070" },
      ],
      margin: [MARGIN, 8, MARGIN, 16],
    }),
    content,
  };
}

function render(docDefinition) {
  return new Promise((resolve, reject) => {
    const pdf = printer.createPdfKitDocument(docDefinition);
    const chunks = [];
    pdf.on("data", (chunk) => chunks.push(chunk));
    pdf.on("end", () => resolve({ bytes: Buffer.concat(chunks), pages: pdf._pdfMakePages.length }));
    pdf.on("error", reject);
    pdf.end();
  });
}

const megabytes = () => process.resourceUsage().maxRSS / 1024;

const document = JSON.parse(readFileSync(file, "utf8"));
const documentPeak = megabytes();
const times = [];
const processorTimes = [];
let result;
for (let run = 0; run < runs; run += 1) {
  // pdfmake rewrites the definition it lays out: each run gets its own.
  const docDefinition = definition(document);
  const started = performance.now();
  const processorStarted = process.cpuUsage();
  result = await render(docDefinition);
  times.push(performance.now() - started);
  const processor = process.cpuUsage(processorStarted);
  processorTimes.push((processor.user + processor.system) / 1000);
  if (run === 0 && pdfFile) writeFileSync(pdfFile, result.bytes);
}
const first = times[0];
times.sort((a, b) => a - b);
processorTimes.sort((a, b) => a - b);
console.log(
  `pdfmake ${String(document.lignes.length).padStart(6)} rows ${document.entetes.length} columns: ` +
    `${runs} runs, first ${first.toFixed(0)} ms, median ${times[Math.floor(times.length / 2)].toFixed(0)} ms ` +
    `(CPU ${processorTimes[Math.floor(processorTimes.length / 2)].toFixed(0)} ms), ` +
    `best ${times[0].toFixed(0)} ms; ${result.bytes.length} bytes, ${result.pages} pages; ` +
    `peak RSS ${megabytes().toFixed(1)} MB (${documentPeak.toFixed(1)} MB before rendering)`,
);
