/*
 * Files each instance's box under an entry number and lists that entry in every cell the box
 * meets. place() and remove() keep the cell lists, the occupied bits and the entry's own cells in
 * step through link() and unlink(); queries rely on all three agreeing. Lists stay sorted by
 * serial, which lets members() merge a few of them and sort only when there are more than four. A
 * moved instance must be placed again before a query can find it in its new cells.
 */
#include "runtime/box_grid.h"

#include <algorithm>
#include <cmath>

#include "runtime/instance.h"

namespace rt {
namespace {
// A width of 640 reaches here as 960; with cells of 64 that gives 15 + 1 = 16 columns. Where the
// cap cuts the count, the last column or row takes everything beyond it.
int cellCount(double extent, double cell) {
    // A cell beyond each side for the boxes that stand out of the room; at
    // most 256 a side, so that a huge room cannot ask for a huge grid.
    const double n = std::ceil(std::max(extent, 1.0) / cell) + 1;
    return static_cast<int>(std::clamp(n, 1.0, 256.0));
}
} // namespace

// The negated test sends not-a-number to 64 along with zero and negative sizes. A mean side of 20
// gives 40, one of 5 is raised to 16.
double BoxGrid::cellFor(double meanSide) {
    // Twice a typical box: most boxes meet one to four cells.
    if (!(meanSide > 0)) return 64;
    return std::clamp(2 * meanSide, 16.0, 256.0);
}

// The initializers build on each other in the order the members are declared: cells_ needs cols_
// and rows_, and occupied_ needs the size of cells_, rounded up to whole words of 64 bits.
BoxGrid::BoxGrid(int slot, double cell, double width, double height)
    : slot_(slot), inverseCell_(1 / cell), marginX_(std::max(width, 1.0) / 4),
      marginY_(std::max(height, 1.0) / 4), cols_(cellCount(width * 1.5, cell)),
      rows_(cellCount(height * 1.5, cell)),
      cells_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)),
      occupied_((cells_.size() + 63) / 64, 0) {}

// Returns the end of the list when every serial is lower. The first slot is tried before the
// search, as a low serial takes the whole list.
const BoxGrid::Slot* BoxGrid::firstFrom(const std::vector<Slot>& slots, std::uint64_t serial) {
    const Slot* begin = slots.data();
    const Slot* end = begin + slots.size();
    if (begin == end || begin->serial >= serial) return begin;
    return std::lower_bound(begin, end, serial,
                            [](const Slot& s, std::uint64_t v) { return s.serial < v; });
}

BoxGrid::Slot* BoxGrid::mergeRuns(const Slot* a, const Slot* aEnd, const Slot* b, const Slot* bEnd,
                                  Slot* out) {
    // Which list comes next follows no pattern: chosen without a branch.
    while (a != aEnd && b != bEnd) {
        const std::uint64_t sa = a->serial, sb = b->serial;
        *out++ = *(sa <= sb ? a : b);
        // On equal serials both sides step on though one slot was written, so 3, 5 and 5, 9 give
        // 3, 5, 9. This needs each input sorted and without repeats.
        a += sa <= sb;
        b += sb <= sa;
    }
    out = std::copy(a, aEnd, out);
    return std::copy(b, bEnd, out);
}

