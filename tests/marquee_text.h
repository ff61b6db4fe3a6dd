// The 395-character text a marquee pass shows through its 80-column window,
// for the simulated and the end-to-end runs alike: typed out, so that a
// wrong letter in the program's message shows.
#pragma once
#include <string>

inline std::string marquee_text() {
    return std::string(80, ' ') +
           "This file was downloaded from the Thistlewickharbor BBS -- 207.555.0147 -- Sysop: Ada Quillfen -- "
           "Multiple shareware/freeware CD-ROMs online -- Official Drelmo File Distribution Site -- "
           "Internet Access --  Give us a call sometime --   " +
           std::string(80, ' ');
}
