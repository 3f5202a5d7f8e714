/*
 * Draws the watched runs on a full text screen and answers keys and the mouse, all on the caller's
 * thread. Each pass of WatchScreen::run() moves the feed's news into the board, takes fresh sorted
 * lines from it, puts the selection back on its run, redraws everything and then waits briefly for
 * one event. Event handlers change only the mode, order, selection and scroll position; the next
 * pass shows the effect. The selection is held both as a run id, which survives sorting, and as an
 * index into the current lines, and the two must be kept in step.
 */
#include "watch/watch_screen.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "kit/cp866.h"
#include "show_text.h"

namespace tstres::watch {
namespace {

using kit::Byte;
using kit::Text;

// The program's own colours as its settings have them by default.
constexpr Byte BodyAttr = 0x07, SelectAttr = 0x70, FrameAttr = 0x07, HeaderAttr = 0x07;
// A stuck run has its own selected colour, so that it still stands out under the selection.
constexpr Byte StuckAttr = 0x0C, StuckSelectAttr = 0x74, AlarmAttr = 0x8F;
constexpr int FirstLineRow = 4, LastLineRow = 23, FooterRow = 24;
// 23 - 4 + 1 = 20 lines; this is also how far PgUp and PgDn move in the list.
constexpr int LinesShown = LastLineRow - FirstLineRow + 1;
// A constant expression, because handleList uses it as a case label.
constexpr kit::KeyWord F2 = kit::makeKey(0x3C, 0);

enum class Mode { List, Detail, Help };

// CP866 takes one byte per character, so after this conversion size() counts screen cells. fit()
// and right() depend on that; cutting UTF-8 by bytes would break the columns and could split a
// letter.
Text cp(const std::string& utf8) { return kit::cp866::fromUtf8(utf8); }

// Cut or padded to exactly width cells.
Text fit(Text text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

Text right(const Text& text, int width) {
  // Text that fills the column or overflows it is cut at its right end. The test also keeps the
  // unsigned subtraction below from wrapping round.
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<std::size_t>(width));
  return Text(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// "12:05": minutes and seconds (minutes past 999 are shown as 999).
Text minutesSeconds(std::int64_t cs) {
  const std::int64_t s = cs / 100;
  char buf[48];
  // 72599 hundredths give 725 s, hence "12:05". With minutes held at 999 the longest text is
  // "999:59", which just fills the six-cell columns.
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(std::min<std::int64_t>(s / 60, 999)),
                static_cast<long long>(s % 60));
  return buf;
}

// The time of day of a moment, in its own offset: "10:05" or "10:05:03".
Text timeOfDay(const results::Timestamp& t, bool seconds) {
  const std::int64_t local = t.unixCs / 100 + std::int64_t{t.utcOffsetMinutes} * 60;
  // The second remainder brings moments before 1970 into 0..86399 as well. With an offset of 180
  // minutes, 25500 s becomes 36300, shown as "10:05".
  const std::int64_t day = ((local % 86400) + 86400) % 86400;
  char buf[48];
  if (seconds)
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(day / 3600),
                  static_cast<long long>(day / 60 % 60), static_cast<long long>(day % 60));
  else
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(day / 3600),
                  static_cast<long long>(day / 60 % 60));
  return buf;
}

// No ending means the run is still in progress. The words must fit the eight cells lineText gives
// them.
Text endingText(const std::optional<results::Ending>& e) {
  if (!e) return cp("идёт");
  switch (*e) {
    case results::Ending::End: return cp("конец");
    case results::Ending::TimeLimit: return cp("время");
    case results::Ending::Interrupted: return cp("прерван");
  }
  return {};
}

Text orderText(Order o) {
  switch (o) {
    case Order::ByName: return cp("по имени");
    case Order::ByStart: return cp("по началу");
    case Order::ByState: return cp("по состоянию");
  }
  return {};
}

// Columns: name 16, test 14, start 6, question 4, answers 4, elapsed 6,
// left 6, quiet 6, ending 8, one blank between each.
Text lineText(const RunLine& l) {
  // The widths add up to 70 and the eight blanks make 78, which fills columns 2 to 79 inside the
  // frame. The heading in draw() is spaced by hand to match, so change both together.
  Text t = fit(cp(l.name), 16) + ' ' + fit(cp(l.test), 14) + ' ' + fit(timeOfDay(l.started, false), 6) + ' ';
  // Question 0 stands for "no answer yet" and is shown as a dash.
  t += right(l.question ? std::to_string(l.question) : "-", 4) + ' ' + right(std::to_string(l.answers), 4) + ' ';
  // Time left and quiet time stay blank when the board gave none: for ended runs, and for time
  // left also when there is no limit.
  t += right(minutesSeconds(l.elapsedCs), 6) + ' ' + right(l.leftCs ? minutesSeconds(*l.leftCs) : "", 6) + ' ';
  t += right(l.quietCs ? minutesSeconds(*l.quietCs) : "", 6) + ' ' + fit(endingText(l.ending), 8);
  return t;
}

// Once set, read stays set, so the "reading" notice shows only until the first read ends;
// connected follows the latest read.
struct Status {
  bool read = false;       // a read has ended since the start
  bool connected = false;
};

class WatchScreen {
 public:
  WatchScreen(kit::Kit& kit, Feed& feed, const WatchSetup& setup, const std::function<results::Timestamp()>& now)
      : kit_(kit), screen_(kit.screen), feed_(feed), setup_(setup), now_(now), board_(setup.stuckAfterCs) {}

