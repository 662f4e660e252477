/*
 * Builds minimal in-memory DOCX and ODT packages for the template tests. Each function splices the
 * caller's body and header XML into fixed package parts and zips them with writeArchive. The DOCX
 * gets content types, package and document relationships, a document whose section links
 * header1.xml through rId1, and that header. The ODT gets mimetype first, a manifest, content.xml
 * with a bold automatic text style T1, and styles.xml, whose Standard master page holds the
 * header. Fragments must use the prefixes the roots declare.
 */
#pragma once

#include "templates/template_archive.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::testing {

// Declared on both the document and header roots; v is needed for the text-box fragments that use
// v:shape and v:textbox.
inline constexpr std::string_view kWordNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml")";

// A write failure becomes an exception, so a fixture that can't be archived stops the calling test
// instead of passing back an error value.
inline std::string zipped(const std::vector<templates::ArchiveEntry>& entries) {
  auto bytes = templates::writeArchive(entries);
  if (!bytes) throw std::runtime_error(bytes.failure().message);
  return std::move(bytes).value();
}

// A .docx as Word writes one, reduced to its parts: `body` holds the
// paragraphs of word/document.xml, `header` those of the default header.
inline std::string docxTemplate(std::string_view body, std::string_view header = "<w:p/>") {
  // Copied into a std::string so it can be joined with + to the literal parts below.
  const std::string ns(kWordNamespaces);
  // The header is linked in two places that must agree: document.xml.rels gives rId1 to
  // header1.xml, and the section's headerReference names rId1. The package relationship makes
  // word/document.xml the main part, and each part has a content type.
  return zipped({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
       R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
       R"(</Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
       R"(</Relationships>)"},
      {"word/_rels/document.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
       R"(</Relationships>)"},
      {"word/document.xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )" + ns + "><w:body>" + std::string(body) +
           R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr></w:body></w:document>)"},
      {"word/header1.xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:hdr )" + ns + ">" + std::string(header) + "</w:hdr>"},
  });
}

// An .odt reduced to its parts: `body` holds the paragraphs of content.xml,
// `header` those of the standard page's header in styles.xml.
inline std::string odtTemplate(std::string_view body, std::string_view header = "<text:p/>") {
  // office:version sits in the shared namespace string, so both content.xml and styles.xml roots
  // carry it.
  const std::string ns =
      R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
      R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
      R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
      R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
      R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3")";
  // mimetype is listed first, ahead of the manifest. The automatic style T1 exists because body
  // fragments name it in text:span. Page layout pm1 gives A4 dimensions and a header-style, and
  // master page Standard uses pm1 and holds the header paragraphs.
  return zipped({
      {"mimetype", "application/vnd.oasis.opendocument.text"},
      {"META-INF/manifest.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?>)"
       R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
       R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
       R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
       R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
       R"(</manifest:manifest>)"},
      {"content.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )" + ns +
           R"(><office:automatic-styles><style:style style:name="T1" style:family="text">)"
           R"(<style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>)"
           "<office:body><office:text>" + std::string(body) + "</office:text></office:body></office:document-content>"},
      {"styles.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles )" + ns +
           R"(><office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"/><style:header-style/></style:page-layout></office:automatic-styles>)"
           R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header>)" +
           std::string(header) + "</style:header></style:master-page></office:master-styles></office:document-styles>"},
  });
}

}  // namespace lexora::testing
