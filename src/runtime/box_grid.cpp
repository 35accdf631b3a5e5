#include "runtime/box_grid.h"

#include <algorithm>
#include <cmath>

#include "runtime/instance.h"

namespace rt {
namespace {
int cellCount(double extent, double cell) {
    // A cell beyond each side for the boxes that stand out of the room; at
    // most 256 a side, so that a huge room cannot ask for a huge grid.
    const double n = std::ceil(std::max(extent, 1.0) / cell) + 1;
    return static_cast<int>(std::clamp(n, 1.0, 256.0));
}
} // namespace

double BoxGrid::cellFor(double meanSide) {
    // Twice a typical box: most boxes meet one to four cells.
    if (!(meanSide > 0)) return 64;
    return std::clamp(2 * meanSide, 16.0, 256.0);
}

BoxGrid::BoxGrid(int slot, double cell, double width, double height)
    : slot_(slot), inverseCell_(1 / cell), marginX_(std::max(width, 1.0) / 4),
      marginY_(std::max(height, 1.0) / 4), cols_(cellCount(width * 1.5, cell)),
      rows_(cellCount(height * 1.5, cell)),
      cells_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)),
      occupied_((cells_.size() + 63) / 64, 0) {}

std::uint64_t BoxGrid::serialOf(const Instance& in) {
    return in.serial_;
}

int BoxGrid::gridSlotOf(const Instance& in) const {
    return in.gridSlot_[slot_];
}

const BoxGrid::Slot* BoxGrid::firstFrom(const std::vector<Slot>& slots, std::uint64_t serial) {
    const Slot* begin = slots.data();
    const Slot* end = begin + slots.size();
    if (begin == end || begin->serial >= serial) return begin;
    return std::lower_bound(begin, end, serial,
                            [](const Slot& s, std::uint64_t v) { return s.serial < v; });
}

// Links the entry into the cells of `c` that `except` does not hold.
void BoxGrid::link(int id, const Cells& c, const Cells& except) {
    const Entry& e = entries_[static_cast<std::size_t>(id)];
    if (c.meets(watched_)) entrants_.push_back(e.who);
    const Slot slot{e.who->serial_, id};
    for (int cy = c.y0; cy <= c.y1; ++cy)
        for (int cx = c.x0; cx <= c.x1; ++cx) {
            if (except.holds(cx, cy)) continue;
            const auto cell = static_cast<std::size_t>(cy * cols_ + cx);
            std::vector<Slot>& slots = cells_[cell];
            // Instances mostly come in the order they were made: at the end.
            if (slots.empty() || slots.back().serial < slot.serial)
                slots.push_back(slot);
            else
                slots.insert(slots.begin() + (firstFrom(slots, slot.serial) - slots.data()), slot);
            occupied_[cell >> 6] |= std::uint64_t{1} << (cell & 63);
        }
}

// Takes the entry out of the cells of `c` that `except` does not hold.
void BoxGrid::unlink(int id, const Cells& c, const Cells& except) {
    const std::uint64_t serial = entries_[static_cast<std::size_t>(id)].who->serial_;
    for (int cy = c.y0; cy <= c.y1; ++cy) {
        for (int cx = c.x0; cx <= c.x1; ++cx) {
            if (except.holds(cx, cy)) continue;
            const auto at = static_cast<std::size_t>(cy * cols_ + cx);
            std::vector<Slot>& cell = cells_[at];
            const Slot* it = firstFrom(cell, serial);
            if (it == cell.data() + cell.size() || it->serial != serial) continue;
            cell.erase(cell.begin() + (it - cell.data())); // keeps the cell in order
            if (cell.empty()) occupied_[at >> 6] &= ~(std::uint64_t{1} << (at & 63));
        }
    }
}

void BoxGrid::place(Instance& in) {
    if (!in.hasBox()) {
        remove(in);
        return;
    }
    const Cells cells = cellsOf(in.box());
    int& id = in.gridSlot_[slot_];
    if (id >= 0) {
        Entry& e = entries_[static_cast<std::size_t>(id)];
        if (e.cells == cells) return;
        // A small move leaves most of its cells as they were.
        const Cells old = e.cells;
        unlink(id, old, cells);
        e.cells = cells;
        link(id, cells, old);
        return;
    }
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<int>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[static_cast<std::size_t>(id)];
    e.who = &in;
    e.cells = cells;
    link(id, cells, Cells{});
}

void BoxGrid::remove(Instance& in) {
    int& id = in.gridSlot_[slot_];
    if (id < 0) return;
    unlink(id, entries_[static_cast<std::size_t>(id)].cells, Cells{});
    entries_[static_cast<std::size_t>(id)].who = nullptr;
    free_.push_back(id);
    id = -1;
}

} // namespace rt