  // The order of steps matters: the event is handled against the same lines_ and top_ that were
  // just drawn, so a click lands on the line the user saw. One timestamp serves both the run
  // figures and the clock in the corner.
  void run() {
    screen_.cursorHidden();
    for (;;) {
      takeNews();
      const results::Timestamp t = now_();
      lines_ = board_.lines(order_, t.unixCs);
      placeSelection();
      draw(t);
      const auto e = kit_.keyboard.waitEventFor(setup_.refreshMs);
      // A wait that runs out still leads to a redraw, so the times move on without keys or news.
      if (!e) continue;
      // Tested ahead of handle(), so Alt+X leaves from the list, the answers and the help alike.
      if (!e->mouse && e->key == kit::key::AltX) return;
      handle(*e);
    }
  }

 private:
  void takeNews() {
    FeedNews news = feed_.take();
    for (const results::RunRecord& r : news.changed) board_.update(r);
    // Between reads the news says nothing new about the connection, so the old status stands. A
    // failed read brings no runs, and the board goes on showing what it last knew.
    if (news.reads) status_ = {true, news.connected};
  }

  // The selection stays on its run when lines move about.
  void placeSelection() {
    // If no line has the selected id, as before the first runs arrive, the old index is kept
    // within the list and its run becomes the selected one.
    const auto it = std::find_if(lines_.begin(), lines_.end(), [&](const RunLine& l) { return l.runId == selected_; });
    current_ = it == lines_.end() ? std::min(current_, std::max(0, static_cast<int>(lines_.size()) - 1))
                                  : static_cast<int>(it - lines_.begin());
    if (!lines_.empty()) selected_ = lines_[static_cast<std::size_t>(current_)].runId;
    top_ = std::clamp(top_, std::max(0, current_ - LinesShown + 1), current_);
  }

  void clear() {
    screen_.setWindow(kit::FullScreen);
    screen_.setCurrentAttr(BodyAttr);
    screen_.clearWindow();
  }

  void draw(const results::Timestamp& t) {
    clear();
    // Help lies over another view, so the view it was opened from is drawn first.
    const Mode under = mode_ == Mode::Help ? helpFrom_ : mode_;
    if (under == Mode::Detail && board_.find(selected_)) return drawDetail();
    screen_.drawBox(1, 1, kit::ScreenWidth, kit::ScreenHeight, FrameAttr, HeaderAttr,
                    cp(" Наблюдение: " + setup_.title + " "));
    drawCounts(t);
    screen_.writeAt(cp("Имя              Тест           Начало Вопр Отв. Прошло Остал.   Тихо Итог"), 3, 2, HeaderAttr);
    for (int i = 0; i < LinesShown; ++i) {
      const int index = top_ + i;
      if (index >= static_cast<int>(lines_.size())) break;
      const RunLine& l = lines_[static_cast<std::size_t>(index)];
      const bool chosen = index == current_;
      const Byte attr = l.stuck ? (chosen ? StuckSelectAttr : StuckAttr) : (chosen ? SelectAttr : BodyAttr);
      screen_.writeAt(fit(lineText(l), 78), FirstLineRow + i, 2, attr);
    }
    // Held back until a read has ended, since an empty board before that says nothing about the
    // store.
    if (lines_.empty() && status_.read) screen_.writeAt(cp("Запусков пока нет"), FirstLineRow, 3, BodyAttr);
    screen_.writeAt(fit(cp(" Enter ответы  F2 порядок: ") + orderText(order_) + cp("  F1 клавиши  Alt+X выход"), 78),
                    FooterRow, 2, HeaderAttr);
    if (mode_ == Mode::Help) drawHelp();
  }

