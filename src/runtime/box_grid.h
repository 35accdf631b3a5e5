#pragma once
// A uniform grid of instances' collision boxes: the broad phase of the
// collision pass and of the place tests. A query visits the instances whose
// cells meet the asked box, so a test costs what the nearby instances cost,
// not every instance of the room. It only narrows the search: each box it
// names is still tested as it stands, so the grid never changes an answer.
// It keeps every instance's box beside its entry, where a test reads it
// without touching the instance.

#include <algorithm>
#include <bit>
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
    template <class F> void query(const Rect& r, F&& f) {
        query(cellsOf(r), [&](Instance& in, int) { f(in); });
    }

    // An instance as the grid holds it: enough to order it and to find the
    // box the grid keeps for it without reading the instance.
    struct Member {
        Instance* who;
        std::uint64_t serial;
        int id;
    };

    // Calls f(Instance&) once for each instance in the cells `c` made from
    // `fromSerial` on, in the order they were made.
    template <class F> void queryInOrder(const Cells& c, std::uint64_t fromSerial, F&& f) {
        std::vector<Member> found;
        members(c, fromSerial, found);
        for (const Member& m : found) f(*m.who);
    }
    // The same into `out`, in place of what it held. Each cell keeps its
    // instances in that order, so a box within a few cells merges them
    // without sorting.
    void members(const Cells& c, std::uint64_t fromSerial, std::vector<Member>& out);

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

    // Calls f(const Member&) once for each instance in a cell of `c` outside `known`.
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
                    f(slot);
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
    const std::vector<Member>& entrants() const { return entrants_; }

    // The box of an entry as it stood when the instance was last placed: its
    // box now, once the grid is up to date. An instance leaves the grid when
    // it loses its box or is destroyed, and its entry may then go to another:
    // while `freed()` stays as it was, every member got since names its own
    // entry still.
    const Rect& boxOf(const Member& m) const { return boxes_[static_cast<std::size_t>(m.id)]; }
    std::uint64_t freed() const { return freed_; }
    // The first of the members from `first` to `last` whose box overlaps `r`
    // (`last` when none does), as Rect::overlaps tells. Whether a box
    // overlaps follows no pattern a branch could guess, so four are asked at
    // once and only whether any of them does decides the way on.
    const Member* firstOverlapping(const Member* first, const Member* last, const Rect& r) const {
        auto overlaps = [&](const Member& m) -> unsigned {
            const Rect& b = boxes_[static_cast<std::size_t>(m.id)];
            return unsigned(r.left < b.right) & unsigned(b.left < r.right) &
                   unsigned(r.top < b.bottom) & unsigned(b.top < r.bottom);
        };
        for (; last - first >= 4; first += 4) {
            const unsigned any = overlaps(first[0]) | overlaps(first[1]) << 1 |
                                 overlaps(first[2]) << 2 | overlaps(first[3]) << 3;
            if (any) return first + std::countr_zero(any);
        }
        for (; first != last; ++first)
            if (overlaps(*first)) return first;
        return last;
    }
    bool stillHolds(const Member& m) const {
        return entries_[static_cast<std::size_t>(m.id)].who == m.who;
    }

    // Calls f(Instance&, const Rect& box) once for each instance in a cell
    // that `r` meets, with the box the grid keeps for it.
    template <class F> void queryBoxes(const Rect& r, F&& f) {
        query(cellsOf(r),
              [&](Instance& in, int id) { f(in, boxes_[static_cast<std::size_t>(id)]); });
    }

    // A cell side that suits boxes of this size.
    static double cellFor(double meanSide);

  private:
    // An instance's entry in a cell, with the serial that orders the cell.
    using Slot = Member;
    std::uint64_t occupied(std::size_t cell) const {
        return occupied_[cell >> 6] >> (cell & 63) & 1;
    }
    static const Slot* firstFrom(const std::vector<Slot>& slots, std::uint64_t serial);
    // The same as members(), for a box over many cells.
    void membersBySorting(const Cells& c, std::uint64_t fromSerial, std::vector<Member>& out);
    // Two lists in serial order into one, each serial once.
    static Slot* mergeRuns(const Slot* a, const Slot* aEnd, const Slot* b, const Slot* bEnd,
                           Slot* out);
    // Calls f(Instance&, int id).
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
                    f(*e.who, slot.id);
                }
            }
        }
    }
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
    std::vector<Rect> boxes_; // each entry's box, apart: all a box test reads
    std::vector<int> free_;
    std::uint64_t freed_ = 0;   // entries let go
    std::vector<Slot> runs_[2]; // the merges of two lists each, for three or four
    std::uint64_t stamp_ = 0;
    Cells watched_; // none
    std::vector<Member> entrants_;
};

} // namespace rt
