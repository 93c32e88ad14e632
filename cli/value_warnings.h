// Values of a settings record that satin's dialog never produces: a file
// or the command line can give any number, and satin-render draws what the
// record's rules make of it, but says so.
#pragma once

#include <string>
#include <vector>

#include "settings/option_item.h"

// Which settings the output uses as the record gives them: a contact sheet
// sets the size, the type, the anti-aliasing switch and the factor of each
// cell itself, and the WaterProof view starts from a size of its own.
struct WarnedKeys {
  bool size = true;
  bool type = true;
};

// One line per setting whose value no control of the dialog gives, naming
// the key, the value and what is drawn with it, in the option file's order
// of keys. Empty when every value is one the dialog offers.
std::vector<std::string> UnusualValueWarnings(const COptionItem& record, WarnedKeys keys = {});
