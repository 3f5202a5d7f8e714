#include "ui/list_directory.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "kit/cp866.h"
#include "kit/kit.h"
#include "kit/saved_area.h"
#include "kit/strings.h"
#include "ui/directory_order.h"
#include "ui/dos_mask.h"
#include "files/disk_path.h"
#include "files/full_name.h"
#include "ui/listing_lines.h"
#include "ui/pick_list.h"

namespace ui {

using files::FileSystem;
using files::DirEntry;
using files::EntryKind;
using files::shownName;
using files::fullPath;
using files::parentDirectory;
namespace {

using namespace kit::literals;

constexpr std::size_t MaxMask = 78;
constexpr std::size_t MinFreeMemory = 35000;
constexpr std::size_t LongestHeaderPath = 27;
constexpr std::size_t HeaderPathTail = 24;

struct Mask {
  std::string directory;  // file system form, empty for none
  kit::Text pattern;
};

// "sub/*.bib" lists "sub" with the pattern "*.bib".
Mask splitMask(std::string_view mask) {
  Mask out;
  const auto slash = mask.rfind('/');
  if (slash != std::string_view::npos) {
    out.directory =
        files::DiskPath::fromShown(slash == 0 ? std::string_view("/") : mask.substr(0, slash)).bytes;
    mask.remove_prefix(slash + 1);
  }
  out.pattern = kit::Text(mask.empty() ? std::string_view("*.*") : mask);
  return out;
}

bool hidden(std::string_view name) { return name.starts_with('.'); }

// The directory read, and what it shows: nothing when no entry matches or
// the sort runs out of memory.
struct OpenedDirectory {
  std::string path;
  std::optional<DirectoryListing> listing;
};

// Only the lines shown are kept while the directory is read, so a large
// directory costs no more memory than the listing it shows; false when it
// cannot be read.
bool readListing(kit::Memory& memory, const FileSystem& files, const std::string& path,
                 const kit::Text& pattern, std::optional<DirectoryListing>& listing) {
  FirstEntries first(MaxListingLines);
  const auto take = [&](DirEntry&& e) {
    if (e.kind != EntryKind::Directory && e.kind != EntryKind::File) return;
    ListedEntry listed{std::move(e), {}};
    listed.name = shownName(listed.entry.name);
    if (matchesMask(listed.name, pattern)) first.offer(std::move(listed));
  };
  if (path != "/") {
    DirEntry up = files.stat(parentDirectory(path)).value_or(DirEntry{});
    up.kind = EntryKind::Directory;
    up.name = "..";
    take(std::move(up));
  }
  if (!files.visit(path, [&](DirEntry&& e) {
        if (!hidden(e.name)) take(std::move(e));
      }))
    return false;
  listing.reset();
  if (first.offered() == 0) return true;
  const std::size_t total = first.offered();
  FirstEntries::Groups groups = std::move(first).take();
  if (orderEntries(memory, groups.directories) != SortResult::Sorted ||
      orderEntries(memory, groups.files) != SortResult::Sorted)
    return true;
  DirectoryListing l;
  l.lines = std::move(groups.directories);
  l.lines.insert(l.lines.end(), std::make_move_iterator(groups.files.begin()),
                 std::make_move_iterator(groups.files.end()));
  l.leftOut = total - l.lines.size();
  listing = std::move(l);
  return true;
}

// The first of the candidates that can be read.
std::optional<OpenedDirectory> openFirst(kit::Memory& memory, const FileSystem& files,
                                         const std::vector<std::string>& candidates,
                                         const kit::Text& pattern) {
  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    OpenedDirectory opened{path, std::nullopt};
    if (readListing(memory, files, path, pattern, opened.listing)) return opened;
  }
  return std::nullopt;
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

// Lines get the room right of column x, but never less than the usual line:
// a window that would cross the right edge stands further left instead.
int widestLineAt(int x) {
  return std::clamp(kit::LastColumn - 1 - x, ListingLayout{}.lineWidth(), WidestListingLine);
}

// The window's left column: x, or as far left as the lines need to fit.
int windowColumn(int x, const std::vector<kit::Text>& lines) {
  std::size_t width = 0;
  for (const kit::Text& line : lines) width = std::max(width, line.size());
  return std::max(1, std::min(x, kit::LastColumn - 1 - static_cast<int>(width)));
}

std::vector<kit::Text> displayLines(const DirectoryListing& listing, int maxWidth, std::size_t footerWidth) {
  const ListingLayout layout = layoutFor(listing.lines, maxWidth);
  const int width = std::min(maxWidth, std::max(layout.lineWidth(), static_cast<int>(footerWidth)));
  std::vector<kit::Text> lines;
  lines.reserve(listing.lines.size());
  for (const ListedEntry& e : listing.lines) lines.push_back(kit::padRight(listingLine(e, layout), width));
  return lines;
}

// The bottom row carries "Подождите минутку ..." while the listing is up.
class WaitNotice {
 public:
  WaitNotice(kit::Screen& screen, kit::Byte attr)
      : text_("Подождите минутку ..."_866),
        under_(screen, kit::Rect{1, kit::LastRow, static_cast<int>(text_.size()), kit::LastRow}) {
    if (under_.ok()) screen.writeAt(text_, kit::LastRow, 1, attr);
  }

 private:
  const kit::Text text_;
  const kit::SavedArea under_;
};

}  // namespace

std::optional<DirectoryListing> readDirectoryListing(kit::Memory& memory, const FileSystem& files,
                                                     const std::string& directory,
                                                     const kit::Text& pattern) {
  std::optional<DirectoryListing> listing;
  if (!readListing(memory, files, directory, pattern, listing)) return std::nullopt;
  return listing;
}

bool listDirectory(kit::Kit& kit, const FileSystem& files, BrowseState& state, int x, int y,
                   const ListingColours& colours, std::string_view mask, std::string& picked) {
  const Mask split = splitMask(mask.substr(0, MaxMask));
  if (kit.memory.totalFree() < MinFreeMemory) return false;
  const kit::Help::Place help(kit.help, "listing");
  const WaitNotice notice(kit.screen, colours.box);

  const int maxWidth = widestLineAt(x);
  std::string target = split.directory.empty() ? state.browseDirectory
                                               : fullPath(split.directory, state.browseDirectory);
  std::string shownBefore;
  for (;;) {
    // A directory that cannot be read leaves the listing where it was.
    const auto opened =
        openFirst(kit.memory, files, {target, shownBefore, state.startDirectory}, split.pattern);
    if (!opened) return false;
    // Nothing to show finishes the listing, and BrowseDirectory stays the
    // directory last shown: under "*.bib" a subdirectory without a match has
    // no ".." either, so opening there again would fail every time.
    const auto& listing = opened->listing;
    if (!listing) return false;
    state.browseDirectory = opened->path;
    shownBefore = opened->path;
    const kit::Text footer = footerFor(files, opened->path, listing->leftOut);
    std::vector<kit::Text> lines = displayLines(*listing, maxWidth, footer.size());
    std::uint16_t choice = 0;
    if (!pickList(kit, windowColumn(x, lines), y, PickListColours{colours.box, colours.frame, colours.select},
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
