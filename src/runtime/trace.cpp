/*
 * Serialises events to the stream as lines, keeping the first write or flush error.
 */
#include "runtime/trace.h"

#include <cerrno>

namespace rt {

void Trace::write(const TraceEvent& e) {
    // Invalid UTF-8 becomes U+FFFD here; the default handler would throw.
    line_ = e.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line_ += '\n';
    errno = 0;
    if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size() && error_ == 0)
        error_ = errno ? errno : EIO;
}

void Trace::flush() {
    errno = 0;
    if (std::fflush(out_) != 0 && error_ == 0) error_ = errno ? errno : EIO;
}

} // namespace rt
