#include "locale_glyphs.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <initializer_list>

namespace {

// The first of LC_ALL, LC_CTYPE and LANG that is set, as the C library
// chooses the locale's character set; null when none is.
const char* locale_name() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return nullptr;
}

}  // namespace

// A name that says its character set ("C.UTF-8", "en_US.ISO-8859-1") is
// taken at its word, which spares loading the locale at start; one that
// does not ("de_DE@euro", "C") is asked of the C library.
GlyphSet glyphs_of_locale() {
    const char* name = locale_name();
    const char* named = name != nullptr ? codeset_of_locale_name(name) : "";
    if (*named != '\0') return glyph_set_for(named);
    if (std::setlocale(LC_CTYPE, "") != nullptr) return glyph_set_for(nl_langinfo(CODESET));
    return GlyphSet::UTF8;
}
