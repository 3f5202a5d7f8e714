#include "ui/list_directory.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "ui/directory_order.h"
#include "ui/dos_mask.h"
#include "ui/full_name.h"
#include "ui/listing_lines.h"
#include "ui/pick_list.h"

namespace ui {
namespace {

using namespace kit::literals;

constexpr std::size_t MaxMask = 78;
constexpr std::size_t MinFreeMemory = 35000;
constexpr std::size_t LongestHeaderPath = 27;
constexpr std::size_t HeaderPathTail = 24;
constexpr int LastRow = 25;

struct Mask {
  std::string directory;  // file system form, empty for none
  kit::Text pattern;
};

// "sub/*.bib" lists "sub" with the pattern "*.bib".
Mask splitMask(std::string_view mask) {
  Mask out;
  const auto slash = mask.rfind('/');
  if (slash != std::string_view::npos) {
    out.directory = diskName(slash == 0 ? std::string_view("/") : mask.substr(0, slash));
    mask.remove_prefix(slash + 1);
  }
  out.pattern = kit::Text(mask.empty() ? std::string_view("*.*") : mask);
  return out;
}

struct OpenedDirectory {
  std::string path;
  std::vector<DirEntry> entries;
};

// The first of the candidates that can be read.
std::optional<OpenedDirectory> openFirst(const FileSystem& files,
                                         const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    if (auto entries = files.list(path)) return OpenedDirectory{path, std::move(*entries)};
  }
  return std::nullopt;
}

bool hidden(std::string_view name) { return name.starts_with('.'); }

struct Listing {
  std::vector<ListedEntry> lines;  // directories first
  std::size_t leftOut = 0;
};

// The matching entries in listing order; nothing when none match or the
// sort runs out of memory.
std::optional<Listing> buildListing(kit::Memory& memory, const FileSystem& files,
                                    const OpenedDirectory& opened, const kit::Text& pattern) {
  std::vector<ListedEntry> directories, regular;
  const auto take = [&](const DirEntry& e) {
    ListedEntry listed{e, shownName(e.name)};
    if (!matchesMask(listed.name, pattern)) return;
    if (e.kind == EntryKind::Directory) directories.push_back(std::move(listed));
    if (e.kind == EntryKind::File) regular.push_back(std::move(listed));
  };
  if (opened.path != "/") {
    DirEntry up = files.stat(parentDirectory(opened.path)).value_or(DirEntry{});
    up.kind = EntryKind::Directory;
    up.name = "..";
    take(up);
  }
  for (const DirEntry& e : opened.entries)
    if (!hidden(e.name)) take(e);
  if (directories.empty() && regular.empty()) return std::nullopt;
  if (orderEntries(memory, directories) != SortResult::Sorted ||
      orderEntries(memory, regular) != SortResult::Sorted)
    return std::nullopt;

  Listing listing;
  listing.lines = std::move(directories);
  listing.lines.insert(listing.lines.end(), std::make_move_iterator(regular.begin()),
                       std::make_move_iterator(regular.end()));
  if (listing.lines.size() > MaxListingLines) {
    listing.leftOut = listing.lines.size() - MaxListingLines;
    listing.lines.resize(MaxListingLines);
  }
  return listing;
}

kit::Text headerFor(const std::string& directory) {
  kit::Text shown = shownName(directory);
  if (shown.size() > LongestHeaderPath) shown = "..." + shown.substr(shown.size() - HeaderPathTail);
  return " " + shown + " ";
}

kit::Text footerFor(const FileSystem& files, const std::string& directory, std::size_t leftOut) {
  const auto space = files.space(directory);
  kit::Text footer = " " + (space ? sizeText(space->total) : kit::Text("?")) + " / " +
                     (space ? sizeText(space->free) : kit::Text("?"));
  if (leftOut > 0) footer += ", "_866 + "не показано: "_866 + sizeText(leftOut);
  return footer + " ";
}

std::vector<kit::Text> displayLines(const Listing& listing, int maxWidth, std::size_t footerWidth) {
  const ListingLayout layout = layoutFor(listing.lines, maxWidth);
  const int width = std::min(maxWidth, std::max(layout.lineWidth(), static_cast<int>(footerWidth)));
  std::vector<kit::Text> lines;
  lines.reserve(listing.lines.size());
  for (const ListedEntry& e : listing.lines) lines.push_back(kit::padRight(listingLine(e, layout), width));
  return lines;
}

// Row 25 carries "Подождите минутку ..." while the listing is up.
class WaitNotice {
 public:
  WaitNotice(kit::Screen& screen, kit::Byte attr) : screen_(screen) {
    const kit::Text notice = "Подождите минутку ..."_866;
    width_ = static_cast<int>(notice.size());
    if (screen_.saveRect(1, LastRow, width_, LastRow, true, saved_))
      screen_.writeAt(notice, LastRow, 1, attr);
  }
  ~WaitNotice() { screen_.restoreRect(1, LastRow, width_, LastRow, true, saved_); }
  WaitNotice(const WaitNotice&) = delete;
  WaitNotice& operator=(const WaitNotice&) = delete;

 private:
  kit::Screen& screen_;
  int width_ = 0;
  std::optional<kit::SavedCells> saved_;
};

}  // namespace

bool listDirectory(kit::Kit& kit, const FileSystem& files, BrowseState& state, int x, int y,
                   const ListingColours& colours, std::string_view mask, std::string& picked) {
  const Mask split = splitMask(mask.substr(0, MaxMask));
  if (kit.memory.totalFree() < MinFreeMemory) return false;
  const WaitNotice notice(kit.screen, colours.box);

  // The window must stay on the screen: columns x..x+width+1.
  const int maxWidth = std::min(78, kit::ScreenWidth - 1 - x);
  std::string target = split.directory.empty() ? state.browseDirectory
                                               : fullPath(split.directory, state.browseDirectory);
  std::string shownBefore;
  for (;;) {
    // A directory that cannot be read leaves the listing where it was.
    const auto opened = openFirst(files, {target, shownBefore, state.startDirectory});
    if (!opened) return false;
    // Nothing to show finishes the listing, and BrowseDirectory stays the
    // directory last shown: under "*.bib" a subdirectory without a match has
    // no ".." either, so opening there again would fail every time.
    const auto listing = buildListing(kit.memory, files, *opened, split.pattern);
    if (!listing) return false;
    state.browseDirectory = opened->path;
    shownBefore = opened->path;
    const kit::Text footer = footerFor(files, opened->path, listing->leftOut);
    std::vector<kit::Text> lines = displayLines(*listing, maxWidth, footer.size());
    std::uint16_t choice = 0;
    if (!pickList(kit, x, y, PickListColours{colours.box, colours.frame, colours.select},
                  static_cast<std::uint16_t>(lines.size()), headerFor(opened->path), footer, lines,
                  choice))
      return false;

    // The entry is taken by its position, never from the text shown.
    const ListedEntry& chosen = listing->lines[choice - 1u];
    if (chosen.entry.kind == EntryKind::Directory) {
      target = chosen.entry.name == ".." ? parentDirectory(opened->path)
                                         : fullPath(chosen.entry.name, opened->path);
      continue;
    }
    picked = fullPath(chosen.entry.name, opened->path);
    return true;
  }
}

}  // namespace ui