void BoxGrid::members(const Cells& c, std::uint64_t fromSerial, std::vector<Member>& out) {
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
            // Counts lists with something to give, not cells: a box over nine cells still merges
            // if at most four of them hold instances from fromSerial on.
            if (lists == kMerged) return membersBySorting(c, fromSerial, out);
            at[lists] = first;
            end[lists] = slots.data() + slots.size();
            ++lists;
        }
    }
    // A box in several cells is in each of their lists: it comes once.
    auto merge = [](std::vector<Slot>& into, const Slot* a, const Slot* aEnd, const Slot* b,
                    const Slot* bEnd) {
        // Room for both lists in full, as mergeRuns() does not check its output; the second resize
        // drops what shared serials left over.
        into.resize(static_cast<std::size_t>((aEnd - a) + (bEnd - b)));
        into.resize(
            static_cast<std::size_t>(mergeRuns(a, aEnd, b, bEnd, into.data()) - into.data()));
    };
    switch (lists) {
    case 0:
        out.clear();
        return;
    case 1:
        out.assign(at[0], end[0]);
        return;
    case 2:
        merge(out, at[0], end[0], at[1], end[1]);
        return;
    default: {
        std::vector<Slot>& first = runs_[0];
        merge(first, at[0], end[0], at[1], end[1]);
        // With three lists the third goes into the last merge straight from its cell; with four,
        // the last two are merged first. The runs_ buffers are reused by later calls.
        const Slot* second = at[2];
        const Slot* secondEnd = end[2];
        if (lists == 4) {
            merge(runs_[1], at[2], end[2], at[3], end[3]);
            second = runs_[1].data();
            secondEnd = second + runs_[1].size();
        }
        merge(out, first.data(), first.data() + first.size(), second, secondEnd);
        return;
    }
    }
}

void BoxGrid::membersBySorting(const Cells& c, std::uint64_t fromSerial, std::vector<Member>& out) {
    out.clear();
    // query() names each instance once but goes cell by cell, so the serials come out of order.
    query(c, [&](Instance& in, int id) {
        if (in.serial_ >= fromSerial) out.push_back({&in, in.serial_, id});
    });
    std::sort(out.begin(), out.end(),
              [](const Slot& a, const Slot& b) { return a.serial < b.serial; });
}

// Links the entry into the cells of `c` that `except` does not hold.
void BoxGrid::link(int id, const Cells& c, const Cells& except) {
    const Entry& e = entries_[static_cast<std::size_t>(id)];
    const Slot slot{e.who, e.who->serial_, id};
    // Noted once per call, however many cells are met, and also for an instance that moves within
    // the watched cells. With no watch set, watched_ is the empty range, which meets nothing.
    if (c.meets(watched_)) entrants_.push_back(slot);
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
            // Cell 70 is bit 6 of word 1. Queries skip a cell whose bit is clear, so a missing bit
            // would hide its instances.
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
    const Rect& box = in.box();
    const Cells cells = cellsOf(box);
    // A reference into the instance, so setting id below also tells the instance its entry; a
    // negative id means it is not in this grid.
    int& id = in.gridSlot_[slot_];
    if (id >= 0) {
        // Stored before the early return, since a box can move without leaving its cells.
        boxes_[static_cast<std::size_t>(id)] = box;
        Entry& e = entries_[static_cast<std::size_t>(id)];
        if (e.cells == cells) return;
        // A small move leaves most of its cells as they were.
        const Cells old = e.cells;
        // Going from columns 2 to 3 to columns 3 to 4 takes it out of column 2 and adds it to
        // column 4, leaving column 3 alone. The copy in old is needed because e.cells is
        // overwritten between the two calls.
        unlink(id, old, cells);
        e.cells = cells;
        link(id, cells, old);
        return;
    }
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        // entries_ and boxes_ grow together, so one id serves both. References into them are taken
        // only afterwards, as growth may move the elements.
        id = static_cast<int>(entries_.size());
        entries_.emplace_back();
        boxes_.emplace_back();
    }
    boxes_[static_cast<std::size_t>(id)] = box;
    Entry& e = entries_[static_cast<std::size_t>(id)];
    e.who = &in;
    e.cells = cells;
    link(id, cells, Cells{});
}

void BoxGrid::remove(Instance& in) {
    int& id = in.gridSlot_[slot_];
    if (id < 0) return;
    // Must come before who is cleared, because unlink() reads the serial through it to find the
    // slots.
    unlink(id, entries_[static_cast<std::size_t>(id)].cells, Cells{});
    entries_[static_cast<std::size_t>(id)].who = nullptr;
    free_.push_back(id);
    // The id may now go to another instance; the changed count tells holders of older members that
    // theirs may be stale.
    ++freed_;
    id = -1;
}

} // namespace rt