  void drawCounts(const results::Timestamp& t) {
    const Counts c = board_.counts();
    const Text counts = cp("Начато: " + std::to_string(c.started) + "  идут: " + std::to_string(c.inProgress) +
                           "  завершено: " + std::to_string(c.done) + "  прервано: " + std::to_string(c.interrupted));
    screen_.writeAt(counts, 2, 3, BodyAttr);
    // Both notices end at column 70 (57 + 14 - 1 and 54 + 17 - 1), which leaves a blank before the
    // clock in columns 72 to 79. They are written after the counts and so stay whole if the counts
    // run long.
    if (!status_.read)
      screen_.writeAt(cp("чтение базы..."), 2, 57, BodyAttr);
    else if (!status_.connected)
      screen_.writeAt(cp("нет связи с базой"), 2, 54, AlarmAttr);
    screen_.writeAt(timeOfDay(t, true), 2, 72, BodyAttr);
  }

  // Formats the selected run anew at each draw, so answers that arrive while the view is open
  // appear in it. The run must be on the board: the result of find() is used directly, and draw()
  // checks it beforehand.
  std::vector<Text> detailLines() const {
    std::ostringstream out;
    writeRun(out, *board_.find(selected_));
    std::vector<Text> rows;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
      std::string plain;
      // A tab would take one cell as a character of its own, so it becomes two blanks. Working on
      // the UTF-8 bytes is sound because a tab byte never occurs inside a longer sequence.
      for (char ch : line) plain += ch == '\t' ? std::string("  ") : std::string(1, ch);
      rows.push_back(cp(plain));
    }
    return rows;
  }

  void drawDetail() {
    const results::RunRecord& run = *board_.find(selected_);
    const std::string who = run.header.respondent.empty() ? run.header.login : run.header.respondent;
    screen_.drawBox(1, 1, kit::ScreenWidth, kit::ScreenHeight, FrameAttr, HeaderAttr, cp(" " + who + " "));
    const std::vector<Text> rows = detailLines();
    const int shown = kit::ScreenHeight - 3;
    // The scroll position is brought into range here and not where keys are handled, because the
    // number of rows may change between draws. With ten rows more than fit, anything above 10
    // becomes 10.
    detailTop_ = std::clamp(detailTop_, 0, std::max(0, static_cast<int>(rows.size()) - shown));
    for (int i = 0; i < shown && detailTop_ + i < static_cast<int>(rows.size()); ++i)
      screen_.writeAt(fit(rows[static_cast<std::size_t>(detailTop_ + i)], 78), 2 + i, 2, BodyAttr);
    screen_.writeAt(fit(cp(" Esc назад  стрелки, PgUp, PgDn листать  F1 клавиши  Alt+X выход"), 78), FooterRow, 2,
                    HeaderAttr);
    if (mode_ == Mode::Help) drawHelp();
  }

  void drawHelp() {
    static const char* const keys[] = {
        "Стрелки, PgUp, PgDn,", "Home, End     выбор запуска", "Enter, щелчок  ответы запуска",
        "Esc           назад к списку", "F2            порядок строк", "F1            эта справка",
        "Alt+X         выход",
    };
    // The box grows with the list of keys: seven entries give y2 = 17, with the text in rows 10 to
    // 16.
    const int x1 = 20, y1 = 8, x2 = 61, y2 = 8 + 2 + static_cast<int>(std::size(keys));
    // Blanks go down first so that the view underneath does not show through the box.
    for (int y = y1; y <= y2; ++y) screen_.writeAt(Text(static_cast<std::size_t>(x2 - x1 + 1), ' '), y, x1, BodyAttr);
    screen_.drawBox(x1, y1, x2, y2, FrameAttr, HeaderAttr, cp(" Клавиши "));
    for (int i = 0; i < static_cast<int>(std::size(keys)); ++i) screen_.writeAt(cp(keys[i]), y1 + 2 + i, x1 + 2, BodyAttr);
  }

