/*
 * Hands out kind ids as indexes into one growing list of names, so an id stays valid because no
 * name is removed.
 */
#include "runtime/kind.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace rt {
namespace {
// Built on first use, so kinds registered during static initialisation find it ready.
std::vector<std::string>& names() {
    static std::vector<std::string> n;
    return n;
}
} // namespace

KindId registerKind(std::string name) {
    names().push_back(std::move(name));
    return static_cast<KindId>(names().size() - 1);
}

// The reference points into the list, and a later registration may move it.
const std::string& kindName(KindId id) {
    static const std::string unknown = "?";
    if (id < 0 || id >= kindCount()) return unknown;
    return names()[static_cast<std::size_t>(id)];
}

int kindCount() {
    return static_cast<int>(names().size());
}

std::string kindNameFromType(const std::type_info& type) {
    int status = 0;
    // The demangled text is allocated with malloc, so free must release it.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // The game names kinds without their namespace: "game::objMouse" is objMouse.
    if (const auto colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

} // namespace rt
