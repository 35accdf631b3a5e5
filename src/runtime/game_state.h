#pragma once
// The game's own state beside the world: its globals, numbers that outlive a
// room. The runtime owns it with the world and knows only how to list it.

#include <functional>

namespace rt {

class GameState {
  public:
    virtual ~GameState() = default;
    // Each global by name, for the trace's end.
    virtual void forEachGlobal(const std::function<void(const char*, double)>& f) const = 0;
};

} // namespace rt
