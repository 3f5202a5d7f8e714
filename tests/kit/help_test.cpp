// F1 help in the kit: F1 goes to the help of the innermost place the
// program named and never to the reader; a general place keeps its caller's;
// without a place or a help to show, F1 is a key like any other.
#include "kit/help.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/headless/headless_kit.h"

namespace kit {
namespace {

constexpr KeyWord A = makeKey(0x1E, 'a');

struct Case {
  const char* name;
  std::vector<std::pair<const char*, bool>> places;  // outermost first; true: general
  bool showSet;
  std::optional<std::string> shown;  // the place whose help F1 showed
};

TEST(Help, F1GoesToTheHelpOfTheInnermostPlaceAndNeverToTheReader) {
  const Case cases[] = {
      {"no place", {}, true, std::nullopt},
      {"no help to show", {{"menu", false}}, false, std::nullopt},
      {"one place", {{"menu", false}}, true, "menu"},
      {"the innermost", {{"chooser", false}, {"listing", false}}, true, "listing"},
      {"a general place keeps its caller's", {{"listing", false}, {"list", true}}, true, "listing"},
      {"a general place alone", {{"list", true}}, true, "list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::HeadlessKit hk;
    std::vector<std::string> shown;
    std::vector<KeyWord> closedBy;
    if (c.showSet) {
      hk.kit.help.setShow([&](std::string_view place) {
        shown.emplace_back(place);
        closedBy.push_back(hk.kit.keyboard.waitKey());  // F1 again closes it, as any key
      });
    }
    std::vector<std::unique_ptr<Help::Place>> scopes;
    for (const auto& [name, general] : c.places) scopes.push_back(std::make_unique<Help::Place>(hk.kit.help, name, general));
    hk.backend.key(key::F1).key(key::F1).key(A);
    const KeyWord read = hk.kit.keyboard.waitKey();
    if (c.shown) {
      EXPECT_EQ(shown, std::vector<std::string>{*c.shown});
      EXPECT_EQ(closedBy, std::vector<KeyWord>{key::F1});
      EXPECT_EQ(read, A);
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(read, key::F1);
    }
  }
}

}  // namespace
}  // namespace kit
