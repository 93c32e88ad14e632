// Writing a bitmap as PNG or binary PPM.
#pragma once

#include <string>

#include "platform/bitmap.h"

// False (with errno-style reason in *error) when the file cannot be written.
bool WritePng(const plat::Bitmap& bitmap, const std::string& path, std::string* error);
bool WritePpm(const plat::Bitmap& bitmap, const std::string& path, std::string* error);
