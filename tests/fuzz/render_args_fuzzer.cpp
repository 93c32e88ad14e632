// libFuzzer target: satin-render's command line. The input is split at NUL
// bytes into the arguments after the program's name. Whatever the parser
// accepts must apply to a record, and a second parse of the same arguments
// must give the same answer (getopt's state is reset each time).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "cli/render_options.h"
#include "render/magnify.h"
#include "settings/option_item.h"

namespace {

std::variant<RenderOptions, RenderArgumentError> Parse(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;  // getopt may reorder the pointers, not the strings
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseRenderArguments(static_cast<int>(argv.size() - 1), argv.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"satin-render"};
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (!arg.empty() || size == 0) args.push_back(arg);

  const auto first = Parse(args);
  const auto second = Parse(args);
  if (first.index() != second.index()) std::abort();
  if (const auto* error = std::get_if<RenderArgumentError>(&first)) {
    const auto& again = std::get<RenderArgumentError>(second);
    if (error->status != 2 || error->message.empty() || error->message != again.message)
      std::abort();
    return 0;
  }
  const RenderOptions& o = std::get<RenderOptions>(first);
  if (o.action == RenderOptions::Action::kRender) {
    if (o.output.empty() || o.width < 0 || o.height < 0 || o.dpi < 1) std::abort();
    // A sheet's sizes: 1 to kMaxSheetSizes points from 6 to 72; no sheet or
    // score of the waterfall.
    if (o.sizes.empty() || static_cast<int>(o.sizes.size()) > kMaxSheetSizes) std::abort();
    for (int points : o.sizes)
      if (points < 6 || points > 72) std::abort();
    if (o.waterfall != 0 && (o.sheet || o.score)) std::abort();
    if (o.sheet && o.width != 0) std::abort();
    // A zoom of 1 to 16; no difference of the waterfall.
    if (o.zoom < kMinZoom || o.zoom > kMaxZoom) std::abort();
    if (o.waterfall != 0 && o.difference) std::abort();
    COptionItem record;
    std::string unheld;
    ApplySettings(o.settings, record, &unheld);
  }
  return 0;
}
