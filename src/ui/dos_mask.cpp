/*
 * Tests a name in up to two passes: against the whole mask, then, for a name without a dot,
 * against the mask less its final ".*".
 */
#include "ui/dos_mask.h"

#include "kit/case866.h"

namespace ui {
namespace {

bool sameLetter(char a, char b) {
  return kit::upperCase866(static_cast<kit::Byte>(a)) == kit::upperCase866(static_cast<kit::Byte>(b));
}

// Greedy wildcard match with one backtrack point: linear in practice and no
// recursion, whatever the mask.
bool wildcardMatch(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || sameLetter(mask[m], name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      // Lets the last star take one more character and retries the mask after it: for "a.b.c"
      // under "*.c" the first dot matches but b fails against c, so the star grows until it holds
      // "a.b".
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Trailing stars may stand for nothing; anything else left over means the name ended too soon.
  return m == mask.size();
}

}  // namespace

bool matchesMask(std::string_view name, std::string_view mask) {
  if (wildcardMatch(name, mask)) return true;
  if (mask.ends_with(".*") && name.find('.') == std::string_view::npos)
    return wildcardMatch(name, mask.substr(0, mask.size() - 2));
  return false;
}

}  // namespace ui
