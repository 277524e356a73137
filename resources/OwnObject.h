// The one way a pointer the host passes is taken as one of the plug-in's
// resources: only when its object is exactly of our class. A host may derive
// classes of its own from the engine's bases, and a cast of one of those to
// ours would read past its object; it counts as null.
#pragma once

#include <typeinfo>

namespace CorvaleNS {

namespace detail {

// The comparison as std::type_info makes it (by name, as across libraries):
// apart, so that the usual caller, whose object's type is this library's own
// type object, makes one compare and no call.
template <typename Ours>
#if defined(_MSC_VER)
__declspec(noinline)
#else
__attribute__((noinline))
#endif
bool IsTypeByName(const std::type_info& type)
{
    return type == typeid(Ours);
}

} // namespace detail

// `object` as an Ours, or null for null and for an object of any other
// class, a class derived from Ours too. Cheaper than a dynamic_cast, and
// defined where a static_cast alone would not be.
template <typename Ours, typename Base>
inline Ours* AsOwnObject(Base* object)
{
    if (object == nullptr)
        return nullptr;
    const std::type_info& type = typeid(*object);
    if (&type == &typeid(Ours) || detail::IsTypeByName<Ours>(type))
        return static_cast<Ours*>(object);
    return nullptr;
}

} // namespace CorvaleNS
