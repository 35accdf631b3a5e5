#pragma once
// Kind identity. Every kind gets a small whole-number id on first use; its
// name is the class name, or `kName` when a family template names its members.

#include <string>
#include <string_view>
#include <typeinfo>

namespace rt {

using KindId = int;

KindId registerKind(std::string name);
const std::string& kindName(KindId id);
int kindCount();
std::string kindNameFromType(const std::type_info& type);

template <class T> KindId kindOf() {
    static const KindId id = [] {
        if constexpr (requires { T::kName; })
            return registerKind(std::string(T::kName));
        else
            return registerKind(kindNameFromType(typeid(T)));
    }();
    return id;
}

} // namespace rt
