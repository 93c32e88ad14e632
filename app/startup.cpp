#include "app/startup.h"

#include <pthread.h>

#include <QString>
#include <chrono>
#include <future>
#include <mutex>
#include <string_view>
#include <system_error>

#include "controls/png_resource.h"
#include "platform/font.h"
#include "render/aa_static.h"
#include "res/main_dialog.h"
#include "strokefont/glyph_set.h"

namespace {

// Set on the start-up's threads: a fork one of them made would wait for
// itself.
thread_local bool t_startupThread = false;

struct StartupWork {
  std::mutex mutex;
  std::shared_future<void> fontMatches;                // guarded by mutex
  std::shared_future<const CGlyphSet*> glyphSet;       // guarded by mutex
  std::shared_future<std::vector<QImage>> iconImages;  // guarded by mutex
  bool iconImagesTaken = false;                        // guarded by mutex
};

StartupWork& Work() {
  static StartupWork work;
  return work;
}

// Waits until every start-up thread has ended, at most `limit` for each:
// the future of a thread of std::async is ready once its work is done, and
// waiting for it joins the thread.
void WaitForThreads(std::chrono::seconds limit) {
  StartupWork& work = Work();
  std::shared_future<void> fontMatches;
  std::shared_future<const CGlyphSet*> glyphSet;
  std::shared_future<std::vector<QImage>> iconImages;
  {
    const std::lock_guard lock(work.mutex);
    fontMatches = work.fontMatches;
    glyphSet = work.glyphSet;
    iconImages = work.iconImages;
  }
  const auto waitFor = [limit](const auto& future) {
    if (future.valid() && future.wait_for(limit) == std::future_status::ready) future.wait();
  };
  waitFor(fontMatches);
  waitFor(glyphSet);
  waitFor(iconImages);
}

// A fork waits until the start-up threads have ended. One that has not
// after a while (it could only be waiting for the forking thread) is not
// waited for any longer.
void WaitBeforeFork() {
  if (!t_startupThread) WaitForThreads(std::chrono::seconds(10));
}

// The work on a thread of its own; done now, on this thread, when no
// thread can be had.
template <typename Fn>
auto Start(Fn fn) {
  static std::once_flag forkWaits;
  std::call_once(forkWaits, [] { pthread_atfork(&WaitBeforeFork, nullptr, nullptr); });
  try {
    return std::async(std::launch::async, [fn] {
             t_startupThread = true;
             return fn();
           })
        .share();
  } catch (const std::system_error&) {
    auto now = std::async(std::launch::deferred, fn).share();
    now.wait();
    return now;
  }
}

std::vector<QImage> ReadIconImages() {
  std::vector<QImage> images;
  for (int size : {128, 64, 48, 32, 24, 16})
    images.push_back(ReadPng(QStringLiteral(":/res/icon128_%1.png").arg(size)));
  return images;
}

}  // namespace

void StartFontMatches() {
  auto matches = Start([] {
    // As the display and the dialog font ask for them. The faces opened
    // with them would be the thread's own (plat::Font's instances are per
    // thread) and go with it: only the matches are kept.
    if (plat::MatchFace(CAAStatic::kFirstFace).path.empty()) plat::MatchFace(CAAStatic::kSecondFace);
    plat::MatchFace(res::kMainDialogFont);
  });
  const std::lock_guard lock(Work().mutex);
  Work().fontMatches = std::move(matches);
}

bool MayNameGlyphSet(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).find("stroke-font") != std::string_view::npos) return true;
  return false;
}

void StartGlyphSet() {
  StartupWork& work = Work();
  {
    const std::lock_guard lock(work.mutex);
    if (work.glyphSet.valid()) return;
  }
  auto set = Start([] { return DefaultGlyphSet(); });
  const std::lock_guard lock(work.mutex);
  work.glyphSet = std::move(set);
}

void StartIconImages() {
  // The image plugins the style's group-box frame brings in are loaded
  // here first.
  auto images = Start([] {
    LoadImagePlugins();
    return ReadIconImages();
  });
  const std::lock_guard lock(Work().mutex);
  Work().iconImages = std::move(images);
}

void WaitForFontMatches() {
  std::shared_future<void> matches;
  {
    const std::lock_guard lock(Work().mutex);
    matches = Work().fontMatches;
  }
  if (matches.valid()) matches.wait();
}

const CGlyphSet* WaitForGlyphSet() {
  std::shared_future<const CGlyphSet*> set;
  {
    const std::lock_guard lock(Work().mutex);
    set = Work().glyphSet;
  }
  return set.valid() ? set.get() : DefaultGlyphSet();
}

std::vector<QImage> TakeIconImages() {
  std::shared_future<std::vector<QImage>> images;
  {
    const std::lock_guard lock(Work().mutex);
    if (!Work().iconImagesTaken && Work().iconImages.valid()) {
      images = Work().iconImages;
      Work().iconImagesTaken = true;
    }
  }
  return images.valid() ? images.get() : ReadIconImages();
}

void WaitForStartup() { WaitForThreads(std::chrono::hours(24)); }