  void handle(const kit::InputEvent& e) {
    // Any event closes the help and is used up by that, so a key pressed here does not also act on
    // the view below.
    if (mode_ == Mode::Help) {
      mode_ = helpFrom_;
      return;
    }
    // Mouse events carry their button in the same key field, so the mouse flag is tested before a
    // key is compared.
    if (!e.mouse && e.key == kit::key::F1) {
      helpFrom_ = mode_;
      mode_ = Mode::Help;
      return;
    }
    if (mode_ == Mode::Detail) return handleDetail(e);
    handleList(e);
  }

  void handleList(const kit::InputEvent& e) {
    // This is -1 for an empty list, which makes the bounds test below refuse every click on a line
    // row.
    const int last = static_cast<int>(lines_.size()) - 1;
    if (e.mouse) {
      // The screen row turned into a line index: with top_ 6, a click on row 9 gives 6 + 9 - 4 =
      // 11.
      const int index = top_ + e.y - FirstLineRow;
      if (e.key != kit::makeKey(kit::scan::MouseLeft, 0) || e.y < FirstLineRow || e.y > LastLineRow || index > last)
        return;
      // A click on the line already selected opens it; a click on another only selects it. The
      // comparison must come before select(), which would make the two equal.
      if (index == current_) openDetail();
      select(index);
      return;
    }
    switch (e.key) {
      case kit::key::Up: return select(current_ - 1);
      case kit::key::Down: return select(current_ + 1);
      case kit::key::PgUp: return select(current_ - LinesShown);
      case kit::key::PgDn: return select(current_ + LinesShown);
      case kit::key::Home: return select(0);
      case kit::key::End: return select(last);
      case kit::key::Enter: return openDetail();
      // Only the order changes here; the next pass sorts again and placeSelection() finds the same
      // run at its new place.
      case F2: order_ = nextOrder(order_); return;
      default: return;
    }
  }

  // Accepts an index outside the list and clamps it, so the callers can add or subtract a page
  // freely. Sets the index and the run id together.
  void select(int index) {
    if (lines_.empty()) return;
    current_ = std::clamp(index, 0, static_cast<int>(lines_.size()) - 1);
    selected_ = lines_[static_cast<std::size_t>(current_)].runId;
  }

  void openDetail() {
    // The answers view needs a selected run, and an empty list has none.
    if (lines_.empty()) return;
    mode_ = Mode::Detail;
    detailTop_ = 0;
  }

  void handleDetail(const kit::InputEvent& e) {
    // The same number of rows as drawDetail() shows, so a page moves by exactly one screenful.
    const int page = kit::ScreenHeight - 3;
    if (e.mouse) {
      if (e.key == kit::makeKey(kit::scan::MouseRight, 0)) mode_ = Mode::List;
      return;
    }
    switch (e.key) {
      case kit::key::Esc: mode_ = Mode::List; return;
      // These moves may leave the valid range for a moment; drawDetail() clamps the position
      // before the next event is read.
      case kit::key::Up: --detailTop_; return;
      case kit::key::Down: ++detailTop_; return;
      case kit::key::PgUp: detailTop_ -= page; return;
      case kit::key::PgDn: detailTop_ += page; return;
      case kit::key::Home: detailTop_ = 0; return;
      // Simply larger than any expected number of rows; the clamp in drawDetail() turns it into
      // the last page.
      case kit::key::End: detailTop_ = 1 << 20; return;
      default: return;
    }
  }

  kit::Kit& kit_;
  kit::Screen& screen_;
  Feed& feed_;
  // The setup and the clock are held by reference. The object lives only inside runWatch(), so the
  // caller's arguments outlast it, even a temporary function made for the call.
  const WatchSetup& setup_;
  const std::function<results::Timestamp()>& now_;
  Board board_;
  Status status_;
  std::vector<RunLine> lines_;
  Mode mode_ = Mode::List;
  Mode helpFrom_ = Mode::List;
  Order order_ = Order::ByName;
  std::string selected_;
  int current_ = 0;
  int top_ = 0;
  int detailTop_ = 0;
};

}  // namespace

// Returns on Alt+X; an exception thrown while waiting for a key passes through to the caller.
void runWatch(kit::Kit& kit, Feed& feed, const WatchSetup& setup, const std::function<results::Timestamp()>& now) {
  WatchScreen(kit, feed, setup, now).run();
}

}  // namespace tstres::watch
