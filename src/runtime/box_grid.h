#pragma once
// A uniform grid of instances' collision boxes: the broad phase of the
// collision pass and of the place tests. A query visits the instances whose
// cells meet the asked box, so a test costs what the nearby instances cost,
// not every instance of the room. It only narrows the search: the callers
// still test each box they are given, so the grid never changes an answer.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/types.h"

namespace rt {

class Instance;

class BoxGrid {
  public:
    // `slot` names which of an instance's two grid entries this grid uses
    // (its kind's grid, or the solids' grid). `cell` is the cell's side in
    // pixels; the cells cover `width` × `height` and a quarter of it more on
    // every side, where walls stand, and boxes beyond that fall into the
    // border cells.
    BoxGrid(int slot, double cell, double width, double height);

    // Puts the instance where its box is now, or takes it out when it has none.
    void place(Instance& in);
    void remove(Instance& in);

    // The cells a box meets.
    struct Cells {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool operator==(const Cells&) const = default;
        bool meets(const Cells& o) const {
            return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
        }
        bool holds(const Cells& o) const {
            return x0 <= o.x0 && o.x1 <= x1 && y0 <= o.y0 && o.y1 <= y1;
        }
        bool holds(int cx, int cy) const { return x0 <= cx && cx <= x1 && y0 <= cy && cy <= y1; }
        Cells joined(const Cells& o) const {
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
    };
    Cells cellsOf(const Rect& r) const {
        return {column(r.left), row(r.top), column(r.right), row(r.bottom)};
    }

    // Calls f(Instance&) once for each instance in a cell that `r` meets.
    template <class F> void query(const Rect& r, F&& f) { query(cellsOf(r), std::forward<F>(f)); }

    // Calls f(Instance&) once for each instance in the cells `c` made from
    // `fromSerial` on, in the order they were made. Each cell keeps its
    // instances in that order, so a box within a few cells merges them
    // without sorting.
    template <class F> void queryInOrder(const Cells& c, std::uint64_t fromSerial, F&& f) {
        constexpr int kMerged = 4;
        const Slot* at[kMerged];
        const Slot* end[kMerged];
        int lists = 0;
        for (int cy = c.y0; cy <= c.y1; ++cy) {
            for (int cx = c.x0; cx <= c.x1; ++cx) {
                const auto cell = static_cast<std::size_t>(cy * cols_ + cx);
                if (!occupied(cell)) continue;
                const std::vector<Slot>& slots = cells_[cell];
                const Slot* first = firstFrom(slots, fromSerial);
                if (first == slots.data() + slots.size()) continue;
                if (lists == kMerged) return queryBySorting(c, fromSerial, f);
                at[lists] = first;
                end[lists] = slots.data() + slots.size();
                ++lists;
            }
        }
        auto visit = [&](const Slot& slot) { f(*entries_[static_cast<std::size_t>(slot.id)].who); };
        if (lists == 1) {
            for (const Slot* p = at[0]; p != end[0]; ++p) visit(*p);
            return;
        }
        // A box in several cells is in each of their lists: it comes once.
        if (lists == 2) {
            const Slot *a = at[0], *b = at[1];
            while (a != end[0] && b != end[1]) {
                if (a->serial < b->serial) {
                    visit(*a++);
                } else {
                    if (a->serial == b->serial) ++a;
                    visit(*b++);
                }
            }
            for (; a != end[0]; ++a) visit(*a);
            for (; b != end[1]; ++b) visit(*b);
            return;
        }
        std::uint64_t last = 0;
        for (;;) {
            int best = -1;
            for (int i = 0; i < lists; ++i)
                if (at[i] != end[i] && (best < 0 || at[i]->serial < at[best]->serial)) best = i;
            if (best < 0) return;
            const Slot& slot = *at[best]++;
            if (slot.serial == last) continue;
            last = slot.serial;
            visit(slot);
        }
    }

    // Whether any instance is in the cells.
    bool anyIn(const Cells& c) const {
        // A small box meets one to four cells, which ones at random: the four
        // corners' cells, looked at without a branch for each, cost no guess.
        if (c.x1 - c.x0 <= 1 && c.y1 - c.y0 <= 1) {
            const auto a = static_cast<std::size_t>(c.y0 * cols_),
                       b = static_cast<std::size_t>(c.y1 * cols_);
            const auto x0 = static_cast<std::size_t>(c.x0), x1 = static_cast<std::size_t>(c.x1);
            return (occupied(a + x0) | occupied(a + x1) | occupied(b + x0) | occupied(b + x1)) != 0;
        }
        for (int cy = c.y0; cy <= c.y1; ++cy)
            for (int cx = c.x0; cx <= c.x1; ++cx)
                if (occupied(static_cast<std::size_t>(cy * cols_ + cx))) return true;
        return false;
    }

