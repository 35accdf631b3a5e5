#include "runtime/trace.h"

namespace rt {

void Trace::write(const TraceEvent& e) {
    line_ = e.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), out_);
}

void Trace::flush() {
    std::fflush(out_);
}

} // namespace rt
