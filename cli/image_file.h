// Writing a bitmap as PNG or binary PPM.
#pragma once

#include <cstdio>
#include <string>

#include "platform/bitmap.h"

enum class ImageFormat { kPng, kPpm };

// Writes the image to `path`, or to standard output for "-". A file is
// written under a temporary name in its folder and renamed over `path` only
// when it is complete, so a failure leaves no partial image and an earlier
// file as it was; a path that names a device or a pipe is written directly.
// False with the system's reason in *error when the image cannot be written.
bool WriteImageFile(const plat::Bitmap& bitmap, ImageFormat format, const std::string& path,
                    std::string* error);

// The image to an open stream; false with the reason in *error.
bool WritePng(const plat::Bitmap& bitmap, std::FILE* out, std::string* error);
bool WritePpm(const plat::Bitmap& bitmap, std::FILE* out, std::string* error);