    // Calls f(Instance&) once for each instance in a cell of `c` outside `known`.
    template <class F> void queryOutside(const Cells& c, const Cells& known, F&& f) {
        ++stamp_;
        for (int cy = c.y0; cy <= c.y1; ++cy) {
            for (int cx = c.x0; cx <= c.x1; ++cx) {
                const auto cell = static_cast<std::size_t>(cy * cols_ + cx);
                if (known.holds(cx, cy) || !occupied(cell)) continue;
                for (const Slot& slot : cells_[cell]) {
                    Entry& e = entries_[static_cast<std::size_t>(slot.id)];
                    if (e.stamp == stamp_) continue;
                    e.stamp = stamp_;
                    f(*e.who);
                }
            }
        }
    }

    // The instances that have come into the watched cells since they were
    // named (some more than once): until one does, what those cells held
    // when they were asked is all they hold, moves within them aside.
    void watch(const Cells& c) {
        watched_ = c;
        entrants_.clear();
    }
    void unwatch() {
        watched_ = Cells{};
        entrants_.clear();
    }
    const std::vector<Instance*>& entrants() const { return entrants_; }

    // A cell side that suits boxes of this size.
    static double cellFor(double meanSide);

  private:
    // An instance's entry in a cell, with the serial that orders the cell.
    struct Slot {
        std::uint64_t serial;
        int id;
    };
    std::uint64_t occupied(std::size_t cell) const {
        return occupied_[cell >> 6] >> (cell & 63) & 1;
    }
    static const Slot* firstFrom(const std::vector<Slot>& slots, std::uint64_t serial);
    // The same as queryInOrder, for a box over many cells.
    template <class F> void queryBySorting(const Cells& c, std::uint64_t fromSerial, F&& f) {
        sorted_.clear();
        query(c, [&](Instance& in) {
            const std::uint64_t serial = serialOf(in);
            if (serial >= fromSerial) sorted_.push_back({serial, gridSlotOf(in)});
        });
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const Slot& a, const Slot& b) { return a.serial < b.serial; });
        for (const Slot& slot : sorted_) f(*entries_[static_cast<std::size_t>(slot.id)].who);
    }
    template <class F> void query(const Cells& c, F&& f) {
        ++stamp_;
        for (int cy = c.y0; cy <= c.y1; ++cy) {
            for (int cx = c.x0; cx <= c.x1; ++cx) {
                const auto cell = static_cast<std::size_t>(cy * cols_ + cx);
                // Most cells are empty: a bit each says so without reading the cell.
                if (!occupied(cell)) continue;
                for (const Slot& slot : cells_[cell]) {
                    Entry& e = entries_[static_cast<std::size_t>(slot.id)];
                    if (e.stamp == stamp_) continue;
                    e.stamp = stamp_;
                    f(*e.who);
                }
            }
        }
    }
    static std::uint64_t serialOf(const Instance& in);
    int gridSlotOf(const Instance& in) const;
    struct Entry {
        Instance* who = nullptr;
        Cells cells;
        std::uint64_t stamp = 0;
    };
    int column(double v) const { return index(v + marginX_, cols_); }
    int row(double v) const { return index(v + marginY_, rows_); }
    int index(double v, int count) const {
        // Not-a-number falls into the first cell; no box overlaps it anyway.
        // Past the clamps the value is positive, where truncation is floor.
        const double c = v * inverseCell_;
        if (!(c > 0)) return 0;
        if (c >= count - 1) return count - 1;
        return static_cast<int>(c);
    }
    void link(int id, const Cells& c, const Cells& except);
    void unlink(int id, const Cells& c, const Cells& except);

    int slot_;
    double inverseCell_;
    double marginX_, marginY_;
    int cols_, rows_;
    std::vector<std::vector<Slot>> cells_; // each in serial order
    std::vector<std::uint64_t> occupied_;  // a bit for each cell with entries
    std::vector<Entry> entries_;
    std::vector<int> free_;
    std::vector<Slot> sorted_;
    std::uint64_t stamp_ = 0;
    Cells watched_; // none
    std::vector<Instance*> entrants_;
};

} // namespace rt
