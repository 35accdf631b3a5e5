#pragma once
// A uniform grid of instances' collision boxes: the broad phase of the
// collision pass and of the place tests. A query visits the instances whose
// cells meet the asked box, so a test costs what the nearby instances cost,
// not every instance of the room. It only narrows the search: the callers
// still test each box they are given, so the grid never changes an answer.

#include <cstdint>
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

    // Calls f(Instance&) once for each instance in a cell that `r` meets.
    template <class F> void query(const Rect& r, F&& f) {
        const Cells c = cellsOf(r);
        ++stamp_;
        for (int cy = c.y0; cy <= c.y1; ++cy) {
            for (int cx = c.x0; cx <= c.x1; ++cx) {
                const auto cell = static_cast<std::size_t>(cy * cols_ + cx);
                // Most cells are empty: a bit each says so without reading the cell.
                if (!(occupied_[cell >> 6] >> (cell & 63) & 1)) continue;
                for (const int id : cells_[cell]) {
                    Entry& e = entries_[static_cast<std::size_t>(id)];
                    if (e.stamp == stamp_) continue;
                    e.stamp = stamp_;
                    f(*e.who);
                }
            }
        }
    }

    // A cell side that suits boxes of this size.
    static double cellFor(double meanSide);

  private:
    struct Cells {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool operator==(const Cells&) const = default;
    };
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
    Cells cellsOf(const Rect& r) const {
        return {column(r.left), row(r.top), column(r.right), row(r.bottom)};
    }
    void link(int id);
    void unlink(int id);

    int slot_;
    double inverseCell_;
    double marginX_, marginY_;
    int cols_, rows_;
    std::vector<std::vector<int>> cells_;
    std::vector<std::uint64_t> occupied_; // a bit for each cell with entries
    std::vector<Entry> entries_;
    std::vector<int> free_;
    std::uint64_t stamp_ = 0;
};

} // namespace rt
