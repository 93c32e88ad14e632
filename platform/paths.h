// Where the running program is.
#pragma once

#include <string>

namespace plat {

// The folder of the running program, with its trailing separator; "./"
// when it cannot be found.
std::string ExecutableDirectory();

}  // namespace plat
