#pragma once

#include "host/host_commands.h"

namespace lexora::host {

// lien_whatsapp: the WhatsApp link carrying the summary of one record
// (`moduleId`, `id`, `entrainement`), addressed to the support line. The
// summary is composed here, next to the data; the interface opens the link
// through ouvrir_url_externe. A record of the other mode is not found.
Result<Json> recordWhatsAppLink(const CommandCall& call);

}  // namespace lexora::host
