// The menu unit: pull-down menus of horizontal and vertical levels, with
// items bound to strings that are read whenever they are drawn.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "kit/keyboard.h"
#include "kit/screen.h"
#include "kit/types.h"

namespace kit {

namespace menu {
struct Item;
}

using MenuCode = std::int32_t;
using MenuHandle = int;
inline constexpr MenuHandle NoMenu = 0;
using MenuExitKeys = std::bitset<256>;  // one bit per MenuKey value

enum class MenuOrientation { Vertical = 0, Horizontal = 1 };

// Six attributes in the kit's order.
struct MenuColours {
  Byte frame = 7, header = 7, item = 7, selected = 0x70, selectChar = 7, help = 7;
};

class Menus {
 public:
  Menus(Screen& screen, Keyboard& keyboard, Memory& memory);
  ~Menus();
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  MenuHandle create(const MenuExitKeys& exitKeys);
  // The first call makes the top level; each later one the submenu of the
  // item added last on the current level, which becomes current.
  void levelBegin(MenuHandle menu, int left, int top, int helpRow, MenuOrientation orientation,
                  const FrameChars& frame, const MenuColours& colours, std::string_view header);
  void itemAdd(MenuHandle menu, std::string_view text, int position, int selectPosition,
               MenuCode code, std::string_view help);
  // The item shows *text whenever it is drawn; text must outlive the menu.
  void itemAddBound(MenuHandle menu, const Text* text, int position, int selectPosition,
                    MenuCode code, const Text* help);
  void levelEnd(MenuHandle menu);
  void reset(MenuHandle menu);
  // Runs a choice; key receives the MenuKey that ended it.
  MenuCode choose(MenuHandle menu, Byte& key);
  void erase(MenuHandle menu, bool resetItems);
  void destroy(MenuHandle menu);

  bool isShown(MenuHandle menu) const;
  // Set once the memory service refused a request; every operation then
  // does nothing and choose returns 0.
  bool failed() const { return failed_; }

 private:
  struct Menu;
  Menu* find(MenuHandle menu) const;
  bool reserve(std::size_t bytes);
  void addItem(MenuHandle menu, menu::Item item, std::size_t bytes);
  bool openLevel(Menu& m, int level);
  void closeDeepest(Menu& m);
  void closeAll(Menu& m);
  bool openSubmenuOfCurrent(Menu& m);
  bool moveAcrossBar(Menu& m, int step);
  bool handleMove(Menu& m, Byte scanCode);

  Screen& screen_;
  Keyboard& keyboard_;
  Memory& memory_;
  std::map<MenuHandle, std::unique_ptr<Menu>> menus_;
  MenuHandle nextHandle_ = 1;
  bool failed_ = false;
};

}  // namespace kit
