#pragma once
// The run's trace: JSON lines, one event an object, each with "frame" and
// "event" first. Tests, replays and bug reports read it; its events are a
// public interface, so they are only ever added to.

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

using TraceEvent = nlohmann::ordered_json;

class Trace {
  public:
    // Writes to `out` (not owned). withText adds the "text" events.
    Trace(std::FILE* out, bool withText) : out_(out), text_(withText) {}
    bool withText() const { return text_; }
    // Every this many frames a "positions" event lists each instance's kind
    // and place, so that a test or a bug report can follow the ball and the
    // cats; 0 writes none.
    void setPositionsEvery(long frames) { positionsEvery_ = frames > 0 ? frames : 0; }
    bool positionsDue(long frame) const {
        return positionsEvery_ > 0 && frame % positionsEvery_ == 0;
    }
    TraceEvent event(long frame, const char* name) const {
        TraceEvent e;
        e["frame"] = frame;
        e["event"] = name;
        return e;
    }
    void write(const TraceEvent& e);
    void flush();
    // The errno of the first write that failed, 0 while every one went through.
    int writeError() const { return error_; }

  private:
    std::FILE* out_;
    bool text_;
    long positionsEvery_ = 0;
    std::string line_;
    int error_ = 0;
};

} // namespace rt
