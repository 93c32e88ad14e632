// Where the running program is, and where its installed data is.
#pragma once

#include <string>

namespace plat {

// The folder of the running program, with its trailing separator; "./"
// when it cannot be found.
std::string ExecutableDirectory();

// The folder of satin's data as installed beside an installed program
// (share/satin under the install prefix, found from the program's own
// folder, so a moved or DESTDIR-staged tree works too), with its trailing
// separator.
std::string InstalledDataDirectory();

}  // namespace plat
