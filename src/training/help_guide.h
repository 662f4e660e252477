#pragma once

#include "documents/a4_document.h"

#include <string>

namespace lexora::training {

// The printable user guide: three general sections, then one per module,
// built from the module definitions; never signed.
documents::A4Document helpGuideDocument(const documents::DocumentIdentity& identity, documents::Orientation orientation,
                                        const std::string& today);

// "Guide-Aide-lex.pdf", whatever the orientation.
std::string helpGuideFileName();

}  // namespace lexora::training
