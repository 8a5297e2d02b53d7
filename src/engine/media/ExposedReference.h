#pragma once
// A clip asset's reference to an object of the scene or project, by name in a resolver's table (the
// director's reference table).
#include <string>

#include "engine/core/Object.h"

namespace Engine {

// Where clip assets resolve their exposed references.
class ExposedReferenceResolver {
public:
    virtual ~ExposedReferenceResolver() = default;
    virtual Object* GetReferenceValue(const std::string& name) const = 0;
};

template <class T>
struct ExposedReference {
    std::string exposedName;
    // Nothing when no resolver is given, the name is unknown or the object is of another kind.
    T* Resolve(const ExposedReferenceResolver* resolver) const {
        return resolver && !exposedName.empty() ? dynamic_cast<T*>(resolver->GetReferenceValue(exposedName)) : nullptr;
    }
};

}  // namespace Engine
